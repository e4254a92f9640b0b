// A file whose name holds U+F05C (UTF-8 EF 81 9C), the character the layer
// uses as the stand-in for a "\" inside a name, must come back from its model
// path unchanged; else the clear-cache walk deletes another file, or none,
// and the cache keeps it. Found by the path fuzzer.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "DialogFixture.h"
#include "host/Text.h"

namespace {

namespace fs = std::filesystem;

TEST(PathRoundTripTest, ANameHoldingTheBackslashStandInComesBackUnchanged) {
  const std::string native = "cache/f\xEF\x81\x9C" "0.bin";
  EXPECT_EQ(zhost::NativePath(zhost::ModelPath(native)), native);
}

class PathRoundTripDialogTest : public DialogTest {};

TEST_F(PathRoundTripDialogTest, ClearingTheCacheDeletesAFileWhoseNameHoldsTheStandIn) {
  std::string pattern = (fs::temp_directory_path() / "zimbrel-stand-in-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  std::ofstream(folder / "f\xEF\x81\x9C" "0.bin") << "cached";
  std::ofstream(folder / "f\\0.bin") << "cached";  // a real "\" in a name

  dlg->ClearFolder(zhost::ModelPath(folder.string()).c_str());

  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  fs::remove_all(folder);
  EXPECT_TRUE(left.empty()) << left.size() << " files stayed, the first " << (left.empty() ? "" : left[0]);
}

}  // namespace
