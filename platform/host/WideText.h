// The layer's UTF-16 text as the wide strings of the Windows API, and back:
// the same code units, wchar_t being 16 bits wide there. For the code built
// for Windows only (its host and its file system).
#pragma once

#include <cstddef>
#include <string>

namespace zhost {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 code units");

inline const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
// Null reads as empty text.
inline std::u16string FromWide(const wchar_t* text) {
  return text != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}
// Counted text, such as a BSTR (SysStringLen), which may hold a NUL.
inline std::u16string FromWide(const wchar_t* text, std::size_t length) {
  return text != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(text), length) : std::u16string();
}

}  // namespace zhost
