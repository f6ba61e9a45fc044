// Writing on real FAT and exFAT file systems, mounted from image files
// through FUSE (tests/support/fat_image.h): no hard links, no unnamed
// files, no permissions, and names compared without case. Replaced files are
// kept as copies checked whole, a full disk is named as such, and names the
// file system takes for one are one file. Skipped, saying why, where the
// machine does not allow mounting; the same faults are injected on any file
// system in commit_rollback_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "io/atomic_write.h"
#include "io/same_file.h"
#include "tests/io/injected_faults.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FatImage;
using testing::ReadBytes;
using testing::WriteText;

std::string Text(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Every entry of a folder and what it holds, a folder as "<folder>".
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    contents[entry.path().filename().string()] =
        entry.is_directory() ? "<folder>" : Text(entry.path());
  }
  return contents;
}

// A picture-sized old file whose bytes all differ from their neighbours',
// so that a short or shifted copy shows.
std::string OldPicture(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

class OnFat : public ::testing::TestWithParam<FatImage::Kind> {
 protected:
  void SetUp() override {
    image_ = std::make_unique<FatImage>(GetParam(), 8);
    if (!image_->Mounted()) GTEST_SKIP() << image_->WhyNot();
  }
  void TearDown() override { testing::ClearBlockedRenames(); }
  const FatImage& Image() const { return *image_; }

 private:
  std::unique_ptr<FatImage> image_;
};

TEST_P(OnFat, FilesAreReplacedAndNothingIsLeftBehind) {
  WriteText(Image() / "a.png", "old a");
  WriteFilesAtomically({{Image() / "a.png", Bytes("new a")}, {Image() / "b.json", Bytes("new b")}});
  EXPECT_EQ(Contents(Image().Path()),
            (std::map<std::string, std::string>{{"a.png", "new a"}, {"b.json", "new b"}}));
}

TEST_P(OnFat, AFileThatCannotBePutInPlaceRollsBackFromWholeCopies) {
  const std::string old = OldPicture(300000);
  WriteText(Image() / "a.bmp", old);
  WriteText(Image() / "b.png", "old b");
  testing::BlockRenameOnto(Image() / "c.json");
  EXPECT_THROW(WriteFilesAtomically({{Image() / "a.bmp", Bytes("new a")},
                                     {Image() / "b.png", Bytes("new b")},
                                     {Image() / "c.json", Bytes("new c")}}),
               FileWriteError);
  ASSERT_TRUE(testing::BlockedRenamesStruck());
  EXPECT_EQ(Contents(Image().Path()),
            (std::map<std::string, std::string>{
                {"a.bmp", old}, {"b.png", "old b"}, {"c.json", "<folder>"}}));
}

// The case that was seen: a 3,000,000-byte picture on a nearly full disk,
// and a later file of the run that cannot be put in place. The copy of the
// old picture does not fit: the run stops for the full disk before anything
// is replaced, and the picture stays whole.
TEST_P(OnFat, NoRoomForACopyKeepsTheOldFileWholeAndSaysTheDiskIsFull) {
  const std::string old = OldPicture(3000000);
  WriteText(Image() / "a.bmp", old);
  Image().FillLeaving(2300 * 1024);
  const auto before = Contents(Image().Path());
  testing::BlockRenameOnto(Image() / "p.json");
  try {
    WriteFilesAtomically({{Image() / "a.bmp", std::vector<uint8_t>(786486, 'n')},
                          {Image() / "p.json", Bytes("{}")}});
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.Reason(), std::make_error_code(std::errc::no_space_on_device)) << e.what();
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file " + (Image() / "a.bmp").string() +
                  " (No space left on device, keeping a copy of the file it replaces until every "
                  "file is in place)");
  }
  testing::ClearBlockedRenames();
  EXPECT_EQ(fs::file_size(Image() / "a.bmp"), old.size());
  EXPECT_EQ(Contents(Image().Path()), before);
}

TEST_P(OnFat, AnOldFileThatCannotBePutBackIsKeptBesideIt) {
  WriteText(Image() / "a.png", "old a");
  testing::BlockRenameOnto(Image() / "c.json");
  testing::BlockRenameOnto(Image() / "a.png", 1);
  try {
    WriteFilesAtomically({{Image() / "a.png", Bytes("new a")}, {Image() / "c.json", Bytes("c")}});
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find("it is kept as " + (Image() / "a.old.png").string()),
              std::string::npos)
        << e.what();
  }
  ASSERT_TRUE(testing::BlockedRenamesStruck());
  EXPECT_EQ(Contents(Image().Path()),
            (std::map<std::string, std::string>{
                {"a.png", "<folder>"}, {"a.old.png", "old a"}, {"c.json", "<folder>"}}));
}

// Without unnamed files, a file being written has a hidden scratch name
// from the start (which a kill would leave, for the next write to remove);
// once the batch is done none is left.
TEST_P(OnFat, AFileBeingWrittenHasAHiddenScratchName) {
  std::set<std::string> whileWriting;
  WriteFilesAtomically({{Image() / "a.png", [&](const ByteSink& out) {
                           out(Bytes("new a"));
                           for (const auto& entry : fs::directory_iterator(Image().Path())) {
                             whileWriting.insert(entry.path().filename().string());
                           }
                         }}});
  ASSERT_EQ(whileWriting.size(), 1u);
  EXPECT_TRUE(whileWriting.begin()->starts_with(".torvelin-")) << *whileWriting.begin();
  EXPECT_EQ(Contents(Image().Path()), (std::map<std::string, std::string>{{"a.png", "new a"}}));
}

// Names these file systems take for one file are one file, whether they
// exist yet or not; asking the folder leaves nothing in it.
TEST_P(OnFat, NamesThatDifferOnlyInCaseAreOneFile) {
  fs::create_directory(Image() / "Sub");
  WriteText(Image() / "Old.png", "old");
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Fire.png", "fire.png", true},       // neither exists
      {"FIRE.JSON", "Fire.json", true},     //
      {"Old.png", "OLD.PNG", true},         // both reach the one there
      {"old.png", "Sub/../OLD.png", true},  //
      {"Sub/a.png", "sub/A.png", true},     // the folder too
      {"Fire.png", "Fire2.png", false},     //
      {"Old.png", "Old.png.json", false},   //
      {"Sub/a.png", "a.png", false},        //
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFile(Image() / c.a, Image() / c.b), c.same) << c.a << " and " << c.b;
  }
  EXPECT_EQ(Contents(Image().Path()),
            (std::map<std::string, std::string>{{"Old.png", "old"}, {"Sub", "<folder>"}}));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, OnFat,
                         ::testing::Values(FatImage::Kind::Fat, FatImage::Kind::Exfat),
                         [](const ::testing::TestParamInfo<FatImage::Kind>& param) {
                           return param.param == FatImage::Kind::Fat ? "Fat" : "Exfat";
                         });

}  // namespace
}  // namespace torvelin
