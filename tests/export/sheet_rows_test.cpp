// A sheet's rows are composed once each and a palette sheet's indices come
// straight from the heats; both must give what composing every row and
// looking every pixel's colour up gives, over many layouts and palettes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "export/export_options.h"
#include "export/sheet.h"
#include "render/palette.h"

namespace torvelin {
namespace {

struct RandomSheet {
  explicit RandomSheet(uint32_t seed) : rng(seed) {
    const int32_t width = Between(1, 9);
    const int32_t height = Between(1, 7);
    const int32_t count = Between(1, 7);
    options.layout = static_cast<SheetLayout>(Between(0, 2));
    options.spacing = Between(0, 1) * Between(0, 3);
    options.border = Between(0, 1) * Between(0, 3);
    options.extrude = Between(0, 1) * Between(0, 3);
    options.scale = Between(1, 4);
    options.powerOfTwo = Between(0, 3) == 0;
    options.maxSize = RangeOf(&ExportOptions::maxSize).max;
    geometry = ComputeSheetGeometry(width, height, count, options);
    // Few heats in some sheets, so that entries stay free; all of them in others.
    const int32_t heats = Between(0, 1) ? 256 : Between(1, 6);
    for (int32_t k = 0; k < count; ++k) {
      HeatField frame(width, height);
      for (auto& cell : frame.Cells())
        cell = static_cast<uint8_t>(Between(0, heats - 1) * 255 / std::max(heats - 1, 1));
      frames.push_back(frame);
    }
  }
  int32_t Between(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(rng);
  }

