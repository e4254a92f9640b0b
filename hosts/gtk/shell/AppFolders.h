// The program's own folders in the user's XDG base directories.
#pragma once

#include <string>

namespace zhost {

// The program's id: its GTK program name and the name of its folders.
inline constexpr const char* kAppId = "com.tolvo.Zimbrel";

// The profile the folders below are of (ProfileLock): 1, the first, is
// <id>; another number N is <id>-N, beside it rather than in it, so that
// clearing one profile's cache never reaches another's; 0 is none.
void UseProfile(int number);

// $XDG_CACHE_HOME/<id>, else ~/.cache/<id>; empty when neither is known, or
// for no profile.
std::string AppCacheFolder();
// $XDG_DATA_HOME/<id>, else ~/.local/share/<id>; empty when neither is known,
// or for no profile.
std::string AppDataFolder();

}  // namespace zhost
