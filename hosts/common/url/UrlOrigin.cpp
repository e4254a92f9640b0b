#include "UrlOrigin.h"

#include <glib.h>

#include "host/Text.h"

namespace zhost {

std::u16string UrlOrigin(const std::u16string& url) {
  // The parser reads up to the first NUL: an address holding one has no origin.
  if (url.find(u'\0') != std::u16string::npos) return u"";
  // A lone surrogate reads as U+FFFD, as a browser reads addresses.
  const std::string utf8 = Utf8(url);
  GUri* uri = g_uri_parse(utf8.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE),
                          nullptr);
  if (uri == nullptr) return u"";
  std::u16string origin;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme != nullptr && host != nullptr && *host != 0) {
    gchar* lowerScheme = g_ascii_strdown(scheme, -1);
    gchar* lowerHost = g_ascii_strdown(host, -1);
    int port = g_uri_get_port(uri);
    if (port < 0) port = g_str_equal(lowerScheme, "https") ? 443 : g_str_equal(lowerScheme, "http") ? 80 : -1;
    if (port >= 0) {
      gchar* text = g_strdup_printf("%s://%s:%d", lowerScheme, lowerHost, port);
      origin = Utf16(text);
      g_free(text);
    }
    g_free(lowerScheme);
    g_free(lowerHost);
  }
  g_uri_unref(uri);
  return origin;
}

}  // namespace zhost
