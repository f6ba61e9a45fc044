// Every file the program writes, under the faults a disk can have: a missing
// folder, a read-only folder, a full disk, and a file of the same name. The
// read-only and full cases run in a child process with a private mount
// namespace and a small tmpfs, so they are real (even for root) and leave
// the machine untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "export/exporter.h"
#include "formats/bmp.h"
#include "io/atomic_write.h"
#include "io/same_file.h"
#include "render/image.h"
#include "settings/preset.h"
#include "tests/io/mount_namespace.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

namespace fs = std::filesystem;
using testing::InChild;
using testing::MountSmallTmpfs;
using testing::ReadBytes;
using testing::TempFolder;

// Runs a table of file-writing actions through the same failure scenarios and checks what each
// leaves on disk. Writers() pairs an action with the file placed there beforehand and the file its
// error must name, and FileFaults runs every test once per pair. The read-only and full-disk tests
// mount and write inside InChild, where ExpectCleanFailure turns the result into an Outcome number
// that the parent compares with kOk. The mount must come first there, then the old file, then the
// fault, because the old file can't be created afterwards. The last test uses the same child
// scheme for SameFile.
struct Writer {
  // Also becomes the test name suffix, so names must stay distinct once spaces turn into
  // underscores.
  std::string name;
  std::string existing;   // a file of that name is there before the write
  std::string firstFile;  // the first file written, which the error names
  std::function<void(const fs::path& folder)> write;
};

// GoogleTest finds this operator by argument lookup and prints the short name for a failing
// parameter instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Writer& writer) {
  return out << writer.name;
}

Image24 Noise(int32_t width, int32_t height) {
  Image24 image(width, height);
  // The fixed seed gives the same pixels on every run. Unsigned arithmetic wraps at 32 bits, and
  // the top byte is kept because the low bits of such a generator repeat quickly: the first x is
  // 3554416254, which stores 211.
  uint32_t x = 12345;
  for (int32_t y = 0; y < height; ++y) {
    for (size_t i = 0; i < image.RowBytes(); ++i) {
      x = x * 1103515245u + 12345u;
      image.Row(y)[i] = static_cast<uint8_t>(x >> 24);
    }
  }
  return image;
}

const CycleFrames& Cycle() {
  // Rendered on the first call and then shared, so the export writers in one process don't render
  // again.
  static const CycleFrames cycle =
      RenderCycleFrames(EffectSettings{}, MakePalette(PaletteKind::Portal), 2);
  return cycle;
}

std::function<void(const fs::path&)> Exporting(ExportOptions options, std::string name) {
  // Options and name are captured by value because the function outlives this call. Cycle() runs
  // only when the writer does, so building the table renders nothing.
  return [options, name](const fs::path& folder) { ExportCycle(Cycle(), options, folder / name); };
}

std::vector<Writer> Writers() {
  ExportOptions png;
  png.format = ExportFormat::Png;
  png.transparent = true;
  png.scale = 3;
  ExportOptions frames;
  frames.format = ExportFormat::PngFrames;
  ExportOptions gif;
  gif.format = ExportFormat::Gif;
  gif.scale = 2;
  // Several megabytes made row by row: written a buffer at a time on the
  // second core while the next rows are made.
  ExportOptions bigBmp;
  bigBmp.format = ExportFormat::Bmp;
  bigBmp.scale = 4;
  ExportOptions withJson = png;
  withJson.json = true;
  Preset preset;
  preset.settings.ringDensity = 77;
  return {
      {"bmp strip", "Explo123.bmp", "Explo123.bmp",
       [](const fs::path& folder) {
         WriteFileAtomically(folder / "Explo123.bmp", EncodeBmp(Noise(1024, 64)));
       }},
      {"png sheet", "sheet.png", "sheet.png", Exporting(png, "sheet.png")},
      {"large bmp sheet", "big.bmp", "big.bmp", Exporting(bigBmp, "big.bmp")},
      {"png frames", "fire_00.png", "fire_00.png", Exporting(frames, "fire.png")},
      {"gif", "loop.gif", "loop.gif", Exporting(gif, "loop.gif")},
      {"sheet and json", "sheet.json", "sheet.png", Exporting(withJson, "sheet.png")},
      {"preset", "mine.json", "mine.json",
       [preset](const fs::path& folder) { SavePreset(folder / "mine.json", preset); }},
  };
}

// These 37 bytes are also the size that every replacement must exceed in
// ExistingFileIsReplacedWhole.
const std::string kOldContent = "the previous file, which must survive";

enum Outcome : int {
  kOk = 0,
  kNoError = 1,
  kWrongMessage = 2,
  kOldFileChanged = 3,
  kLeftovers = 4,
  kSetupFailed = 5,
};

// Names only, not recursive and independent of directory order. Changed contents don't show here,
// so the old file is read separately.
std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The error names the file and the system's reason.
bool NamesFileAndReason(const FileWriteError& error, const fs::path& file, std::errc reason) {
  // Error codes are equal only if value and category both match, so the reason must be in the
  // generic category. The text must match exactly too, as in "Cannot create file F (No space left
  // on device)".
  const std::error_code expected = std::make_error_code(reason);
  return error.Reason() == expected && std::string(error.what()) == "Cannot create file " +
                                                                        file.string() + " (" +
                                                                        expected.message() + ")";
}

