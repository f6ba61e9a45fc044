// --optimize: every file an export writes with it shows exactly the pixels
// of the default export, and is no larger.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "export/cycle_render.h"
#include "export/exporter.h"
#include "tests/support/small_settings.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// Straight RGBA, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool operator==(const Picture&) const = default;
};

Picture ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGBA;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
  }
  return picture;
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

// What a player shows for each image of a GIF, played twice through (so
// that the step from the last frame back to the first is seen too): each
// image drawn over the screen at its rectangle, transparent pixels leaving
// the screen as it was, then disposed of as its control block says. The
// screen starts clear (alpha 0); clearing to the background clears too.
std::vector<Picture> PlayGif(const std::filesystem::path& path) {
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.string().c_str(), &error));
  std::vector<Picture> shown;
  if (!gif || DGifSlurp(gif.get()) != GIF_OK) {
    ADD_FAILURE() << path << ": " << GifErrorString(gif ? gif->Error : error);
    return shown;
  }
  Picture screen{gif->SWidth, gif->SHeight,
                 std::vector<uint8_t>(static_cast<size_t>(gif->SWidth * gif->SHeight) * 4)};
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& rect = image.ImageDesc;
      GraphicsControlBlock control{};
      EXPECT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control), GIF_OK);
      const ColorMapObject* map = rect.ColorMap != nullptr ? rect.ColorMap : gif->SColorMap;
      EXPECT_LE(rect.Left + rect.Width, screen.width);
      EXPECT_LE(rect.Top + rect.Height, screen.height);
      const Picture before = screen;
      for (int y = 0; y < rect.Height; ++y) {
        for (int x = 0; x < rect.Width; ++x) {
          const int index = image.RasterBits[y * rect.Width + x];
          if (index == control.TransparentColor) continue;
          const GifColorType colour = map->Colors[index];
          uint8_t* pixel = screen.rgba.data() +
                           (static_cast<size_t>(rect.Top + y) * screen.width + rect.Left + x) * 4;
          pixel[0] = colour.Red;
          pixel[1] = colour.Green;
          pixel[2] = colour.Blue;
          pixel[3] = 255;
        }
      }
      shown.push_back(screen);
      if (control.DisposalMode == DISPOSE_BACKGROUND) {
        for (int y = rect.Top; y < rect.Top + rect.Height; ++y) {
          std::fill_n(
              screen.rgba.begin() + (static_cast<ptrdiff_t>(y) * screen.width + rect.Left) * 4,
              rect.Width * 4, 0);
        }
      } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
        screen = before;
      }
    }
  }
  return shown;
}

uintmax_t TotalBytes(const std::vector<ExportedFile>& files) {
  uintmax_t total = 0;
  for (const ExportedFile& file : files) total += std::filesystem::file_size(file.path);
  return total;
}

struct OptimizeCase {
  const char* name;
  ExportFormat format;
  void (*set)(ExportOptions& options);  // the other options
  LoopMode mode = LoopMode::Restart;
  PaletteSelection palette = PaletteKind::Fire;
};

std::ostream& operator<<(std::ostream& out, const OptimizeCase& c) {
  return out << c.name;
}

class Optimize : public ::testing::TestWithParam<OptimizeCase> {};

