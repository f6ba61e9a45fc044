// What file writing and reading promise on every system, run natively and,
// for the Windows build, under Wine: several files as one, nothing left
// behind, stale scratch files cleared, and the refusals of outputs and
// inputs that are not regular files.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <set>
#include <string>
#include <vector>

#include "io/atomic_write.h"
#include "io/read_file.h"
#include "io/same_file.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteText;

uint64_t OwnProcessId() {
#ifdef _WIN32
  return ::GetCurrentProcessId();
#else
  return static_cast<uint64_t>(::getpid());
#endif
}

// A device every system has, which is never replaced.
const char* const kDevice =
#ifdef _WIN32
    "NUL";
#else
    "/dev/null";
#endif

TEST(WriteFilesAtomically, WritesEveryFileAndNothingElse) {
  TempFolder folder;
  WriteText(folder / "sheet.png", "old sheet");
  WriteFilesAtomically(
      {{folder / "sheet.png", Bytes("new sheet")}, {folder / "sheet.json", Bytes("{}\n")}});
  EXPECT_EQ(ReadBytes(folder / "sheet.png"), Bytes("new sheet"));
  EXPECT_EQ(ReadBytes(folder / "sheet.json"), Bytes("{}\n"));
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"sheet.json", "sheet.png"}));
}

// A file that cannot be written stops the whole batch before any file is
// replaced: the files before it keep their old content and no scratch file
// stays in either folder.
TEST(WriteFilesAtomically, OneFailingFileChangesNone) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "other");
  WriteText(folder / "sheet.png", "old sheet");
  WriteText(folder / "other" / "sheet.json", "old json");
  const std::filesystem::path missing = folder / "missing" / "f_01.png";
  try {
    WriteFilesAtomically({{folder / "sheet.png", Bytes("new sheet")},
                          {folder / "other" / "sheet.json", Bytes("new json")},
                          {missing, Bytes("frame")}});
    FAIL() << "no error";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.Path(), missing);
    EXPECT_EQ(error.Reason(), std::make_error_code(std::errc::no_such_file_or_directory));
  }
  EXPECT_EQ(ReadBytes(folder / "sheet.png"), Bytes("old sheet"));
  EXPECT_EQ(ReadBytes(folder / "other" / "sheet.json"), Bytes("old json"));
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"other", "sheet.png"}));
  EXPECT_EQ(std::set<std::string>{"sheet.json"}, [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "other")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }());
}

// A killed process leaves its scratch files; the next write into the folder
// removes those of processes that are gone and keeps those of live ones.
TEST(WriteFilesAtomically, RemovesOnlyTheScratchOfProcessesThatAreGone) {
  TempFolder folder;
  const std::string gone = ".torvelin-4194303-0";
  const std::string live = ".torvelin-" + std::to_string(OwnProcessId()) + "-999999";
  const std::string unrelated = ".torvelin-notes";
  for (const std::string& name : {gone, live, unrelated}) WriteText(folder / name, "x");
  WriteFileAtomically(folder / "strip.bmp", Bytes("BM"));
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{live, unrelated, "strip.bmp"}));
}

#ifdef _WIN32
// A file that is read-only, or that another program holds open without
// letting it be deleted, cannot be replaced on Windows: the batch stops
// before any file is replaced and leaves nothing behind.
TEST(WriteFilesAtomically, AFileThatCannotBeReplacedStopsTheBatch) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "in use");
    TempFolder folder;
    const std::filesystem::path json = folder / "sheet.json";
    WriteText(folder / "sheet.png", "old sheet");
    WriteText(json, "old json");
    HANDLE inUse = INVALID_HANDLE_VALUE;
    if (readOnly) {
      ASSERT_TRUE(::SetFileAttributesW(json.c_str(), FILE_ATTRIBUTE_READONLY));
    } else {
      inUse = ::CreateFileW(json.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(inUse, INVALID_HANDLE_VALUE);
    }
    try {
      WriteFilesAtomically({{folder / "sheet.png", Bytes("new sheet")}, {json, Bytes("new json")}});
      ADD_FAILURE() << "no error";
    } catch (const FileWriteError& error) {
      EXPECT_EQ(error.Path(), json);
      EXPECT_EQ(error.Reason(), std::make_error_code(std::errc::permission_denied));
    }
    if (inUse != INVALID_HANDLE_VALUE) ::CloseHandle(inUse);
    ::SetFileAttributesW(json.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(folder / "sheet.png"), Bytes("old sheet"));
    EXPECT_EQ(ReadBytes(json), Bytes("old json"));
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"sheet.json", "sheet.png"}));
  }
}
#endif

struct OutputCase {
  const char* name;
  std::filesystem::path (*path)(const TempFolder& folder);
  const char* problem;  // what OutputProblem says after the path; empty when it can be written
};

std::ostream& operator<<(std::ostream& out, const OutputCase& c) {
  return out << c.name;
}

class Outputs : public ::testing::TestWithParam<OutputCase> {};

