// The GTK host's decoding of the messages pages post: any bytes are either
// refused or give a message of the one shape the bridge script writes, which
// written out again decodes to the same message. A page can never make an
// object reference or an undefined value out of a message.
//
// An input is the message text as the web engine hands it over; inside
// strings, bytes that are not UTF-8 read as U+FFFD.
#include <cmath>
#include <cstdio>
#include <string>

#include "FuzzText.h"
#include "PageMessage.h"

namespace {

using Kind = zhost::PageValue::Kind;

std::string Quote(const std::u16string& text) {
  std::string out = "\"";
  for (char16_t c : text) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
    out += buffer;
  }
  return out + "\"";
}

std::string Encode(const zhost::PageMessage& m) {
  std::string out = "{\"frame\":" + Quote(m.frame) + ",\"top\":" + (m.top ? "true" : "false") +
                    ",\"object\":" + std::to_string(m.object) + ",\"method\":" + Quote(m.method) + ",\"args\":[";
  for (size_t i = 0; i < m.args.size(); ++i) {
    const zhost::PageValue& v = m.args[i];
    if (i != 0) out += ",";
    if (v.kind == Kind::Null) {
      out += "null";
    } else if (v.kind == Kind::Boolean) {
      out += v.boolean ? "true" : "false";
    } else if (v.kind == Kind::Number) {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.17g", v.number);
      out += buffer;
    } else {
      out += Quote(v.text);
    }
  }
  return out + "]}";
}

bool Same(const zhost::PageValue& a, const zhost::PageValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::Boolean: return a.boolean == b.boolean;
    case Kind::Number: return a.number == b.number;
    case Kind::String: return a.text == b.text;
    default: return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<zhost::PageMessage> m = zhost::DecodePageMessage(text);
  if (!m) return 0;
  if (m->object < 1 || m->object > 1000000) fuzz::Fail("a message names an object outside 1..1000000");
  if (m->args.size() > 64) fuzz::Fail("a message with more than 64 arguments");
  for (const zhost::PageValue& v : m->args) {
    if (v.kind == Kind::Object || v.kind == Kind::Undefined) fuzz::Fail("a page made an object or undefined value");
    if (v.kind == Kind::Number && !std::isfinite(v.number)) fuzz::Fail("a message carries a number that is not finite");
  }
  const std::optional<zhost::PageMessage> again = zhost::DecodePageMessage(Encode(*m));
  if (!again) fuzz::Fail("a decoded message, written out again, is refused");
  bool same = again->frame == m->frame && again->top == m->top && again->object == m->object &&
              again->method == m->method && again->args.size() == m->args.size();
  for (size_t i = 0; same && i < m->args.size(); ++i) same = Same(again->args[i], m->args[i]);
  if (!same) fuzz::Fail("a decoded message, written out again, decodes differently");
  return 0;
}
