// The clear-cache link and the walk over a real folder tree.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "DialogFixture.h"
#include "FileFind.h"
#include "host/Text.h"

namespace fs = std::filesystem;

namespace {

class ClearCacheTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    root = fs::temp_directory_path() / ("zimbrel-cache-test-" + std::to_string(getpid()));
    fs::remove_all(root);
    cache = root / "cache";
    fs::create_directories(cache);
    host.SetCacheFolder(zhost::ModelPath(cache.string()));
    Resize(1000, 700);
  }
  void TearDown() override {
    fs::remove_all(root);
    DialogTest::TearDown();
  }
  static void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }
  static size_t Files(const fs::path& dir) {
    size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (!e.is_directory()) ++n;
    return n;
  }
  void PressClearCache() { host.Click(850, 20); }

  fs::path root, cache;
};

TEST_F(ClearCacheTest, ConfirmedClearingEmptiesEveryLevelAndKeepsTheFolders) {
  Touch(cache / "a.bin");
  Touch(cache / ".hidden");
  Touch(cache / "one" / "b.bin");
  Touch(cache / "one" / "two" / "c.bin");
  Touch(cache / "one" / "two" / "three" / "d.bin");
  Touch(cache / "solo" / "only");
  Touch(cache / std::string("bad\xff\xfe-name"));
  Touch(cache / "back\\slash");
  host.AnswerMessageBox(zhost::BoxAnswer::Ok);
  host.AnswerMessageBox(zhost::BoxAnswer::Ok);
  PressClearCache();

  EXPECT_EQ(Files(cache), 0u);
  for (const char* dir : {"one", "one/two", "one/two/three", "solo"}) EXPECT_TRUE(fs::is_directory(cache / dir)) << dir;
  ASSERT_EQ(host.MessageBoxes().size(), 2u);
  EXPECT_EQ(host.MessageBoxes()[0].text, u"清除缓存可以修复部分游戏显示不正确的问题，请在清理前退出游戏。\n");
  EXPECT_EQ(host.MessageBoxes()[0].caption, u"清除缓存");
  EXPECT_EQ(host.MessageBoxes()[0].type, (zhost::BoxType{zhost::BoxType::Buttons::OkCancel, zhost::BoxType::Icon::Information}));
  EXPECT_EQ(host.MessageBoxes()[1].text, u"缓存已清除。\n");
  EXPECT_EQ(host.MessageBoxes()[1].type, (zhost::BoxType{zhost::BoxType::Buttons::Ok, zhost::BoxType::Icon::None}));
  EXPECT_EQ(host.MemoryCacheDrops(), 1);
}

TEST_F(ClearCacheTest, CancelLeavesEverythingAndShowsNothingMore) {
  Touch(cache / "a.bin");
  host.AnswerMessageBox(zhost::BoxAnswer::Cancel);
  PressClearCache();
  EXPECT_EQ(Files(cache), 1u);
  EXPECT_EQ(host.MessageBoxes().size(), 1u);
}

TEST_F(ClearCacheTest, EdgesAndPressesBeforeTheFirstLayoutDoNothing) {
  EXPECT_EQ(dlg->m_rcClearCache, (RECT{820, 10, 880, 30}));
  for (POINT p : {POINT{820, 20}, POINT{880, 20}, POINT{850, 10}, POINT{850, 30}}) host.Click(p.x, p.y);
  EXPECT_TRUE(host.MessageBoxes().empty());
  // A dialog whose first layout pass has not run yet: the rectangle is still zero.
  dlg->m_rcClearCache = RECT{0, 0, 0, 0};
  host.Click(50, 15);
  host.Click(1, 1);
  EXPECT_TRUE(host.MessageBoxes().empty());
}

TEST_F(ClearCacheTest, ReadOnlyFilesStayAndTheSecondBoxStillShows) {
  Touch(cache / "locked.bin");
  Touch(cache / "free.bin");
  chmod((cache / "locked.bin").c_str(), 0444);
  host.AnswerMessageBox(zhost::BoxAnswer::Ok);
  PressClearCache();
  EXPECT_TRUE(fs::exists(cache / "locked.bin"));
  EXPECT_FALSE(fs::exists(cache / "free.bin"));
  EXPECT_EQ(host.MessageBoxes().size(), 2u);
}

TEST_F(ClearCacheTest, LinksArePassedOverNeverFollowed) {
  fs::path outside = root / "user-files";
  Touch(outside / "precious.txt");
  Touch(outside / "deeper" / "more.txt");
  fs::create_directory_symlink(outside, cache / "link-to-folder");
  fs::create_symlink(outside / "precious.txt", cache / "link-to-file");
  host.AnswerMessageBox(zhost::BoxAnswer::Ok);
  PressClearCache();
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));
  EXPECT_TRUE(fs::exists(outside / "deeper" / "more.txt"));
  EXPECT_FALSE(fs::is_symlink(cache / "link-to-folder"));
  EXPECT_FALSE(fs::is_symlink(cache / "link-to-file"));
  // The cache folder itself being a link is not walked either.
  fs::remove_all(cache);
  fs::create_directory_symlink(outside, cache);
  host.AnswerMessageBox(zhost::BoxAnswer::Ok);
  PressClearCache();
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}


