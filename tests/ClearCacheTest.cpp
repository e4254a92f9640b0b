// The clear-cache link and the walk over a real folder tree.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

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
  // Every file and link below `dir` (links to folders too), relative to it.
  static std::set<std::string> FilesBelow(const fs::path& dir) {
    std::set<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_symlink() || !e.is_directory()) files.insert(e.path().lexically_relative(dir).generic_string());
    return files;
  }
  static void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove);
  }
  void PressClearCache() { host.Click(850, 20); }
  // Confirms the command; the text of the box that reports on it.
  std::u16string ClearAndReport() {
    const size_t before = host.MessageBoxes().size();
    host.AnswerMessageBox(zhost::BoxAnswer::Ok);
    PressClearCache();
    if (host.MessageBoxes().size() != before + 2) {
      ADD_FAILURE() << "expected the question and the report, got " << host.MessageBoxes().size() - before << " boxes";
      return u"";
    }
    const zhost::MessageBoxCall& report = host.MessageBoxes().back();
    EXPECT_EQ(report.owner, Top());
    EXPECT_EQ(report.caption, u"清除缓存");
    EXPECT_EQ(report.type, (zhost::BoxType{zhost::BoxType::Buttons::Ok, zhost::BoxType::Icon::None}));
    return report.text;
  }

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

constexpr char16_t kCleared[] = u"缓存已清除。\n";
constexpr char16_t kNotCleared[] = u"缓存未能清除：无法访问缓存文件夹。\n";