TEST_P(Outputs, AreRefusedUnlessTheyAreFiles) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "taken.png");
  WriteText(folder / "old.png", "old");
  const std::filesystem::path path = GetParam().path(folder);
  const std::string problem = GetParam().problem;
  const std::string said = OutputProblem(path);
  if (problem.empty()) {
    EXPECT_EQ(said, "");
  } else if (problem == "an empty file name") {
    EXPECT_EQ(said, problem);
  } else {
    EXPECT_EQ(said, path.string() + problem);
    EXPECT_THROW(WriteFileAtomically(path, Bytes("x")), FileWriteError);
  }
  EXPECT_EQ(ReadBytes(folder / "old.png"), Bytes("old"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.png"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Outputs,
    ::testing::Values(
        OutputCase{"NewFile", [](const TempFolder& f) { return f / "new.png"; }, ""},
        OutputCase{"ExistingFile", [](const TempFolder& f) { return f / "old.png"; }, ""},
        OutputCase{"Empty", [](const TempFolder&) { return std::filesystem::path(); },
                   "an empty file name"},
        OutputCase{"Folder", [](const TempFolder& f) { return f / "taken.png"; }, " is a folder"},
        OutputCase{"DotName", [](const TempFolder& f) { return f.Path() / "."; },
                   " names a folder, not a file"},
        OutputCase{"Device", [](const TempFolder&) { return std::filesystem::path(kDevice); },
                   " is not a regular file (a device, FIFO or socket); only files are replaced"}),
    [](const ::testing::TestParamInfo<OutputCase>& param) { return param.param.name; });

struct InputCase {
  const char* name;
  std::filesystem::path (*path)(const TempFolder& folder);
  const char* why;  // the reason it is refused; empty when it is read
};

std::ostream& operator<<(std::ostream& out, const InputCase& c) {
  return out << c.name;
}

class Inputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(Inputs, AreReadOnlyWhenTheyAreSmallFiles) {
  TempFolder folder;
  WriteText(folder / "preset.json", "{\"seed\": 7}\r\n");
  WriteText(folder / "big.json", std::string(17, ' '));
  std::filesystem::create_directory(folder / "presets");
  const std::filesystem::path path = GetParam().path(folder);
  const std::string why = GetParam().why;
  try {
    const std::string text = ReadSmallFile(path, 16);
    EXPECT_EQ(why, "") << "read " << path;
    // Bytes as they are: no line-ending conversion.
    EXPECT_EQ(text, "{\"seed\": 7}\r\n");
  } catch (const FileReadError& error) {
    EXPECT_EQ(error.Why(), why);
    EXPECT_EQ(std::string(error.what()), "Cannot read " + path.string() + ": " + why);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Inputs,
    ::testing::Values(
        InputCase{"SmallFile", [](const TempFolder& f) { return f / "preset.json"; }, ""},
        InputCase{"TooLarge", [](const TempFolder& f) { return f / "big.json"; },
                  "it is larger than 16 bytes"},
        InputCase{"Folder", [](const TempFolder& f) { return f / "presets"; }, "it is a folder"},
        InputCase{"Missing", [](const TempFolder& f) { return f / "none.json"; },
                  "No such file or directory"},
        InputCase{"Device", [](const TempFolder&) { return std::filesystem::path(kDevice); },
                  "it is not a regular file"}),
    [](const ::testing::TestParamInfo<InputCase>& param) { return param.param.name; });

// Whether names that differ only in case name one file here: Windows
// compares names without case (on its own file systems, by default).
constexpr bool kCaseInsensitive =
#ifdef _WIN32
    true;
#else
    false;
#endif

struct SameFileCase {
  const char* name;
  const char* a;  // in the test's folder, which holds old.png and sub/
  const char* b;
  bool same;
};

std::ostream& operator<<(std::ostream& out, const SameFileCase& c) {
  return out << c.name;
}

class SameFileNames : public ::testing::TestWithParam<SameFileCase> {};

// Two names are one file when the file system takes them for one, whether
// the file exists yet or not; asking leaves nothing behind.
TEST_P(SameFileNames, AreComparedAsTheFileSystemComparesThem) {
  TempFolder folder;
  WriteText(folder / "old.png", "old");
  std::filesystem::create_directory(folder / "sub");
#ifndef _WIN32
  std::filesystem::create_directory_symlink(folder / "sub", folder / "linkdir");
  std::filesystem::create_symlink(folder / "old.png", folder / "link.png");
  std::filesystem::create_hard_link(folder / "old.png", folder / "hard.png");
#endif
  const auto before = folder.Entries();
  const SameFileCase& c = GetParam();
  EXPECT_EQ(SameFile(folder / c.a, folder / c.b), c.same);
  EXPECT_EQ(SameFile(folder / c.b, folder / c.a), c.same);
  EXPECT_EQ(folder.Entries(), before);
}

std::vector<SameFileCase> SameFileCases() {
  std::vector<SameFileCase> cases = {
      {"OneName", "new.png", "new.png", true},
      {"DotSpelling", "new.png", "./new.png", true},
      {"ThroughTheParent", "sub/new.png", "sub/../sub/new.png", true},
      {"AnotherName", "new.png", "new2.png", false},
      {"AnotherFolder", "new.png", "sub/new.png", false},
      {"AnExistingFileAndANewOne", "old.png", "old.png.json", false},
      {"NewNamesInTwoCases", "Fire.png", "fire.png", kCaseInsensitive},
      {"AnExistingNameInTwoCases", "old.png", "OLD.png", kCaseInsensitive},
      {"AFolderInTwoCases", "sub/a.png", "SUB/a.png", kCaseInsensitive},
  };
#ifndef _WIN32
  cases.push_back({"ThroughALinkedFolder", "linkdir/new.png", "sub/new.png", true});
  cases.push_back({"ALinkToTheFile", "link.png", "old.png", true});
  cases.push_back({"AHardLink", "hard.png", "old.png", true});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SameFileNames, ::testing::ValuesIn(SameFileCases()),
                         [](const ::testing::TestParamInfo<SameFileCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace torvelin
