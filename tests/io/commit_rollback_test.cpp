// Several files written as one (WriteFilesAtomically) when putting one of
// them in place fails after the earlier ones are in place already: every
// earlier destination gets its old content back (or disappears, if it is
// new), and no scratch or backup file stays behind.
//
// The fault is real and stops root too: just before a chosen file is renamed
// into place, its destination becomes a folder that is not empty, which no
// rename can replace. The moment comes from this program's own rename(),
// which the C library's gives way to (the writer calls rename(); the
// executable's definition wins over the library's). Its link() can fail
// the same way, as on a file system without hard links. That is why these
// tests are a program of their own.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "export/exporter.h"
#include "io/atomic_write.h"
#include "tests/support/temp_folder.h"

namespace {

// The destination that turns into a folder when the next file is renamed
// onto it; empty when nothing is to fail.
std::filesystem::path blockedDestination;
// Whether link() fails as on a file system without hard links (FAT,
// emscripten's), and how often it was called meanwhile.
bool noHardLinks = false;
int linkCalls = 0;

}  // namespace

extern "C" int link(const char* from, const char* to) noexcept {
  using Link = int (*)(const char*, const char*) noexcept;
  static const auto real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
  if (noHardLinks) {
    ++linkCalls;
    errno = EPERM;
    return -1;
  }
  return real(from, to);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*) noexcept;
  static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
  if (!blockedDestination.empty() && blockedDestination == to) {
    blockedDestination.clear();
    std::error_code ignored;
    std::filesystem::remove(to, ignored);
    std::filesystem::create_directory(to, ignored);
    torvelin::testing::WriteText(std::filesystem::path(to) / "inside", "in the way");
  }
  return real(from, to);
}

namespace torvelin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteText;

// Fails the rename onto `path` while it lives; the folder in its way stays.
class BlockedRename {
 public:
  explicit BlockedRename(fs::path path) { blockedDestination = std::move(path); }
  BlockedRename(const BlockedRename&) = delete;
  BlockedRename& operator=(const BlockedRename&) = delete;
  ~BlockedRename() { blockedDestination.clear(); }
  // Whether the rename came: the fault struck.
  bool Struck() const { return blockedDestination.empty(); }
};

std::string OldContent(const fs::path& path) {
  return "old " + path.filename().string();
}

std::vector<uint8_t> NewContent(const fs::path& path) {
  return Bytes("new " + path.filename().string() + ", longer than the old one");
}

// What every entry of `folder` holds, a folder as "<folder>": the files and
// nothing else, no hidden scratch files either.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string& content = contents[entry.path().filename().string()];
    if (entry.is_directory()) {
      content = "<folder>";
    } else {
      const std::vector<uint8_t> bytes = ReadBytes(entry.path());
      content.assign(bytes.begin(), bytes.end());
    }
  }
  return contents;
}

struct RollbackCase {
  const char* name;
  std::vector<std::string> files;  // in the order written, "folder/name"
  std::set<std::string> existing;  // of those, the ones there before
  std::string blocked;             // the one that cannot be put in place
};

std::ostream& operator<<(std::ostream& out, const RollbackCase& c) {
  return out << c.name;
}

class CommitRollback : public ::testing::TestWithParam<RollbackCase> {};

