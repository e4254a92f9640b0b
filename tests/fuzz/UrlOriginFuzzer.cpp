// The origin of any address, as the bridge compares them: either nothing or
// "scheme://host:port" with a lower-case scheme and host and a real port; a
// plain one reads back as itself; and the portal's origin only for an
// address whose authority really names the portal's host and port.
//
// An input is the address in UTF-8 (bytes that are not UTF-8 become lone
// surrogates); one starting with a zero byte is raw UTF-16 units instead.
#include <algorithm>
#include <cctype>
#include <string>

#include "FuzzText.h"
#include "PortalConfig.h"
#include "UrlOrigin.h"

namespace {

bool HasNoUpperCase(const std::u16string& s) {
  for (char16_t c : s)
    if (c >= u'A' && c <= u'Z') return false;
  return true;
}

bool IsPlainHost(const std::u16string& host) {
  for (char16_t c : host)
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-')) return false;
  return !host.empty();
}

// Checks the shape of a non-empty origin and returns its host.
std::u16string HostOf(const std::u16string& origin) {
  size_t sep = origin.find(u"://");
  if (sep == std::u16string::npos || sep == 0) fuzz::Fail("an origin without \"://\"");
  for (size_t i = 0; i < sep; ++i) {
    char16_t c = origin[i];
    bool ok = (c >= u'a' && c <= u'z') || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
    if (!ok) fuzz::Fail("an origin whose scheme is not a lower-case scheme");
  }
  size_t colon = origin.rfind(u':');
  if (colon <= sep + 3 || colon + 1 >= origin.size()) fuzz::Fail("an origin without host or port");
  std::u16string port = origin.substr(colon + 1);
  if (port.size() > 5 || (port.size() > 1 && port[0] == u'0')) fuzz::Fail("an origin with an odd port");
  long value = 0;
  for (char16_t c : port) {
    if (c < u'0' || c > u'9') fuzz::Fail("an origin with a port that is not a number");
    value = value * 10 + (c - u'0');
  }
  if (value > 65535) fuzz::Fail("an origin with a port above 65535");
  std::u16string host = origin.substr(sep + 3, colon - sep - 3);
  if (!HasNoUpperCase(host)) fuzz::Fail("an origin whose host has upper-case letters");
  return host;
}

// The authority of an address read by RFC 3986 alone: after "scheme://", up to
// the first "/", "?" or "#"; the host after its last "@"; the port after the
// host's last ":", else the scheme's default. Lower-cased; empty when the
// address has no authority.
struct Authority {
  std::string scheme, host;
  long port = -1;
};
Authority ReadAuthority(const std::string& url) {
  Authority a;
  size_t sep = url.find("://");
  if (sep == std::string::npos) return a;
  for (char c : url.substr(0, sep)) a.scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  std::string authority = url.substr(sep + 3, url.find_first_of("/?#", sep + 3) - (sep + 3));
  size_t at = authority.rfind('@');
  std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
  size_t colon = hostPort.rfind(':');
  std::string host = colon == std::string::npos ? hostPort : hostPort.substr(0, colon);
  for (char c : host) a.host.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (colon != std::string::npos && colon + 1 < hostPort.size()) {
    a.port = 0;
    for (char c : hostPort.substr(colon + 1)) {
      if (c < '0' || c > '9' || a.port > 100000) return Authority{};
      a.port = a.port * 10 + (c - '0');
    }
  }
  if (a.port < 0) a.port = a.scheme == "http" ? 80 : a.scheme == "https" ? 443 : -1;
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const bool raw = size > 0 && data[0] == 0;
  const std::u16string url =
      raw ? fuzz::Units(data + 1, size - 1) : fuzz::Utf16(std::string(reinterpret_cast<const char*>(data), size));
  const std::u16string origin = zhost::UrlOrigin(url);
  if (origin.empty()) return 0;
  const std::u16string host = HostOf(origin);
  // A plain origin (a DNS name or an IPv4 address) names itself. Others may
  // not read back: GLib leaves IPv6 hosts without brackets, splits user parts
  // at the first "@", and maps international hosts by NFKC, which can bring
  // in "/" or "?"; none of that can equal a portal origin, which is plain.
  if (IsPlainHost(host) && zhost::UrlOrigin(origin) != origin)
    fuzz::Fail("an origin that does not read back as itself");
  static const std::u16string portalBase = ZIMBREL_PORTAL_BASE;
  static const std::u16string portal = zhost::UrlOrigin(portalBase);
  static const Authority portalAuthority = ReadAuthority(std::string(portalBase.begin(), portalBase.end()));
  // The same address read by RFC 3986 alone must name the portal too. Only for
  // ASCII addresses: international hosts are mapped first, by browsers too.
  const bool ascii = std::all_of(url.begin(), url.end(), [](char16_t c) { return c < 0x80; });
  if (ascii && origin == portal) {
    Authority a = ReadAuthority(std::string(url.begin(), url.end()));
    if (a.scheme != portalAuthority.scheme || a.host != portalAuthority.host || a.port != portalAuthority.port)
      fuzz::Fail("an address of another authority has the portal's origin");
  }
  return 0;
}
