#include "UrlOrigin.h"

#include <windows.h>
#include <urlmon.h>


namespace zhost {

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

std::wstring Property(IUri* uri, HRESULT (STDMETHODCALLTYPE IUri::*get)(BSTR*)) {
  BSTR value = nullptr;
  std::wstring text;
  if (SUCCEEDED((uri->*get)(&value)) && value != nullptr) text.assign(value, SysStringLen(value));
  SysFreeString(value);
  return text;
}

}  // namespace

std::u16string UrlOrigin(const std::u16string& url) {
  // The parser reads up to the first NUL: an address holding one has no origin.
  if (url.find(u'\0') != std::u16string::npos) return u"";
  std::wstring wide(url.begin(), url.end());
  IUri* uri = nullptr;
  if (FAILED(CreateUri(wide.c_str(), Uri_CREATE_CANONICALIZE | Uri_CREATE_NO_DECODE_EXTRA_INFO, 0, &uri)))
    return u"";
  std::u16string origin;
  std::wstring scheme = Lower(Property(uri, &IUri::GetSchemeName));
  std::wstring host = Lower(Property(uri, &IUri::GetHost));
  // A port written in the address, or the default of http and https; other
  // schemes have none of their own, as GLib's parser tells on Linux.
  std::wstring authority = Property(uri, &IUri::GetAuthority);
  if (size_t at = authority.rfind(L'@'); at != std::wstring::npos) authority.erase(0, at + 1);  // user:password@
  size_t colon = authority.rfind(L':');
  size_t bracket = authority.rfind(L']');
  bool explicitPort = colon != std::wstring::npos && (bracket == std::wstring::npos || colon > bracket);
  bool known = scheme == L"http" || scheme == L"https";
  DWORD port = 0;
  bool hasPort = (explicitPort || known) && SUCCEEDED(uri->GetPort(&port));
  if (!scheme.empty() && !host.empty() && hasPort) {
    // An IPv6 host comes without its brackets.
    if (host.find(L':') != std::wstring::npos) host = L"[" + host + L"]";
    std::wstring text = scheme + L"://" + host + L":" + std::to_wstring(port);
    origin.assign(text.begin(), text.end());
  }
  uri->Release();
  return origin;
}

}  // namespace zhost
