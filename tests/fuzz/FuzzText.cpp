/*
 * Turns raw fuzz bytes into fields, UTF-16 text and numbers without refusing malformed input, and
 * aborts the run when a caller's check fails.
 */
#include "FuzzText.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

std::vector<Fields> Lines(const std::uint8_t* data, size_t size, size_t maxLines) {
  std::vector<Fields> lines;
  Fields current(1);
  for (size_t i = 0; i < size && lines.size() < maxLines; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n') {
      lines.push_back(std::move(current));
      // The move leaves the old value unspecified, and back() needs at least one field.
      current = Fields(1);
    } else if (c == '\t') {
      current.emplace_back();
    } else {
      current.back().push_back(c);
    }
  }
  // Keeps a last line that has no newline; after "a\n" nothing is left over, so no empty line is
  // added, though earlier blank lines stay.
  if (lines.size() < maxLines && !(current.size() == 1 && current[0].empty())) lines.push_back(std::move(current));
  return lines;
}

std::u16string Utf16(const std::string& bytes) {
  std::u16string out;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    unsigned c = s[i];
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    std::uint32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    // Tested first so that the loop never reads past a cut-off sequence.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < n;
    for (int k = 1; ok && k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (!ok) {
      // Only bytes from 0x80 up get here: 0xFF gives U+DCFF, and the next byte is tried as a new
      // start.
      out.push_back(static_cast<char16_t>(0xDC00 + c));
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::u16string Units(const std::uint8_t* data, size_t size) {
  std::u16string out;
  for (size_t i = 0; i + 1 < size; i += 2) out.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  return out;
}

// Base 0 reads "0x10" as 16 and "010" as 8; text without a number gives 0.
long Integer(const std::string& field) { return std::strtol(field.c_str(), nullptr, 0); }
double Real(const std::string& field) { return std::strtod(field.c_str(), nullptr); }

void Fail(const std::string& what) {
  std::fprintf(stderr, "\n*** fuzz oracle: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
