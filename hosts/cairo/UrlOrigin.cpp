/*
 * Reduces an address to lower-case scheme, host and port, so that two origins can be compared as
 * plain strings. User info, path and query are dropped, and an address that yields no host or no
 * port gives an empty string.
 */
#include "UrlOrigin.h"

#include <glib.h>

namespace zhost {

std::u16string UrlOrigin(const std::u16string& url) {
  // The parser reads up to the first NUL: an address holding one has no origin.
  if (url.find(u'\0') != std::u16string::npos) return u"";
  glong read = 0, written = 0;
  gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(url.data()), static_cast<glong>(url.size()), &read,
                                &written, nullptr);
  if (utf8 == nullptr) return u"";
  GUri* uri = g_uri_parse(utf8, static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr);
  g_free(utf8);
  if (uri == nullptr) return u"";
  std::u16string origin;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  // An about: address has no host, and a file: address with three slashes has an empty one, so
  // neither gets an origin.
  if (scheme != nullptr && host != nullptr && *host != 0) {
    gchar* lowerScheme = g_ascii_strdown(scheme, -1);
    gchar* lowerHost = g_ascii_strdown(host, -1);
    int port = g_uri_get_port(uri);
    // An http address ends up with port 80 whether or not it spells it out, so both forms give one
    // origin. Schemes other than http and https have no default here and need a port of their own.
    if (port < 0) port = g_str_equal(lowerScheme, "https") ? 443 : g_str_equal(lowerScheme, "http") ? 80 : -1;
    if (port >= 0) {
      gchar* text = g_strdup_printf("%s://%s:%d", lowerScheme, lowerHost, port);
      gunichar2* wide = g_utf8_to_utf16(text, -1, nullptr, &written, nullptr);
      if (wide != nullptr) origin.assign(reinterpret_cast<const char16_t*>(wide), static_cast<size_t>(written));
      g_free(wide);
      g_free(text);
    }
    g_free(lowerScheme);
    g_free(lowerHost);
  }
  g_uri_unref(uri);
  return origin;
}

}  // namespace zhost
