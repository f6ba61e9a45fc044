/*
 * Checks the bytes of an encoded bitmap and then what writing a file leaves on disk. The writing
 * tests work in a TempFolder of their own and compare content, mode or the list of names, where an
 * extra name would be a leftover scratch file. Failures are provoked by paths that cannot be
 * written, by a folder without write permission and by FileSizeLimit, which acts on the whole
 * process and so is kept to a narrow scope.
 */
#include "bmp_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_folder.h"

namespace torvelin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteText;

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(EncodeBmp, SmallImageByteByByte) {
  // 3 pixels of 3 bytes: every row needs 3 bytes of padding.
  Image24 image(3, 2);
  // The top row holds 1 to 9 and the bottom row 11 to 19, so a swapped row or a shifted byte
  // changes the result.
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t i = 0; i < 9; ++i) image.Row(y)[i] = static_cast<uint8_t>(10 * y + i + 1);
  }
  const std::vector<uint8_t> expected = {
      'B', 'M', 78, 0,  0,  0,  0,  0,  0,  0, 54, 0, 0, 0,  // file header
      40,  0,   0,  0,  3,  0,  0,  0,  2,  0, 0,  0, 1, 0,
      24,  0,                           // size, width, height, planes, bpp
      0,   0,   0,  0,  24, 0,  0,  0,  // BI_RGB, image bytes
      0,   0,   0,  0,  0,  0,  0,  0,  0,  0, 0,  0, 0, 0,
      0,   0,                                          // resolution, colours
      11,  12,  13, 14, 15, 16, 17, 18, 19, 0, 0,  0,  // bottom row first
      1,   2,   3,  4,  5,  6,  7,  8,  9,  0, 0,  0,  // then the top row
  };
  EXPECT_EQ(EncodeBmp(image), expected);
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset) {
  return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
         uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

struct SizeCase {
  int32_t width;
  int32_t height;
  // Bytes per row in the file: 2 pixels take 6 bytes, padded to 8, while 4 pixels take 12 and need
  // no padding.
  uint32_t paddedRow;
};

class EncodeBmpSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(EncodeBmpSize, HeaderSizesMatchThePaddedRows) {
  const SizeCase c = GetParam();
  const std::vector<uint8_t> bytes = EncodeBmp(Image24(c.width, c.height));
  const uint32_t imageBytes = c.paddedRow * static_cast<uint32_t>(c.height);
  ASSERT_EQ(bytes.size(), 54u + imageBytes);
  EXPECT_EQ(U32At(bytes, 2), 54u + imageBytes);
  EXPECT_EQ(U32At(bytes, 18), static_cast<uint32_t>(c.width));
  EXPECT_EQ(U32At(bytes, 22), static_cast<uint32_t>(c.height));
  EXPECT_EQ(U32At(bytes, 34), imageBytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncodeBmpSize,
                         ::testing::Values(SizeCase{1, 1, 4}, SizeCase{2, 3, 8}, SizeCase{4, 1, 12},
                                           SizeCase{5, 2, 16}, SizeCase{1024, 64, 3072},
                                           SizeCase{32768, 256, 98304}));

TEST(WriteFileAtomically, ReplacesContentKeepingAnExistingFilesMode) {
  TempFolder folder;
  const auto path = folder / "strip.bmp";
  // Longer than the three new bytes, so an old tail left by writing over the file in place would
  // show.
  WriteText(path, "an older and longer file");
  // Neither 0600 nor a usual umask result, so a match below means the mode came from the replaced
  // file.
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
  // The umask belongs to the process, so it is put back before a failed assertion can leave the
  // test. 0666 without the bits of 027 gives the 0640 expected below.
  const mode_t saved = ::umask(027);
  WriteFileAtomically(folder / "new.bmp", {});
  ::umask(saved);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "new.bmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_size, 0);
}

enum class Obstacle { MissingFolder, ParentIsAFile, TargetIsAFolder, NoFileName };

struct FailureCase {
  // Also the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  Obstacle obstacle;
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
      // Appending an empty name leaves a trailing separator and no file name to write to.
      path = folder.Path() / "";
      break;
  }
  // Taken after the setup, so that any later difference comes from the write alone.
  const auto before = folder.Entries();
  try {
    WriteFileAtomically(path, {1, 2, 3});
    FAIL() << "no error for " << path;
  } catch (const FileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + path.string());
    EXPECT_EQ(e.Path(), path);
  }
  EXPECT_EQ(folder.Entries(), before);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, WriteFileFailure,
    ::testing::Values(FailureCase{"MissingFolder", Obstacle::MissingFolder},
                      FailureCase{"ParentIsAFile", Obstacle::ParentIsAFile},
                      FailureCase{"TargetIsAFolder", Obstacle::TargetIsAFolder},
                      FailureCase{"NoFileName", Obstacle::NoFileName}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

// Limits the size of files this process may write, root included.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored first, because its default action would kill the process at the limit; once
  // ignored, the write fails with an error instead.
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    // Just the soft limit goes down: a process that is not root could not raise a lowered hard
    // limit again.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // The limit goes back before the handler, so the signal stays ignored for as long as the low
  // limit holds.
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
    // 4096 bytes cannot fit under 64, so the write breaks off although the folder and the path are
    // in order. The inner block lifts the limit before the checks.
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
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
  // Not fatal, so the permissions come back even when nothing is thrown.
  EXPECT_THROW(WriteFileAtomically(path, {1, 2, 3}), FileWriteError);
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  EXPECT_EQ(ReadBytes(path), Bytes("the previous strip"));
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"strip.bmp"});
}

}  // namespace
}  // namespace torvelin
