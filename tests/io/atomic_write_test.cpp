/*
 * Exercises WriteFileAtomically from outside: what a successful write does to content and mode,
 * and what a failed one must leave untouched. Each path that cannot be written is paired with the
 * error code expected for it, and the exception is compared by text, path and code. The remaining
 * faults come from a folder without write permission and from FileSizeLimit, whose effect on the
 * process ends with its scope.
 */
#include "io/atomic_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteText;

TEST(WriteFileAtomically, ReplacesContentKeepingAnExistingFilesMode) {
  TempFolder folder;
  const auto path = folder / "strip.bmp";
  WriteText(path, "an older and longer file");
  // 0604 differs from the 0600 of a private temporary file and from the 0644 of a common umask, so
  // a match shows that the mode was carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  WriteFileAtomically(path, {1, 2, 3});
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"strip.bmp"});
}

TEST(WriteFileAtomically, NewFileGetsTheUmaskModeNotATempFileMode) {
  TempFolder folder;
  // Set for this one call; 0666 & ~027 is 0640, whatever umask the tests were started with.
  const mode_t saved = ::umask(027);
  // Empty content is a valid file of zero bytes, not an error.
  WriteFileAtomically(folder / "new.bmp", {});
  ::umask(saved);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "new.bmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_size, 0);
}

enum class Obstacle { MissingFolder, ParentIsAFile, TargetIsAFolder, NoFileName };

struct FailureCase {
  const char* name;
  Obstacle obstacle;
  std::error_code reason;  // what the system says; none for a path without a name
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
  return out << c.name;
}

class WriteFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteFileFailure, ThrowsNamingTheFileAndLeavesNothingBehind) {
  TempFolder folder;
  WriteText(folder / "plain", "x");
  std::filesystem::create_directory(folder / "taken.bmp");
  std::filesystem::path path;
  switch (GetParam().obstacle) {
    case Obstacle::MissingFolder:
      path = folder / "missing" / "out.bmp";
      break;
    case Obstacle::ParentIsAFile:
      path = folder / "plain" / "out.bmp";
      break;
    case Obstacle::TargetIsAFolder:
      path = folder / "taken.bmp";
      break;
    case Obstacle::NoFileName:
      path = folder.Path() / "";
      break;
  }
  const auto before = folder.Entries();
  try {
    WriteFileAtomically(path, {1, 2, 3});
    FAIL() << "no error for " << path;
  } catch (const FileWriteError& e) {
    // An empty code converts to false, and the message then ends with the path; otherwise the
    // system's own text follows, as in " (Not a directory)".
    const std::error_code reason = GetParam().reason;
    const std::string because = reason ? " (" + reason.message() + ")" : "";
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + path.string() + because);
    EXPECT_EQ(e.Path(), path);
    // Error codes compare by category as well as number, so a system-category code with the same
    // value would not match the generic one from make_error_code.
    EXPECT_EQ(e.Reason(), reason);
  }
  // No scratch file, and no missing folder created on the way.
  EXPECT_EQ(folder.Entries(), before);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, WriteFileFailure,
    ::testing::Values(FailureCase{"MissingFolder", Obstacle::MissingFolder,
                                  std::make_error_code(std::errc::no_such_file_or_directory)},
                      FailureCase{"ParentIsAFile", Obstacle::ParentIsAFile,
                                  std::make_error_code(std::errc::not_a_directory)},
                      FailureCase{"TargetIsAFolder", Obstacle::TargetIsAFolder,
                                  std::make_error_code(std::errc::is_a_directory)},
                      FailureCase{"NoFileName", Obstacle::NoFileName, {}}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

// Limits the size of files this process may write, root included.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Starts from the old limits so that the hard one stays unchanged, which lets the destructor
    // raise the soft one again without root.
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previousHandler_;
};

TEST(WriteFileAtomically, FailedWriteKeepsTheExistingFileIntact) {
  TempFolder folder;
  const auto path = folder / "strip.bmp";
  WriteText(path, "the previous strip");
  {
    FileSizeLimit limit(64);
    EXPECT_THROW(WriteFileAtomically(path, std::vector<uint8_t>(4096, 7)), FileWriteError);
  }
  EXPECT_EQ(ReadBytes(path), Bytes("the previous strip"));
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"strip.bmp"});
}

TEST(WriteFileAtomically, ReadOnlyFolderKeepsTheExistingFileIntact) {
  if (::geteuid() == 0) GTEST_SKIP() << "read-only folders do not stop root";
  TempFolder folder;
  const auto path = folder / "strip.bmp";
  WriteText(path, "the previous strip");
  // Without write permission on the folder no entry can be added, renamed or removed, whatever the
  // mode of the file itself.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
  EXPECT_THROW(WriteFileAtomically(path, {1, 2, 3}), FileWriteError);
  // Entries can be removed again from here on, which cleaning up needs.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  EXPECT_EQ(ReadBytes(path), Bytes("the previous strip"));
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"strip.bmp"});
}

}  // namespace
}  // namespace torvelin
