// The address parser reads up to the first NUL: unchecked, the origin of
// "http://127.0.0.1:8765<NUL>.evil.test/" was the portal's, and a frame with
// such an address counted as trusted. Found by the origin fuzzer.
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
