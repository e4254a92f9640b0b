/*
 * Implements automation strings and variants on the C heap. A BSTR points just past a four-byte
 * length, and the allocating, freeing and measuring functions all rely on that layout, so a
 * pointer from elsewhere must not be given to them. VariantClear releases what a variant holds
 * according to its type.
 */
#include "Com.h"

#include <cstdlib>
#include <cstring>

const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatchEx = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};
const IID IID_IHTMLDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
const CLSID CLSID_WebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// A string is stored after its length in bytes, as automation expects.
BSTR SysAllocString(const OLECHAR* psz) {
  if (psz == nullptr) return nullptr;
  size_t n = 0;
  while (psz[n] != 0) ++n;
  // For "abc" this is 4 + 4 * 2 = 12 bytes, with a stored length of 6 that leaves out the
  // terminator.
  auto* block = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) + (n + 1) * sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  block[0] = static_cast<std::uint32_t>(n * sizeof(OLECHAR));
  auto* s = reinterpret_cast<OLECHAR*>(block + 1);
  std::memcpy(s, psz, (n + 1) * sizeof(OLECHAR));
  return s;
}

void SysFreeString(BSTR bstr) {
  if (bstr != nullptr) std::free(reinterpret_cast<std::uint32_t*>(bstr) - 1);
}

UINT SysStringLen(BSTR bstr) {
  return bstr != nullptr ? (reinterpret_cast<std::uint32_t*>(bstr) - 1)[0] / sizeof(OLECHAR) : 0;
}

void VariantInit(VARIANTARG* pvarg) {
  if (pvarg != nullptr) std::memset(pvarg, 0, sizeof *pvarg);
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (pvarg == nullptr) return E_INVALIDARG;
  switch (pvarg->vt) {
    case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
    case VT_DISPATCH:
      if (pvarg->pdispVal != nullptr) pvarg->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (pvarg->punkVal != nullptr) pvarg->punkVal->Release();
      break;
    // By-reference variants also end up here, as VT_BYREF changes the type value; what they point
    // to stays the owner's.
    default: break;
  }
  // Leaves VT_EMPTY behind, so clearing twice does no harm.
  VariantInit(pvarg);
  return S_OK;
}
