// When the GTK host lets a finished download take its name: only a body the
// server announced the length of, sent as stored, all of it; an encoded body
// saved as it came did not decode; anything else cannot be checked.
#include <gtest/gtest.h>

#include "DownloadVerdict.h"

namespace {

using zhost::DownloadFacts;
using zhost::DownloadVerdict;

TEST(DownloadVerdictTest, OnlyAnAnnouncedPlainBodyReceivedWholeIsComplete) {
  struct Case {
    const char* what;
    DownloadFacts facts;
    DownloadVerdict verdict;
  } cases[] = {
      {"all announced bytes", {false, 102400, 102400, false}, DownloadVerdict::Complete},
      {"an empty file announced empty", {false, 0, 0, false}, DownloadVerdict::Complete},
      {"short of the length", {false, 51200, 102400, false}, DownloadVerdict::Truncated},
      {"beyond the length", {false, 102401, 102400, false}, DownloadVerdict::Truncated},
      {"chunked, no length", {false, 51200, std::nullopt, false}, DownloadVerdict::Unverified},
      {"gzip, decoded", {false, 102400, 102453, true}, DownloadVerdict::Unverified},
      {"gzip, passed through as sent", {false, 102453, 102453, true}, DownloadVerdict::NotDecoded},
      {"chunked gzip", {false, 51196, std::nullopt, true}, DownloadVerdict::Unverified},
      {"a page's blob", {true, 100000, std::nullopt, false}, DownloadVerdict::Complete},
  };
  for (const Case& c : cases) EXPECT_EQ(zhost::JudgeDownload(c.facts), c.verdict) << c.what;
}

TEST(DownloadVerdictTest, NumberedPathGoesBeforeTheExtension) {
  struct Case {
    const char* path;
    const char* numbered;
  } cases[] = {
      {"/d/keep.bin", "/d/keep (1).bin"},
      {"/d/archive.tar.gz", "/d/archive.tar (1).gz"},
      {"/d/README", "/d/README (1)"},
      {"/d/.hidden", "/d/.hidden (1)"},
      {"/d.dir/plain", "/d.dir/plain (1)"},
      {"name.txt", "name (1).txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(zhost::NumberedPath(c.path, 1), c.numbered) << c.path;
  EXPECT_EQ(zhost::NumberedPath("/d/keep.bin", 12), "/d/keep (12).bin");
}

}  // namespace