// The report says "cleared" only when every file below the cache folder went;
// otherwise how many stayed, or that the folder could not be reached at all.
// Each case starts from an empty cache folder, with a file of the user's
// beside it that must survive.
TEST_F(ClearCacheTest, TheReportSaysWhatTheWalkLeft) {
  const fs::path outside = root / "user-files";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::u16string text;
    std::set<std::string> left;  // below `root`
  } cases[] = {
      {"every file goes",
       [&] {
         Touch(cache / "a.bin");
         Touch(cache / "one" / "two" / "c.bin");
         fs::create_symlink(outside / "keep.txt", cache / "one" / "link-to-file");
       },
       kCleared, {"user-files/keep.txt"}},
      {"read-only files stay, at two levels",
       [&] {
         for (int i = 0; i < 10; ++i) Touch(cache / ("locked" + std::to_string(i)));
         Touch(cache / "one" / "two" / "locked-a");
         Touch(cache / "one" / "two" / "locked-b");
         for (auto& e : fs::recursive_directory_iterator(cache))
           if (e.is_regular_file()) MakeReadOnly(e.path());
         Touch(cache / "free.bin");
         Touch(cache / "one" / "two" / "free.bin");
       },
       u"有 12 个文件未能删除，请退出游戏后再试。\n",
       {"cache/locked0", "cache/locked1", "cache/locked2", "cache/locked3", "cache/locked4", "cache/locked5",
        "cache/locked6", "cache/locked7", "cache/locked8", "cache/locked9", "cache/one/two/locked-a",
        "cache/one/two/locked-b", "user-files/keep.txt"}},
      {"the cache folder is a link",
       [&] {
         Touch(outside / "deeper" / "more.txt");
         fs::remove_all(cache);
         fs::create_directory_symlink(outside, cache);
       },
       kNotCleared, {"cache", "user-files/deeper/more.txt", "user-files/keep.txt"}},
      {"no cache folder is known",
       [&] {
         Touch(cache / "a.bin");
         host.SetCacheFolder(u"");
       },
       kNotCleared, {"cache/a.bin", "user-files/keep.txt"}},
      {"the cache folder does not exist", [&] { fs::remove_all(cache); }, kNotCleared, {"user-files/keep.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::create_directories(cache);
    Touch(outside / "keep.txt");
    host.SetCacheFolder(zhost::ModelPath(cache.string()));
    c.arrange();
    EXPECT_EQ(zhost::Utf8(ClearAndReport()), zhost::Utf8(c.text));
    EXPECT_EQ(FilesBelow(root), c.left);
  }
}

// Another process swaps a folder for a link while the walk is below it: the
// test's hook does it just before the walk opens cache/a/b. A folder the
// walk holds open (cache/a) swapped above it changes nothing of where it
// goes; the folder itself swapped is not entered, and counts as what stayed.
TEST_F(ClearCacheTest, AFolderSwappedForALinkMidWalkLeadsNowhere) {
  const fs::path outside = root / "user-files";
  struct Case {
    const char* name;
    fs::path swapped;  // what becomes a link to `outside`
    std::u16string text;
    std::set<std::string> left;  // below `root`
  } cases[] = {
      {"the folder above, already open", cache / "a", kCleared,
       {"cache/a", "user-files/b/1.txt", "user-files/b/2.txt", "user-files/b/3.txt", "user-files/b/4.txt",
        "user-files/b/5.txt"}},
      {"the folder about to be opened", cache / "a" / "b", u"有 1 个文件未能删除，请退出游戏后再试。\n",
       {"cache/a/b", "cache/a/b-moved/c.bin", "user-files/b/1.txt", "user-files/b/2.txt", "user-files/b/3.txt",
        "user-files/b/4.txt", "user-files/b/5.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    for (int i = 1; i <= 5; ++i) Touch(outside / "b" / (std::to_string(i) + ".txt"));
    Touch(cache / "a" / "b" / "c.bin");
    const std::string opened = (cache / "a" / "b").string();
    zplat::fs::SetBeforeOpen([&](const std::string& path) {
      if (path != opened) return;
      fs::path target = c.swapped == cache / "a" ? outside : outside / "b";
      fs::rename(c.swapped, c.swapped.string() + "-moved");
      fs::create_directory_symlink(target, c.swapped);
    });
    EXPECT_EQ(zhost::Utf8(ClearAndReport()), zhost::Utf8(c.text));
    zplat::fs::SetBeforeOpen(nullptr);
    EXPECT_EQ(FilesBelow(root), c.left);
  }
}

// A mount inside the cache folder is left alone, as find -xdev leaves it:
// another file system, and a folder of the same one mounted there (a bind
// mount), whose files are the user's. Mounting needs the right to (CI runs
// as root); without it the test is skipped.
TEST_F(ClearCacheTest, AMountInsideTheCacheIsLeftAlone) {
  const fs::path outside = root / "user-files";
  struct Case {
    const char* name;
    const char* type;  // of the file system mounted, or null for a bind mount of `outside`
  } cases[] = {{"a bind mount of the user's folder", nullptr}, {"another file system", "tmpfs"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::create_directories(outside);
    fs::create_directories(cache / "mounted");
    Touch(cache / "free.bin");
    const std::string at = (cache / "mounted").string();
    int mounted = c.type == nullptr ? mount(outside.c_str(), at.c_str(), nullptr, MS_BIND, nullptr)
                                    : mount("zimbrel-test", at.c_str(), c.type, 0, "size=1m");
    if (mounted != 0) GTEST_SKIP() << "cannot mount here: " << strerror(errno);
    for (int i = 1; i <= 5; ++i) Touch(cache / "mounted" / (std::to_string(i) + ".txt"));
    std::u16string text = ClearAndReport();
    size_t kept = 0;
    for (int i = 1; i <= 5; ++i) kept += fs::exists(cache / "mounted" / (std::to_string(i) + ".txt")) ? 1 : 0;
    EXPECT_EQ(umount2(at.c_str(), MNT_DETACH), 0);
    EXPECT_EQ(kept, 5u);
    EXPECT_FALSE(fs::exists(cache / "free.bin"));
    EXPECT_EQ(zhost::Utf8(text), "有 1 个文件未能删除，请退出游戏后再试。\n");
    if (c.type == nullptr) EXPECT_EQ(Files(outside), 5u);
  }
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
  // The cache folder itself being a link: TheReportSaysWhatTheWalkLeft.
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

// A failed deletion tells a file that stays from one that is not there (any
// more), by a path and within an open listing alike: the walk counts only
// the first kind.
TEST_F(ClearCacheTest, AFailedDeletionSaysWhetherTheFileStays) {
  const std::u16string folder = zhost::ModelPath(cache.string());
  Touch(cache / "locked.bin");
  MakeReadOnly(cache / "locked.bin");
  Touch(cache / "vanishing.bin");
  fs::create_directory(cache / "sub");
  struct Case {
    const char16_t* name;
    DWORD error;
  } cases[] = {
      {u"missing.bin", ERROR_FILE_NOT_FOUND},
      {u"locked.bin", ERROR_ACCESS_DENIED},
      {u"sub", ERROR_ACCESS_DENIED},  // a folder is never deleted
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW((folder + u"\\" + c.name).c_str())) << zhost::Utf8(c.name);
    EXPECT_EQ(GetLastError(), c.error) << zhost::Utf8(c.name) << " by its path";
  }
  CFileFind finder;
  ASSERT_TRUE(finder.FindFile((folder + u"\\*.*").c_str()));
  fs::remove(cache / "vanishing.bin");  // listed, then gone
  for (const Case& c : {Case{u"vanishing.bin", ERROR_FILE_NOT_FOUND}, cases[1], cases[2]}) {
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW((folder + u"\\" + c.name).c_str())) << zhost::Utf8(c.name);
    EXPECT_EQ(GetLastError(), c.error) << zhost::Utf8(c.name) << " within the listing";
  }
  finder.Close();
  EXPECT_TRUE(fs::exists(cache / "locked.bin"));
  EXPECT_TRUE(fs::is_directory(cache / "sub"));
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

// A tree deeper than the program's 512-unit paths. A folder is searched only
// while its search pattern, the folder and "\*.*", fits the finder's 259
// units; whatever lies deeper stays, each folder not searched counting as one
// entry that stayed. (A file's own path always fits 512 units then: a name
// has at most 255.)
TEST_F(ClearCacheTest, TooLongPathsAreNotWalked) {
  const fs::path outside = root / "user-files";
  Touch(outside / "keep.txt");
  const size_t base = zhost::ModelPath(cache.string()).size();
  const fs::path one = cache / std::string(100, 'a');
  const size_t atLimit = 255 - (base + 1 + 100) - 1;  // a folder of 255 units: its pattern has 259
  ASSERT_GT(atLimit, 0u);
  ASSERT_LE(atLimit, 254u);
  const fs::path searched = one / std::string(atLimit, 'b');
  const fs::path tooLong = one / std::string(atLimit + 1, 'c');  // 256 units
  ASSERT_EQ(zhost::ModelPath(searched.string()).size(), 255u);
  Touch(cache / "top.bin");
  Touch(one / "one.bin");
  Touch(searched / std::string(200, 'f'));  // a path of 456 units
  Touch(tooLong / "stays.bin");
  fs::path deep = searched;
  std::set<std::string> left = {"user-files/keep.txt", (tooLong / "stays.bin").lexically_relative(root).generic_string()};
  for (int level = 0; level < 4; ++level) {  // down to 655 units
    deep /= std::string(100, 'd');
    Touch(deep / "deep.bin");
    left.insert((deep / "deep.bin").lexically_relative(root).generic_string());
  }
  ASSERT_GT(zhost::ModelPath(deep.string()).size(), 512u);

  EXPECT_EQ(zhost::Utf8(ClearAndReport()), "有 2 个文件未能删除，请退出游戏后再试。\n");
  EXPECT_EQ(FilesBelow(root), left);

  // Given a folder beyond the limits, or none, the walk touches nothing.
  dlg->ClearFolder(zhost::ModelPath(deep.string()).c_str());
  EXPECT_EQ(dlg->m_nClearFailures, CLEAR_NOT_SEARCHED);
  dlg->ClearFolder(nullptr);
  EXPECT_EQ(dlg->m_nClearFailures, CLEAR_NOT_SEARCHED);
  EXPECT_EQ(FilesBelow(root), left);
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
