// The files an export writes are listed in one place, in the order they are
// written: pictures, then the metadata, then the Godot resource. The plan
// that writes them follows the list, and a download takes its MIME type
// from the same tables.
#include "export/export_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_formats.h"
#include "export/exporter.h"

namespace torvelin {
namespace {

struct ListCase {
  const char* name;
  ExportFormat format;
  bool json;
  bool godot;
  int32_t frames;
  std::vector<PlannedFile> expected;
};

ExportOptions OptionsOf(const ListCase& c) {
  ExportOptions options;
  options.format = c.format;
  options.json = c.json;
  options.godot = c.godot;
  return options;
}

std::string TwoDigits(int number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return digits;
}

std::vector<ListCase> ListCases() {
  using R = FileRole;
  std::vector<ListCase> cases = {
      {"sheet alone", ExportFormat::Png, false, false, 4, {{"out/fire.png", R::Sheet}}},
      {"sheet with both",
       ExportFormat::Bmp,
       true,
       true,
       4,
       {{"out/fire.bmp", R::Sheet},
        {"out/fire.json", R::Metadata},
        {"out/fire.tres", R::GodotResource}}},
      {"animation", ExportFormat::Gif, false, false, 4, {{"out/fire.gif", R::Animation}}},
  };
  // Frame files: numbered with as many digits as the last index, in the
  // output's folder, before the files beside them.
  ListCase frames{"frame files", ExportFormat::PngFrames, true, true, 11, {}};
  for (int k = 0; k <= 10; ++k) {
    frames.expected.push_back({"out/fire_" + TwoDigits(k) + ".png", R::Frame});
  }
  frames.expected.push_back({"out/fire.json", R::Metadata});
  frames.expected.push_back({"out/fire.tres", R::GodotResource});
  cases.push_back(frames);
  return cases;
}

void ExpectSameFiles(const std::vector<PlannedFile>& got,
                     const std::vector<PlannedFile>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].path, expected[i].path) << "file " << i;
    EXPECT_EQ(got[i].role, expected[i].role) << got[i].path;
  }
}

TEST(ExportFileList, PicturesThenMetadataThenGodotResource) {
  for (const ListCase& c : ListCases()) {
    SCOPED_TRACE(c.name);
    // Written as "fire.png" even for a BMP or GIF: only the stem and folder count.
    const std::filesystem::path output = "out/fire" + std::string(InfoOf(c.format).extension);
    ExpectSameFiles(ExportFileList(OptionsOf(c), output, c.frames), c.expected);
  }
}

TEST(ExportFileList, ThePlanWritesExactlyTheListedFiles) {
  for (const ListCase& c : ListCases()) {
    SCOPED_TRACE(c.name);
    CycleFrames cycle;
    for (int32_t k = 0; k < c.frames; ++k) cycle.fields.emplace_back(3, 2);
    const std::filesystem::path output = "out/fire" + std::string(InfoOf(c.format).extension);
    const ExportPlan plan = PlanExport(cycle, OptionsOf(c), output);
    ASSERT_EQ(plan.contents.size(), c.expected.size());
    std::vector<PlannedFile> planned;
    for (size_t i = 0; i < plan.files.size(); ++i) {
      EXPECT_EQ(plan.contents[i].path, plan.files[i].path);
      planned.push_back({plan.files[i].path, plan.files[i].role});
      // Pictures have a size; the files beside them do not.
      EXPECT_EQ(plan.files[i].width > 0, IsPicture(plan.files[i].role)) << plan.files[i].path;
    }
    ExpectSameFiles(planned, c.expected);
  }
}

TEST(ExportFileMimeType, ComesFromTheFormatOrTheFileBesideThePictures) {
  const struct {
    const char* path;
    std::string_view mimeType;
  } cases[] = {
      {"a/fire.png", "image/png"},       {"fire_07.PNG", "image/png"},
      {"fire.bmp", "image/bmp"},         {"fire.Gif", "image/gif"},
      {"fire.json", "application/json"}, {"fire.tres", "text/plain"},
      {"fire.txt", "text/plain"},        {"fire", "text/plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportFileMimeType(c.path), c.mimeType) << c.path;
  // Each format's own pictures.
  for (const FormatInfo& format : kExportFormats) {
    std::string name = "x";
    name.append(format.extension);
    EXPECT_EQ(ExportFileMimeType(name), format.mimeType);
  }
}

}  // namespace
}  // namespace torvelin