  std::mt19937 rng;
  ExportOptions options;
  SheetGeometry geometry;
  std::vector<HeatField> frames;
};

// Every row of `rows`, asked for in the order given.
std::vector<std::vector<uint8_t>> AllRows(const RowSource& rows,
                                          const std::vector<int32_t>& order) {
  std::vector<std::vector<uint8_t>> out(static_cast<size_t>(rows.height));
  for (const int32_t y : order) {
    out[static_cast<size_t>(y)].resize(rows.RowBytes());
    rows.fillRow(y, out[static_cast<size_t>(y)].data());
  }
  return out;
}

// The palette sheet of looking every pixel of `sheet` (Rgb or Rgba rows) up:
// each pixel takes the first entry of its colour, and a colour the palette
// lacks (the background, at most) the first entry no pixel uses. Throws
// ExportOptionError as IndexedSheetRows does when there is none.
IndexedSheet LookUpEveryPixel(const RowSource& sheet, const Palette& palette) {
  const bool alpha = sheet.channels == 4;
  using Colour = std::array<uint8_t, 4>;
  IndexedSheet indexed;
  indexed.palette.alpha = alpha;
  for (const Bgr& entry : palette) {
    const Rgba pixel =
        alpha ? TransparentPixel(entry) : Rgba{entry.red, entry.green, entry.blue, 255};
    indexed.palette.colours.push_back({pixel.red, pixel.green, pixel.blue, pixel.alpha});
  }
  const auto colourAt = [alpha](const std::vector<uint8_t>& row, size_t x) {
    const uint8_t* p = row.data() + x * (alpha ? 4 : 3);
    return Colour{p[0], p[1], p[2], alpha ? p[3] : uint8_t{255}};
  };
  const auto firstOf = [&indexed](const Colour& colour) {
    const auto& colours = indexed.palette.colours;
    return std::find(colours.begin(), colours.end(), colour) - colours.begin();
  };
  const std::vector<std::vector<uint8_t>> rows = [&sheet] {
    std::vector<int32_t> down;
    for (int32_t y = 0; y < sheet.height; ++y) down.push_back(y);
    return AllRows(sheet, down);
  }();
  std::vector<bool> used(palette.size(), false);
  std::vector<Colour> missing;
  for (const std::vector<uint8_t>& row : rows) {
    for (size_t x = 0; x < static_cast<size_t>(sheet.width); ++x) {
      const Colour colour = colourAt(row, x);
      const auto at = static_cast<size_t>(firstOf(colour));
      if (at < used.size()) {
        used[at] = true;
      } else if (std::find(missing.begin(), missing.end(), colour) == missing.end()) {
        missing.push_back(colour);
      }
    }
  }
  for (const Colour& colour : missing) {
    const auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end()) {
      throw ExportOptionError("an indexed PNG needs " + std::to_string(missing.size()) +
                              " palette entries that no frame uses (for the background), and "
                              "this palette has fewer; export without --indexed");
    }
    *free = true;
    indexed.palette.colours[static_cast<size_t>(free - used.begin())] = colour;
  }
  auto indices = std::make_shared<std::vector<std::vector<uint8_t>>>();
  for (const std::vector<uint8_t>& row : rows) {
    std::vector<uint8_t>& out = indices->emplace_back();
    for (size_t x = 0; x < static_cast<size_t>(sheet.width); ++x) {
      out.push_back(static_cast<uint8_t>(firstOf(colourAt(row, x))));
    }
  }
  indexed.indices = RowSource{sheet.width, sheet.height, 1, [indices](int32_t y, uint8_t* out) {
                                const std::vector<uint8_t>& row =
                                    (*indices)[static_cast<size_t>(y)];
                                std::copy(row.begin(), row.end(), out);
                              }};
  return indexed;
}

// The palettes: with black first, black elsewhere, black twice, and none.
std::vector<Palette> Palettes() {
  std::vector<Palette> palettes{MakePalette(PaletteKind::Fire), MakePalette(PaletteKind::Portal)};
  palettes.push_back(PaletteFromStops({{0, 0x20, 0x30, 0x40}, {255, 0xff, 0xff, 0xc0}}));
  Palette twice = MakePalette(PaletteKind::GrayScale);
  twice[7] = {0, 0, 0};
  palettes.push_back(twice);
  return palettes;
}

TEST(SheetRows, RowsComposedOnceAreTheRowsComposedEachTime) {
  for (uint32_t seed = 0; seed < 400; ++seed) {
    RandomSheet sheet(seed);
    const Palette palette = MakePalette(PaletteKind::Fire);
    for (const SheetPixels pixels : {SheetPixels::Bgr, SheetPixels::Rgba}) {
      const RowSource rows =
          SheetRows(sheet.frames, palette, sheet.geometry, sheet.options.scale, pixels);
      std::vector<int32_t> down, up, shuffled;
      for (int32_t y = 0; y < rows.height; ++y) down.push_back(y);
      up.assign(down.rbegin(), down.rend());
      shuffled = down;
      std::shuffle(shuffled.begin(), shuffled.end(), sheet.rng);
      const auto expected = AllRows(rows, shuffled);
      ASSERT_EQ(AllRows(rows, down), expected) << "case " << seed;
      ASSERT_EQ(AllRows(rows, up), expected) << "case " << seed;
    }
  }
}

TEST(IndexedSheetRows, GivesTheIndicesOfLookingUpEveryPixel) {
  int64_t backgroundsMoved = 0;
  const std::vector<Palette> palettes = Palettes();
  for (uint32_t seed = 0; seed < 600; ++seed) {
    RandomSheet sheet(seed);
    const Palette& palette = palettes[seed % palettes.size()];
    for (const bool alpha : {false, true}) {
      const RowSource colours =
          SheetRows(sheet.frames, palette, sheet.geometry, sheet.options.scale,
                    alpha ? SheetPixels::Rgba : SheetPixels::Rgb);
      std::string expectedError;
      std::optional<IndexedSheet> expected;
      try {
        expected = LookUpEveryPixel(colours, palette);
      } catch (const ExportOptionError& e) {
        expectedError = e.what();
      }
      try {
        const IndexedSheet fast =
            IndexedSheetRows(sheet.frames, palette, sheet.geometry, sheet.options.scale, alpha);
        ASSERT_TRUE(expected) << "case " << seed << ": not refused";
        ASSERT_EQ(fast.palette.alpha, expected->palette.alpha);
        ASSERT_EQ(fast.palette.colours, expected->palette.colours) << "case " << seed;
        std::vector<int32_t> down;
        for (int32_t y = 0; y < colours.height; ++y) down.push_back(y);
        ASSERT_EQ(AllRows(fast.indices, down), AllRows(expected->indices, down)) << "case " << seed;
        if (fast.palette.colours !=
            LookUpEveryPixel(colours, MakePalette(PaletteKind::Fire)).palette.colours) {
          ++backgroundsMoved;
        }
      } catch (const ExportOptionError& e) {
        ASSERT_EQ(std::string(e.what()), expectedError) << "case " << seed;
      }
    }
  }
  EXPECT_GT(backgroundsMoved, 0);

  // Every heat in the frame, a border and a palette without black: no entry
  // is left for the background, and both refuse alike.
  HeatField everyHeat(16, 16);
  for (size_t i = 0; i < everyHeat.Size(); ++i) everyHeat.Data()[i] = static_cast<uint8_t>(i);
  const std::vector<HeatField> frames{everyHeat};
  const SheetGeometry bordered = ComputeSheetGeometry(16, 16, 1, ExportOptions{.border = 1});
  const Palette noBlack = palettes[2];
  std::string slow;
  std::string fast;
  try {
    LookUpEveryPixel(SheetRows(frames, noBlack, bordered, 1, SheetPixels::Rgb), noBlack);
  } catch (const ExportOptionError& e) {
    slow = e.what();
  }
  try {
    IndexedSheetRows(frames, noBlack, bordered, 1, false);
  } catch (const ExportOptionError& e) {
    fast = e.what();
  }
  EXPECT_NE(slow, "");
  EXPECT_EQ(fast, slow);
  // Without the border the background never shows and nothing is refused.
  EXPECT_NO_THROW(IndexedSheetRows(frames, noBlack, SingleFrameGeometry(16, 16, 1), 1, false));
}

}  // namespace
}  // namespace torvelin
