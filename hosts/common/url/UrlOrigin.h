// The origin of an address, by a real URL parser (GLib's; on Windows the
// system's IUri): shared by the hosts.
#pragma once

#include <string>

namespace zhost {

// "scheme://host:port" with the scheme's default port filled in, lower case
// scheme and host; empty for addresses without a network origin.
std::u16string UrlOrigin(const std::u16string& url);

}  // namespace zhost
