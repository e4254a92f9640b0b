// File names and text between UTF-8 and the layer's UTF-16. File names: any
// byte string the file system lists comes back unchanged from its model path,
// and a model path holds no "\" that was not a separator. Text: UTF-16 read
// from any bytes holds no lone surrogate and writes UTF-8 that reads back the
// same; well-formed UTF-8 (a name with nothing to escape) comes back
// unchanged; UTF-16 units come back with each lone surrogate as U+FFFD.
//
// An input is the file system's byte path; the same bytes are also read as
// UTF-16 units, little-endian.
#include <string>

#include "FuzzText.h"
#include "host/Text.h"

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The units with each surrogate that is not half of a pair as U+FFFD.
std::u16string Scrubbed(const std::u16string& units) {
  std::u16string out = units;
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsHigh(out[i]) && i + 1 < out.size() && IsLow(out[i + 1])) ++i;
    else if (IsHigh(out[i]) || IsLow(out[i])) out[i] = u'\uFFFD';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string native(reinterpret_cast<const char*>(data), size);
  const std::u16string model = zhost::ModelPath(native);
  for (char16_t c : model)
    if (c == u'\\') fuzz::Fail("a byte of a name became a separator");
  if (zhost::NativePath(model) != native) fuzz::Fail("a byte path did not come back from its model path");

  const std::u16string text = zhost::Utf16(native);
  if (Scrubbed(text) != text) fuzz::Fail("text read from bytes holds a lone surrogate");
  if (zhost::Utf16(zhost::Utf8(text)) != text) fuzz::Fail("text written as UTF-8 does not read back the same");
  // The file-name form escapes exactly the bytes that are not UTF-8, and the
  // three of U+F05C.
  const bool escaped = Scrubbed(model) != model;
  const bool wellFormed = zhost::Utf8(text) == native;
  if (!escaped && !wellFormed) fuzz::Fail("UTF-8 with nothing to escape in a name did not come back as text");
  if (escaped && wellFormed && native.find("\xEF\x81\x9C") == std::string::npos)
    fuzz::Fail("bytes escaped in a name came back unchanged as text");

  const std::u16string units = fuzz::Units(data, size);
  if (zhost::Utf16(zhost::Utf8(units)) != Scrubbed(units))
    fuzz::Fail("UTF-16 units did not come back with lone surrogates as U+FFFD");
  return 0;
}
