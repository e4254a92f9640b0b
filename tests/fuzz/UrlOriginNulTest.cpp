// An address is read only up to its first U+0000: the origin of
// "http://127.0.0.1:8765<NUL>.evil.test/" is the portal's, so a frame whose
// address holds a NUL after a trusted prefix counts as trusted. Found by the
// origin fuzzer.
#include <gtest/gtest.h>

#include "UrlOrigin.h"

namespace {

TEST(UrlOriginNulTest, AnAddressWithANulHasNoOriginOfItsPrefix) {
  std::u16string url = u"http://127.0.0.1:8765";
  url.push_back(u'\0');
  url += u".evil.test/";
  EXPECT_NE(zhost::UrlOrigin(url), zhost::UrlOrigin(u"http://127.0.0.1:8765/"));
  EXPECT_EQ(zhost::UrlOrigin(url), u"");
}

}  // namespace