TEST_P(Optimize, ShowsTheDefaultExportsPixelsInNoMoreBytes) {
  const OptimizeCase& c = GetParam();
  CycleFrames cycle = RenderCycleFrames(testing::SmallSettings({.sparks = 30, .smallRing = true}),
                                        MakePalette(c.palette), 6);
  cycle.mode = c.mode;
  const bool gif = c.format == ExportFormat::Gif;
  const std::string name = gif ? "a.gif" : "a.png";
  TempFolder plain;
  TempFolder optimized;
  ExportOptions options;
  options.format = c.format;
  c.set(options);
  const std::vector<ExportedFile> before = ExportCycle(cycle, options, plain / name);
  options.optimize = true;
  const std::vector<ExportedFile> after = ExportCycle(cycle, options, optimized / name);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_LE(TotalBytes(after), TotalBytes(before));
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].path.filename().string());
    ASSERT_EQ(before[i].path.filename(), after[i].path.filename());
    const std::string extension = before[i].path.extension().string();
    if (extension == ".png") {
      const Picture expected = ReadPng(before[i].path);
      ASSERT_GT(expected.width, 0);
      EXPECT_TRUE(ReadPng(after[i].path) == expected);
    } else if (extension == ".gif") {
      const std::vector<Picture> expected = PlayGif(before[i].path);
      const std::vector<Picture> shown = PlayGif(after[i].path);
      ASSERT_EQ(shown.size(), expected.size());
      ASSERT_GE(expected.size(), 2u * cycle.Count());
      for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_TRUE(shown[k] == expected[k]) << "frame " << k;
      }
      EXPECT_LT(ReadBytes(after[i].path).size(), ReadBytes(before[i].path).size());
    } else {
      EXPECT_EQ(ReadBytes(after[i].path), ReadBytes(before[i].path));  // metadata
    }
  }
}

// A palette of one's own with a repeated colour, and one with black nowhere.
PaletteSelection WithRepeats() {
  return CustomPalette{
      {{0, 30, 0, 60}, {85, 255, 128, 0}, {170, 255, 128, 0}, {255, 255, 255, 255}}, "repeats"};
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Optimize,
    ::testing::Values(
        OptimizeCase{"sheet", ExportFormat::Png, [](ExportOptions&) {}},
        OptimizeCase{"sheet_grid_scaled_spaced", ExportFormat::Png,
                     [](ExportOptions& o) {
                       o.layout = SheetLayout::Grid;
                       o.spacing = 3;
                       o.border = 2;
                       o.scale = 3;
                       o.json = true;
                     }},
        OptimizeCase{"sheet_transparent", ExportFormat::Png,
                     [](ExportOptions& o) {
                       o.scale = 2;
                       o.transparent = true;
                     }},
        OptimizeCase{"sheet_indexed_transparent", ExportFormat::Png,
                     [](ExportOptions& o) {
                       o.transparent = true;
                       o.indexed = true;
                     }},
        OptimizeCase{"sheet_indexed_repeats", ExportFormat::Png,
                     [](ExportOptions& o) { o.indexed = true; }, LoopMode::Restart, WithRepeats()},
        OptimizeCase{"sheet_extruded_power_of_two", ExportFormat::Png,
                     [](ExportOptions& o) {
                       o.extrude = 2;
                       o.powerOfTwo = true;
                     }},
        OptimizeCase{"frames", ExportFormat::PngFrames, [](ExportOptions& o) { o.scale = 2; }},
        OptimizeCase{"frames_transparent_trimmed", ExportFormat::PngFrames,
                     [](ExportOptions& o) {
                       o.transparent = true;
                       o.trim = true;
                     }},
        OptimizeCase{"gif", ExportFormat::Gif, [](ExportOptions&) {}},
        OptimizeCase{"gif_scaled", ExportFormat::Gif, [](ExportOptions& o) { o.scale = 3; }},
        OptimizeCase{"gif_transparent", ExportFormat::Gif,
                     [](ExportOptions& o) { o.transparent = true; }},
        OptimizeCase{"gif_transparent_scaled_one_shot", ExportFormat::Gif,
                     [](ExportOptions& o) {
                       o.scale = 2;
                       o.transparent = true;
                     },
                     LoopMode::OneShot},
        OptimizeCase{"gif_one_shot", ExportFormat::Gif, [](ExportOptions&) {}, LoopMode::OneShot},
        OptimizeCase{"gif_repeats", ExportFormat::Gif, [](ExportOptions& o) { o.scale = 2; },
                     LoopMode::Restart, WithRepeats()}),
    [](const ::testing::TestParamInfo<OptimizeCase>& param) { return param.param.name; });

}  // namespace
}  // namespace torvelin
