// Decoding of the messages that pages' bridge scripts post to the program.
// Pure C++ (no GTK): the page is untrusted, so this is fuzzed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/PageValue.h"

namespace zhost {

// {"frame": address, "top": bool, "object": id, "method": name, "args": [primitives]}
struct PageMessage {
  std::u16string frame;  // address of the calling frame's document
  bool top = false;
  unsigned object = 0;
  std::u16string method;
  std::vector<PageValue> args;
};

// The message in `json`, or nothing when it is not exactly of that shape.
// Bytes that are not UTF-8 read as U+FFFD.
std::optional<PageMessage> DecodePageMessage(std::string_view json);

}  // namespace zhost
