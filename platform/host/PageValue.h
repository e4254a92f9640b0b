// A value crossing between the layer and a page's script.
#pragma once

#include <string>

namespace zhost {

struct PageValue {
  enum class Kind { Undefined, Null, Boolean, Number, String, Object };
  Kind kind = Kind::Undefined;
  bool boolean = false;
  double number = 0;
  std::u16string text;   // String
  unsigned object = 0;   // Object: an object the layer handed to the page
};

}  // namespace zhost