// A folder swapped for a link while it is being listed: deleting its entries
// still acts on the folder that was listed, never on the link's target.
TEST_F(ClearCacheTest, DeletingWithinAListingStaysInTheListedFolder) {
  fs::path outside = root / "user-files";
  Touch(outside / "a.bin");
  Touch(cache / "sub" / "a.bin");
  Touch(cache / "sub" / "locked.bin");
  fs::permissions(cache / "sub" / "locked.bin", fs::perms::owner_write, fs::perm_options::remove);
  const std::u16string sub = zhost::ModelPath((cache / "sub").string());
  CFileFind finder;
  ASSERT_TRUE(finder.FindFile((sub + u"\\*.*").c_str()));
  fs::rename(cache / "sub", cache / "moved");
  fs::create_directory_symlink(outside, cache / "sub");
  BOOL more = TRUE;
  std::vector<std::u16string> readOnly;
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    if (finder.MatchesMask(FILE_ATTRIBUTE_READONLY)) readOnly.push_back(finder.GetFileName());
    EXPECT_EQ(DeleteFileW((sub + u"\\" + finder.GetFileName()).c_str()), !finder.MatchesMask(FILE_ATTRIBUTE_READONLY));
  }
  finder.Close();
  EXPECT_EQ(readOnly, std::vector<std::u16string>{u"locked.bin"});
  EXPECT_TRUE(fs::exists(outside / "a.bin"));
  EXPECT_FALSE(fs::exists(cache / "moved" / "a.bin"));
  EXPECT_TRUE(fs::exists(cache / "moved" / "locked.bin"));
  // Once the listing is closed, a path means what it says again.
  EXPECT_TRUE(DeleteFileW((sub + u"\\a.bin").c_str()));
  EXPECT_FALSE(fs::exists(outside / "a.bin"));
}

TEST_F(ClearCacheTest, AListingHoldsWhatItsMaskMatches) {
  for (const char* name : {".hidden", "noext", "a.bin", "b.txt"}) Touch(cache / name);
  fs::create_directory(cache / "d.bin");
  const std::u16string folder = zhost::ModelPath(cache.string());
  struct Case {
    const char16_t* mask;
    std::vector<std::u16string> names;  // sorted; none: FindFile fails
  } cases[] = {
      {u"*.*", {u".", u"..", u".hidden", u"a.bin", u"b.txt", u"d.bin", u"noext"}},
      {u"*", {u".", u"..", u".hidden", u"a.bin", u"b.txt", u"d.bin", u"noext"}},
      {u"*.bin", {u"a.bin", u"d.bin"}},
      {u"", {}},
      {u"zzz*", {}},
  };
  for (const Case& c : cases) {
    CFileFind finder;
    std::vector<std::u16string> names;
    if (finder.FindFile((folder + u"\\" + c.mask).c_str())) {
      for (BOOL more = TRUE; more;) {
        more = finder.FindNextFile();
        names.push_back(finder.GetFileName());
        EXPECT_EQ(finder.IsDirectory(), names.back() == u"d.bin" || finder.IsDots()) << zhost::Utf8(names.back());
      }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names) << zhost::Utf8(c.mask);
  }
}
TEST_F(ClearCacheTest, WithoutACacheFolderNothingIsDeletedButTheBoxShows) {
  Touch(cache / "a.bin");
  host.SetCacheFolder(u"");
  host.AnswerMessageBox(zhost::BoxAnswer::Ok);
  PressClearCache();
  EXPECT_EQ(Files(cache), 1u);
  ASSERT_EQ(host.MessageBoxes().size(), 2u);
  EXPECT_EQ(host.MessageBoxes()[1].text, u"缓存已清除。\n");
}

TEST_F(ClearCacheTest, TooLongPathsAreNotWalked) {
  std::u16string longFolder = zhost::ModelPath(cache.string()) + u"/" + std::u16string(520, u'x');
  dlg->ClearFolder(longFolder.c_str());  // neither crashes nor touches anything
  Touch(cache / "a.bin");
  dlg->ClearFolder(nullptr);
  EXPECT_EQ(Files(cache), 1u);
}

TEST_F(ClearCacheTest, HoverPlacesTheLabelAndALayoutPassPutsItBack) {
  auto top = [&] { return ClientRectOf(dlg->m_pClearCacheLabel).top; };
  struct Step {
    int x, y, top;
  } steps[] = {{850, 20, 9}, {850, 45, 11}, {850, 20, 9}};
  for (const Step& s : steps) {
    host.MouseMove(s.x, s.y);
    EXPECT_EQ(top(), s.top) << s.y;
  }
  Resize(1000, 700);
  dlg->SendMessage(WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_EQ(top(), 10);
  EXPECT_TRUE(dlg->m_pClearCacheLabel->m_bHover);
  host.MouseMove(850, 45);
  EXPECT_EQ(top(), 11);
}

}  // namespace
