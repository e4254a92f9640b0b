// The text of the program's own page about a top-level load that failed.
// Plain C++ (no GTK), so that it is tested on its own.
#pragma once

#include <string>
#include <string_view>

namespace zhost {

// Why an address could not be reached, as the page tells it.
enum class LoadFailure { NoNetwork, NotFound, Refused, TimedOut, Untrusted, BlockedPort, Other };

// Whether browsers refuse to connect to `port` (the fetch standard's "bad
// ports", which the engine refuses without a word: the tab stayed blank).
bool BlockedPort(int port);

// `text` (UTF-8) with the characters that mean something in HTML written as
// character references, for element content and quoted attribute values.
std::string HtmlEscape(std::string_view text);

// The page: what could not be reached (`address`, outside input, shown as
// text), why, in plain words, and a "重试" link that loads the address
// again. It runs no script at all (its policy forbids every script, and with
// it javascript: links), so nothing in it can do more than that one load.
std::string FailurePageHtml(const std::u16string& address, LoadFailure why);

}  // namespace zhost
