// Several files written as one (WriteFilesAtomically) when putting one of
// them in place fails after the earlier ones are in place already: every
// earlier destination gets its old content back (or disappears, if it is
// new), and no scratch or backup file stays behind; an old file that cannot
// be put back either is kept beside its destination and named.
//
// The faults are real and stop root too (injected_faults.h): just before a
// chosen file is renamed into place, its destination becomes a folder that
// is not empty, which no rename can replace. The moment comes from this
// program's own rename(), which the C library's gives way to (the writer
// calls rename(); the executable's definition wins over the library's). Its
// link() can fail as on a file system without hard links, and its fchmod()
// as on one without permissions. That is why these tests are a program of
// their own.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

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
#include "tests/io/injected_faults.h"
#include "tests/io/mount_namespace.h"
#include "tests/support/temp_folder.h"

namespace torvelin::testing {

bool noHardLinks = false;
int linkCalls = 0;
bool noPermissions = false;
bool roomOverstated = false;

namespace {

// A destination whose rename fails once `passing` renames onto it went
// through.
struct Blocked {
  std::string path;
  int passing;
};
std::vector<Blocked> blocked;

}  // namespace

void BlockRenameOnto(const std::filesystem::path& path, int passing) {
  blocked.push_back({path.string(), passing});
}

bool BlockedRenamesStruck() {
  const bool struck = blocked.empty();
  blocked.clear();
  return struck;
}

void ClearBlockedRenames() {
  blocked.clear();
}

}  // namespace torvelin::testing

extern "C" int link(const char* from, const char* to) noexcept {
  using Link = int (*)(const char*, const char*) noexcept;
  static const auto real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
  if (torvelin::testing::noHardLinks) {
    ++torvelin::testing::linkCalls;
    errno = EPERM;
    return -1;
  }
  return real(from, to);
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  using Fchmod = int (*)(int, mode_t) noexcept;
  static const auto real = reinterpret_cast<Fchmod>(::dlsym(RTLD_NEXT, "fchmod"));
  if (torvelin::testing::noPermissions) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, mode);
}

extern "C" int statvfs(const char* path, struct statvfs* info) noexcept {
  using Statvfs = int (*)(const char*, struct statvfs*) noexcept;
  static const auto real = reinterpret_cast<Statvfs>(::dlsym(RTLD_NEXT, "statvfs"));
  const int result = real(path, info);
  if (result == 0 && torvelin::testing::roomOverstated) info->f_bavail = info->f_blocks * 1000;
  return result;
}

extern "C" int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*) noexcept;
  static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
  auto& blocked = torvelin::testing::blocked;
  for (auto block = blocked.begin(); block != blocked.end(); ++block) {
    if (block->path != to) continue;
    if (block->passing-- > 0) break;
    blocked.erase(block);
    std::error_code ignored;
    std::filesystem::remove(to, ignored);
    std::filesystem::create_directory(to, ignored);
    torvelin::testing::WriteText(std::filesystem::path(to) / "inside", "in the way");
    break;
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
  explicit BlockedRename(const fs::path& path) { testing::BlockRenameOnto(path); }
  BlockedRename(const BlockedRename&) = delete;
  BlockedRename& operator=(const BlockedRename&) = delete;
  ~BlockedRename() { testing::ClearBlockedRenames(); }
  // Whether the rename came: the fault struck.
  bool Struck() const { return testing::BlockedRenamesStruck(); }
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
    testing::noHardLinks = true;
    testing::linkCalls = 0;
  }
  void TearDown() override { testing::noHardLinks = false; }
};