// Writes into `folder`, where `target` already holds kOldContent, expecting
// the write to fail cleanly for `reason`.
int ExpectCleanFailure(const Writer& writer, const fs::path& folder,
                       const std::set<std::string>& before, std::errc reason) {
  try {
    writer.write(folder);
    return kNoError;
  } catch (const FileWriteError& e) {
    if (!NamesFileAndReason(e, folder / writer.firstFile, reason)) return kWrongMessage;
  }
  // The file checked may not be the one the error names: for "sheet and json" the error names
  // sheet.png while the old sheet.json must survive.
  const auto bytes = ReadBytes(folder / writer.existing);
  if (std::string(bytes.begin(), bytes.end()) != kOldContent) return kOldFileChanged;
  if (Entries(folder) != before) return kLeftovers;
  return kOk;
}

class FileFaults : public ::testing::TestWithParam<Writer> {};

TEST_P(FileFaults, MissingFolder) {
  const Writer& w = GetParam();
  TempFolder folder;
  const fs::path missing = folder / "no-such-folder";
  try {
    w.write(missing);
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_TRUE(NamesFileAndReason(e, missing / w.firstFile, std::errc::no_such_file_or_directory))
        << e.what();
  }
  // The writer must not create the missing folder either.
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_P(FileFaults, ExistingFileIsReplacedWhole) {
  const Writer& w = GetParam();
  TempFolder folder;
  testing::WriteText(folder / w.existing, kOldContent);
  w.write(folder.Path());
  const auto bytes = ReadBytes(folder / w.existing);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()), kOldContent);
  EXPECT_GT(bytes.size(), kOldContent.size());
  for (const auto& name : folder.Entries()) EXPECT_NE(name.front(), '.') << name;  // no temp files
}

TEST_P(FileFaults, ReadOnlyFolderKeepsTheOldFile) {
  const Writer& w = GetParam();
  TempFolder folder;
  const int code = InChild([&] {
    // The int{} keeps all returns of the lambda one type, as its deduced return type requires; a
    // bare enumerator would not match the int from ExpectCleanFailure.
    if (MountSmallTmpfs(folder.Path()) != 0) return int{kSetupFailed};
    testing::WriteText(folder / w.existing, kOldContent);
    const auto before = Entries(folder.Path());
    if (::mount(nullptr, folder.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return int{kSetupFailed};
    }
    return ExpectCleanFailure(w, folder.Path(), before, std::errc::read_only_file_system);
  });
  // Checked before the comparison, so a machine without namespaces skips the test instead of
  // failing it.
  if (code == testing::kNoNamespaces) GTEST_SKIP() << "no mount namespaces here";
  EXPECT_EQ(code, kOk);
}

TEST_P(FileFaults, FullDiskKeepsTheOldFileAndLeavesNoPartialFile) {
  const Writer& w = GetParam();
  TempFolder folder;
  const int code = InChild([&] {
    if (MountSmallTmpfs(folder.Path()) != 0) return int{kSetupFailed};
    testing::WriteText(folder / w.existing, kOldContent);
    // Fill every remaining block.
    {
      std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
      if (filler == nullptr) return int{kSetupFailed};
      const std::vector<char> block(4096, 'x');
      // A short count means the disk took no more. The filler stays in place during the write, so
      // even the small preset finds no room.
      while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
      }
      std::fclose(filler);
    }
    // The listing is taken after filling, so the filler counts as expected and not as a leftover.
    return ExpectCleanFailure(w, folder.Path(), Entries(folder.Path()),
                              std::errc::no_space_on_device);
  });
  if (code == testing::kNoNamespaces) GTEST_SKIP() << "no mount namespaces here";
  EXPECT_EQ(code, kOk);
}

INSTANTIATE_TEST_SUITE_P(AllWriters, FileFaults, ::testing::ValuesIn(Writers()),
                         [](const ::testing::TestParamInfo<Writer>& param) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores here: "png
                           // sheet" becomes "png_sheet".
                           for (char c : param.param.name) name += std::isalnum(c) ? c : '_';
                           return name;
                         });

// A folder that cannot be asked how it compares names (read-only here)
// takes names that differ only in ASCII case for one file: the safe side.
TEST(SameFile, AFolderThatCannotBeAskedTakesNamesInTwoCasesForOne) {
  TempFolder folder;
  const int code = InChild([&] {
    if (MountSmallTmpfs(folder.Path()) != 0) return int{kSetupFailed};
    if (::mount(nullptr, folder.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return int{kSetupFailed};
    }
    const bool inTwoCases = SameFile(folder / "Fire.png", folder / "fire.png");
    // The control pair: an answer of "same" for everything would pass the first check but fails
    // this one.
    const bool twoNames = SameFile(folder / "Fire.png", folder / "Fire2.png");
    return inTwoCases && !twoNames ? int{kOk} : int{kWrongMessage};
  });
  if (code == testing::kNoNamespaces) GTEST_SKIP() << "no mount namespaces here";
  EXPECT_EQ(code, kOk);
}

}  // namespace
}  // namespace torvelin
