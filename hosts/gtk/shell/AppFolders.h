// The program's own folders in the user's XDG base directories.
#pragma once

#include <string>

namespace zhost {

// The program's id: its GTK program name and the name of its folders.
inline constexpr const char* kAppId = "com.tolvo.Zimbrel";

// $XDG_CACHE_HOME/<id>, else ~/.cache/<id>; empty when neither is known.
std::string AppCacheFolder();
// $XDG_DATA_HOME/<id>, else ~/.local/share/<id>; empty when neither is known.
std::string AppDataFolder();

}  // namespace zhost
