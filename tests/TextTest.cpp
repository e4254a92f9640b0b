// The converter between the layer's UTF-16 and UTF-8: well-formed text both
// ways, the one rule for bad input in each direction, and the lossless
// file-name form.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/Text.h"

namespace {

// Both overloads turn text into spaced hex digits, so that a failed comparison shows the exact
// units even when they are not printable or not well-formed.
std::string Hex(const std::string& bytes) {
  std::string out;
  // Two digits, a space and the terminating null.
  char buffer[4];
  // The unsigned loop variable matters where char is signed: byte E6 would otherwise be widened to
  // a negative int and print as FFFFFFE6.
  for (unsigned char b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    out += buffer;
  }
  return out;
}

std::string Hex(const std::u16string& units) {
  std::string out;
  // Four digits, a space and the terminating null.
  char buffer[6];
  for (char16_t u : units) {
    std::snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(u));
    out += buffer;
  }
  return out;
}

// The pair D83D DE00 stands for U+1F600 and becomes the four bytes F0 9F 98 80. U+FFFF is a
// noncharacter but still valid text, so it passes unchanged instead of being replaced.
TEST(TextTest, WellFormedTextConvertsBothWays) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {"empty", u"", ""},
      {"ASCII", u"Zimbrel 1.0/a?b=c", "Zimbrel 1.0/a?b=c"},
      {"two bytes", u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
      {"CJK", u"\u6D3B\u52A8", "\xE6\xB4\xBB\xE5\x8A\xA8"},
      {"highest BMP and the replacement character", u"\uFFFF\uFFFD", "\xEF\xBF\xBF\xEF\xBF\xBD"},
      {"astral pair", u"x\xD83D\xDE00y", "x\xF0\x9F\x98\x80y"},
      {"highest code point", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(zhost::Utf8(c.utf16)), Hex(c.utf8)) << c.what;
    EXPECT_EQ(Hex(zhost::Utf16(c.utf8)), Hex(c.utf16)) << c.what;
  }
}

// Tested in one direction only, since the replacement does not keep the original unit. In "high
// before a pair" the first D83D is alone and the second joins DE00, so a bad unit must not swallow
// the good one after it. Literals are split before "b" because a hex escape would take it as
// another digit.
TEST(TextTest, ALoneSurrogateBecomesOneReplacementCharacter) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
  } cases[] = {
      {"lone high", u"a\xD800" u"b", "a\xEF\xBF\xBD" "b"},
      {"lone low", u"\xDC00", "\xEF\xBF\xBD"},
      {"high at the end", u"title\xD83D", "title\xEF\xBF\xBD"},
      {"pair the wrong way round", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high before a pair", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(zhost::Utf8(c.utf16)), Hex(c.utf8)) << c.what;
}

// A subpart is the longest start of a sequence that could still have become valid. E6 B8 lacks
// only its third byte, so it gives one replacement; ED cannot be followed by A0, so ED, A0 and 80
// give three. In the mixed example F1 80 80, E1 80 and C2 give one each.
TEST(TextTest, EachMaximalSubpartOfBadUtf8BecomesOneReplacementCharacter) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"truncated at the end", "abc\xE6\xB8", u"abc\uFFFD"},
      {"truncated before ASCII", "\xF0\x9F\x98" "A", u"\uFFFDA"},
      {"lone continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
      {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bytes never in UTF-8", "\xFE\xFF\xF5", u"\uFFFD\uFFFD\uFFFD"},
      {"the standard's mixed example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(zhost::Utf16(c.utf8)), Hex(c.utf16)) << c.what;
  // A null C string counts as empty text.
  EXPECT_EQ(zhost::Utf16(static_cast<const char*>(nullptr)), u"");
}

// A byte that is not part of valid UTF-8 becomes the lone surrogate DC00 plus the byte, so FF is
// DCFF and can be turned back. A backslash within a name becomes F05C, as the model uses the plain
// one as a separator. A name that really holds F05C has its three bytes escaped instead, or it
// would come back as a backslash.
TEST(TextTest, FileNamesComeBackUnchanged) {
  struct Case {
    const char* what;
    std::string native;
    std::u16string model;
  } cases[] = {
      {"ASCII path", "cache/entry0.bin", u"cache/entry0.bin"},
      {"CJK names", "\xE6\xB8\xB8\xE6\x88\x8F/a", u"\u6E38\u620F/a"},
      {"astral", "x\xF0\x9F\x98\x80", u"x\xD83D\xDE00"},
      {"backslash inside a name", "cache/a\\b", u"cache/a\uF05Cb"},
      {"the backslash stand-in itself", "f\xEF\x81\x9C", u"f\xDCEF\xDC81\xDC9C"},
      {"invalid bytes", "x\xFF\xFE\x80", u"x\xDCFF\xDCFE\xDC80"},
      {"truncated", "abc\xE6\xB8", u"abc\xDCE6\xDCB8"},
      {"overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(zhost::ModelPath(c.native)), Hex(c.model)) << c.what;
    EXPECT_EQ(Hex(zhost::NativePath(c.model)), Hex(c.native)) << c.what;
  }
  // A "\" the layer writes is a separator.
  EXPECT_EQ(zhost::NativePath(u"cache\\sub\\f.bin"), "cache/sub/f.bin");
}

}  // namespace