TEST_P(CommitRollback, EarlierFilesGetTheirOldContentBackAndNothingIsLeft) {
  const RollbackCase& c = GetParam();
  TempFolder root;
  std::vector<FileContent> files;
  std::set<fs::path> folders;
  for (const std::string& name : c.files) {
    const fs::path path = root / name;
    fs::create_directories(path.parent_path());
    folders.insert(path.parent_path());
    if (c.existing.count(name) != 0) WriteText(path, OldContent(path));
    files.push_back({path, NewContent(path)});
  }
  std::map<fs::path, std::map<std::string, std::string>> before;
  for (const fs::path& folder : folders) before[folder] = Contents(folder);
  const fs::path blocked = root / c.blocked;

  {
    BlockedRename fault(blocked);
    try {
      WriteFilesAtomically(files);
      FAIL() << "no error";
    } catch (const FileWriteError& e) {
      EXPECT_EQ(e.Path(), blocked);
      EXPECT_EQ(e.Reason(), std::make_error_code(std::errc::is_a_directory)) << e.what();
    }
    ASSERT_TRUE(fault.Struck()) << "the writer never renamed onto " << blocked;
  }

  // The folder that got in the way stays; everything else is as before.
  before[blocked.parent_path()][blocked.filename().string()] = "<folder>";
  for (const fs::path& folder : folders) {
    EXPECT_EQ(Contents(folder), before[folder]) << folder;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommitRollback,
    ::testing::Values(
        RollbackCase{
            "LastOfThree", {"a.png", "b.png", "c.json"}, {"a.png", "b.png", "c.json"}, "c.json"},
        RollbackCase{
            "MiddleOfThree", {"a.png", "b.png", "c.json"}, {"a.png", "b.png", "c.json"}, "b.png"},
        RollbackCase{"FirstOfTwo", {"a.png", "b.png"}, {"a.png", "b.png"}, "a.png"},
        RollbackCase{
            "NewFilesAreRemoved", {"a.png", "new.png", "c.json"}, {"a.png", "c.json"}, "c.json"},
        RollbackCase{
            "BlockedOneWasNew", {"a.png", "b.png", "new.json"}, {"a.png", "b.png"}, "new.json"},
        RollbackCase{"AcrossFolders",
                     {"one/a.png", "two/b.png", "one/c.png", "two/d.json"},
                     {"one/a.png", "two/b.png", "one/c.png", "two/d.json"},
                     "two/d.json"}),
    [](const ::testing::TestParamInfo<RollbackCase>& param) { return param.param.name; });

// Where there are no hard links, the files being replaced are kept as
// copies: the batch still goes through, and still rolls back.
class WithoutHardLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    noHardLinks = true;
    linkCalls = 0;
  }
  void TearDown() override { noHardLinks = false; }
};

TEST_F(WithoutHardLinks, ReplacedFilesLeaveNothingBehind) {
  TempFolder folder;
  WriteText(folder / "a.png", "old a");
  WriteText(folder / "b.json", "old b");
  WriteFilesAtomically({{folder / "a.png", Bytes("new a")}, {folder / "b.json", Bytes("new b")}});
  EXPECT_EQ(linkCalls, 2);
  EXPECT_EQ(Contents(folder.Path()),
            (std::map<std::string, std::string>{{"a.png", "new a"}, {"b.json", "new b"}}));
}

TEST_F(WithoutHardLinks, ARollbackPutsTheOldFilesBack) {
  TempFolder folder;
  WriteText(folder / "a.png", "old a");
  WriteText(folder / "b.png", "old b");
  {
    BlockedRename fault(folder / "c.json");
    EXPECT_THROW(WriteFilesAtomically({{folder / "a.png", Bytes("new a")},
                                       {folder / "b.png", Bytes("new b")},
                                       {folder / "c.json", Bytes("new c")}}),
                 FileWriteError);
    ASSERT_TRUE(fault.Struck());
  }
  EXPECT_EQ(linkCalls, 2);
  EXPECT_EQ(Contents(folder.Path()),
            (std::map<std::string, std::string>{
                {"a.png", "old a"}, {"b.png", "old b"}, {"c.json", "<folder>"}}));
}

// The same through an export of numbered frames and their metadata: a frame
// late in the sequence that cannot be put in place leaves every file of the
// earlier export as it was.
TEST(ExportRollback, FrameSequenceKeepsTheEarlierExport) {
  TempFolder folder;
  EffectSettings settings;
  settings.fieldWidth = 16;
  settings.fieldHeight = 16;
  settings.frames = 6;
  const Palette palette = MakePalette(PaletteKind::Fire);
  ExportOptions options{.format = ExportFormat::PngFrames, .json = true};
  ExportCycle(RenderCycleFrames(settings, palette, 2), options, folder / "fire.png");
  auto before = Contents(folder.Path());
  ASSERT_EQ(before.size(), 7u);  // six frames and the metadata

  settings.seed += 1;
  options.scale = 2;
  {
    BlockedRename fault(folder / "fire_4.png");
    EXPECT_THROW(ExportCycle(RenderCycleFrames(settings, palette, 2), options, folder / "fire.png"),
                 FileWriteError);
    ASSERT_TRUE(fault.Struck());
  }
  before["fire_4.png"] = "<folder>";
  EXPECT_EQ(Contents(folder.Path()), before);
}

}  // namespace
}  // namespace torvelin