TEST_F(WithoutHardLinks, ReplacedFilesLeaveNothingBehind) {
  TempFolder folder;
  WriteText(folder / "a.png", "old a");
  WriteText(folder / "b.json", "old b");
  WriteFilesAtomically({{folder / "a.png", Bytes("new a")}, {folder / "b.json", Bytes("new b")}});
  EXPECT_EQ(testing::linkCalls, 2);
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
  EXPECT_EQ(testing::linkCalls, 2);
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

// An old file that cannot be put back either is never removed: it stays
// beside its destination under a name of its own, or under its scratch name
// when not even that rename works, and the error names it.
struct KeepCase {
  const char* name;
  std::vector<std::pair<std::string, int>> blocks;  // a destination, renames let through first
  bool copies;                                      // no hard links: old files are kept as copies
  std::vector<std::string> taken;                   // names there before
  std::string kept;  // where the old a.png ends up; empty: a scratch name
};

std::ostream& operator<<(std::ostream& out, const KeepCase& c) {
  return out << c.name;
}

class UndoThatFails : public ::testing::TestWithParam<KeepCase> {};

TEST_P(UndoThatFails, KeepsTheOldFileAndNamesIt) {
  const KeepCase& c = GetParam();
  TempFolder folder;
  WriteText(folder / "a.png", "old a");
  WriteText(folder / "b.png", "old b");
  for (const std::string& name : c.taken) WriteText(folder / name, "taken");
  for (const auto& [name, passing] : c.blocks) testing::BlockRenameOnto(folder / name, passing);
  testing::noHardLinks = c.copies;
  std::string message;
  try {
    WriteFilesAtomically({{folder / "a.png", Bytes("new a")},
                          {folder / "b.png", Bytes("new b")},
                          {folder / "c.json", Bytes("new c")}});
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& e) {
    message = e.what();
  }
  testing::noHardLinks = false;
  ASSERT_TRUE(testing::BlockedRenamesStruck()) << message;

  std::map<std::string, std::string> expected = {{"b.png", "old b"}};
  for (const std::string& name : c.taken) expected[name] = "taken";
  for (const auto& [name, passing] : c.blocks) expected[name] = "<folder>";
  std::string kept = c.kept;
  if (kept.empty()) {
    for (const auto& [name, content] : Contents(folder.Path())) {
      if (name.starts_with(".torvelin-")) kept = name;
    }
  }
  expected[kept] = "old a";
  EXPECT_EQ(Contents(folder.Path()), expected);
  EXPECT_NE(message.find("; the old " + (folder / "a.png").string() +
                         " could not be put back (Is a directory): it is kept as " +
                         (folder / kept).string()),
            std::string::npos)
      << message;
  EXPECT_EQ(message.find("move it away") != std::string::npos, c.kept.empty()) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoThatFails,
    ::testing::Values(
        KeepCase{"KeptBesideIt", {{"c.json", 0}, {"a.png", 1}}, false, {}, "a.old.png"},
        KeepCase{"KeptBesideItFromACopy", {{"c.json", 0}, {"a.png", 1}}, true, {}, "a.old.png"},
        KeepCase{"ATakenNameGetsANumber",
                 {{"c.json", 0}, {"a.png", 1}},
                 false,
                 {"a.old.png"},
                 "a.old-2.png"},
        KeepCase{"NotEvenRenamedKeepsItsScratchName",
                 {{"c.json", 0}, {"a.png", 1}, {"a.old.png", 0}},
                 false,
                 {},
                 ""}),
    [](const ::testing::TestParamInfo<KeepCase>& param) { return param.param.name; });

// Where there are no hard links, an old file is kept as a copy checked whole
// before anything is replaced: a disk with no room for the copy stops the
// batch with the full disk as its reason, before any file is replaced, and
// leaves nothing behind (a short copy would be put back over the old file
// when a later file cannot be put in place). In a child with a small tmpfs.
struct FullDiskCase {
  const char* name;
  bool laterFileBlocked;
  bool fillsDuringTheCopy;  // the room is there when asked, and gone when written
};

std::ostream& operator<<(std::ostream& out, const FullDiskCase& c) {
  return out << c.name;
}

enum FullDiskOutcome : int {
  kKept = 0,
  kNoError = 1,
  kWrongReason = 2,
  kOldFileChanged = 3,
  kLeftovers = 4,
  kSetupFailed = 5,
};

class WithoutHardLinksOnAFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(WithoutHardLinksOnAFullDisk, TheOldFileStaysWholeAndNothingIsLeft) {
  TempFolder folder;
  const int outcome = testing::InChild([&] {
    if (testing::MountSmallTmpfs(folder.Path(), "256k") != 0) return int{kSetupFailed};
    std::string old(96 * 1024, 'o');
    for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>('a' + i % 23);
    WriteText(folder / "a.bmp", old);
    // Room for the new files, not for a copy of the old one.
    {
      std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
      const std::vector<char> block(4096, 'x');
      for (int i = 0; i < 32; ++i) std::fwrite(block.data(), 1, block.size(), filler);
      std::fclose(filler);
    }
    const std::set<std::string> before = folder.Entries();
    testing::noHardLinks = true;
    testing::roomOverstated = GetParam().fillsDuringTheCopy;
    if (GetParam().laterFileBlocked) testing::BlockRenameOnto(folder / "b.json");
    try {
      WriteFilesAtomically(
          {{folder / "a.bmp", std::vector<uint8_t>(4000, 'n')}, {folder / "b.json", Bytes("{}")}});
      return int{kNoError};
    } catch (const FileWriteError& e) {
      if (e.Reason() != std::make_error_code(std::errc::no_space_on_device) ||
          std::string(e.what()).find("keeping a copy of the file it replaces") ==
              std::string::npos) {
        return int{kWrongReason};
      }
    }
    const std::vector<uint8_t> now = ReadBytes(folder / "a.bmp");
    if (std::string(now.begin(), now.end()) != old) return int{kOldFileChanged};
    return folder.Entries() == before ? int{kKept} : int{kLeftovers};
  });
  if (outcome == testing::kNoNamespaces) GTEST_SKIP() << "no mount namespaces here";
  const char* const said[] = {"kept",
                              "no error",
                              "not the full disk as the reason",
                              "old file changed",
                              "files left behind",
                              "setup failed"};
  EXPECT_EQ(outcome, kKept) << (outcome >= 0 && outcome <= kSetupFailed ? said[outcome] : "died");
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutHardLinksOnAFullDisk,
                         ::testing::Values(FullDiskCase{"NoRoomForTheCopy", false, false},
                                           FullDiskCase{"NoRoomAndALaterFileBlocked", true, false},
                                           FullDiskCase{"TheDiskFillsDuringTheCopy", true, true}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& param) {
                           return param.param.name;
                         });

// A file system without permissions (fusefat) refuses to set a new file's
// mode; the file is written all the same, with what that file system gives.
TEST(WithoutPermissions, FilesAreWrittenAndReplaced) {
  TempFolder folder;
  WriteText(folder / "a.png", "old a");
  testing::noPermissions = true;
  EXPECT_NO_THROW(WriteFilesAtomically(
      {{folder / "a.png", Bytes("new a")}, {folder / "b.json", Bytes("new b")}}));
  testing::noPermissions = false;
  EXPECT_EQ(Contents(folder.Path()),
            (std::map<std::string, std::string>{{"a.png", "new a"}, {"b.json", "new b"}}));
}

}  // namespace
}  // namespace torvelin
