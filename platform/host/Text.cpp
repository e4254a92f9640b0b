#include "Text.h"

namespace zhost {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Stands for a "\" inside a file name, where "\" would read as a separator.
constexpr char16_t kBackslashInName = 0xF05C;

bool IsHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
char32_t Pair(char32_t high, char32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

// Any code point up to U+10FFFF; the file-name form also writes surrogates.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

// One character read from the start of `s` (n > 0): a scalar value and its
// length in bytes or, for ill-formed input, valid == false and the length of
// the maximal subpart, at least one byte.
struct Decoded {
  char32_t c;
  size_t length;
  bool valid;
};

Decoded DecodeUtf8(const unsigned char* s, size_t n) {
  const unsigned char lead = s[0];
  if (lead < 0x80) return {lead, 1, true};
  // The well-formed sequences: the lead byte fixes how many bytes follow and
  // the range of the first of them, which rules out overlong forms,
  // surrogates and values above U+10FFFF.
  size_t follow = 0;
  unsigned char low = 0x80, high = 0xBF;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    follow = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    follow = 2;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    follow = 3;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  for (size_t k = 1; k <= follow; ++k) {
    if (k >= n || s[k] < low || s[k] > high) return {0, k, false};
    c = (c << 6) | (s[k] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {c, follow + 1, true};
}

}  // namespace

std::string Utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) c = Pair(c, text[++i]);
    else if (IsHigh(c) || IsLow(c)) c = kReplacement;
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const Decoded d = DecodeUtf8(s + i, text.size() - i);
    AppendUtf16(out, d.valid ? d.c : kReplacement);
    i += d.length;
  }
  return out;
}

std::u16string Utf16(const char* text) { return text != nullptr ? Utf16(std::string_view(text)) : std::u16string(); }

std::string NativePath(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    char32_t c = path[i];
    if (c == u'\\') {
      out.push_back('/');
    } else if (c == kBackslashInName) {
      out.push_back('\\');
    } else if (c >= 0xDC80 && c <= 0xDCFF) {  // an escaped byte
      out.push_back(static_cast<char>(c - 0xDC00));
    } else {
      // Other lone surrogates keep their three bytes: the name stays distinct.
      if (IsHigh(c) && i + 1 < path.size() && IsLow(path[i + 1])) c = Pair(c, path[++i]);
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::u16string ModelPath(std::string_view native) {
  std::u16string out;
  out.reserve(native.size());
  const auto* s = reinterpret_cast<const unsigned char*>(native.data());
  for (size_t i = 0; i < native.size();) {
    if (s[i] == '\\') {
      out.push_back(kBackslashInName);
      ++i;
      continue;
    }
    const Decoded d = DecodeUtf8(s + i, native.size() - i);
    // A real U+F05C goes as its three escaped bytes: it cannot pass for a "\".
    if (!d.valid || d.c == kBackslashInName) {
      out.push_back(static_cast<char16_t>(0xDC00 + s[i]));
      ++i;
      continue;
    }
    AppendUtf16(out, d.c);
    i += d.length;
  }
  return out;
}

}  // namespace zhost
