// A value crossing between the layer and a page's script.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zhost {

struct PageMethod;
// The methods of a handed object, shared and never changed once made.
using PageMethods = std::shared_ptr<const std::vector<PageMethod>>;

struct PageValue {
  enum class Kind { Undefined, Null, Boolean, Number, String, Object };
  Kind kind = Kind::Undefined;
  bool boolean = false;
  double number = 0;
  std::u16string text;    // String
  unsigned object = 0;    // Object: an object the layer handed to the page
  PageMethods methods{};  // Object: what the page may call on it; null for nothing
};

// A method a page may call on a handed object: exactly these arguments, first to last.
struct PageMethod {
  std::u16string name;
  std::vector<PageValue::Kind> args;
};

}  // namespace zhost
