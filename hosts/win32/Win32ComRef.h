// One counted reference to a COM interface, released when it goes: the
// host's COM objects are held through it, never counted by hand.
#pragma once

#include <utility>

#include <unknwn.h>

namespace zhost {

template <class T>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference already counted (a new object, an out parameter).
  explicit ComRef(T* counted) : m_p(counted) {}
  // A new reference of its own to `p` (which the caller keeps).
  static ComRef Share(T* p) {
    if (p != nullptr) p->AddRef();
    return ComRef(p);
  }
  ~ComRef() { Reset(); }
  ComRef(const ComRef& other) : m_p(other.m_p) {
    if (m_p != nullptr) m_p->AddRef();
  }
  ComRef(ComRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ComRef& operator=(ComRef other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void Reset() {
    if (m_p != nullptr) std::exchange(m_p, nullptr)->Release();
  }
  // For a call that hands out a counted reference: whatever was held goes first.
  T** Out() {
    Reset();
    return &m_p;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  // Whether the call that filled Out() gave an interface: false when it
  // failed (what it left there is no reference, and is forgotten) or gave none.
  bool Took(HRESULT hr) {
    if (FAILED(hr)) m_p = nullptr;
    return m_p != nullptr;
  }

  // The object's interface U, counted; empty where it has none.
  template <class U>
  ComRef<U> As() const {
    U* raw = nullptr;
    if (m_p == nullptr || FAILED(m_p->QueryInterface(__uuidof(U), reinterpret_cast<void**>(&raw)))) return {};
    return ComRef<U>(raw);
  }

 private:
  T* m_p = nullptr;
};

}  // namespace zhost
