/*
 * Reduces an address to its origin by letting the system's IUri parse it, folding scheme and host
 * to lower case and joining them with the port, with an empty string for whatever does not fit.
 */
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
  // A failed getter or a null BSTR leaves text empty, and SysFreeString accepts null, so one path
  // serves both.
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
  DWORD port = 0;
  BOOL explicitPort = FALSE;
  uri->HasProperty(Uri_PROPERTY_PORT, &explicitPort);
  bool known = scheme == L"http" || scheme == L"https";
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
