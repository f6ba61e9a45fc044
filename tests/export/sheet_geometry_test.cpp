/*
 * Checks the arithmetic that places animation frames on one sheet image, then the export names and
 * GIF delays that go with it. The layout cases run through one parameterised body, which hands a
 * frame size, a frame count and options to ComputeSheetGeometry and compares the sheet size and
 * rectangles with figures worked out by hand. Later tests cover refused options, the column count
 * chosen when none is given, and the exact text of the size-limit errors. The tests share no
 * state, so their order does not matter. Expected values are written as literals, so a deliberate
 * change of layout or wording has to be made here too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "export/export_formats.h"
#include "export/sheet.h"
#include "settings/frame_time.h"

namespace torvelin {
namespace {

// One row of the layout tables: the first four fields after the name go into ComputeSheetGeometry,
// the remaining three are what must come out. Rows are filled by position, so a new field has to
// be added to each row in the same place.
struct GeometryCase {
  const char* name;
  int32_t frameWidth, frameHeight, frames;
  ExportOptions options;
  int32_t width, height;
  // In frame order, as x, y, width, height in sheet pixels after scaling. Extruded edges are not
  // part of a rectangle: it covers the frame's own pixels.
  std::vector<PixelRect> rects;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the struct
// would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const GeometryCase& c) {
  return out << c.name;
}

// Fields not set here keep the defaults of ExportOptions, including the side limit of 4096 that
// the tests below rely on. Strip and Vertical cases pass a column count too, but their expected
// sizes do not depend on it.
ExportOptions Layout(SheetLayout layout, int32_t columns, int32_t spacing, int32_t border,
                     int32_t scale) {
  ExportOptions options;
  options.layout = layout;
  options.columns = columns;
  options.spacing = spacing;
  options.border = border;
  options.scale = scale;
  return options;
}

// Holds no state; it exists so that both tables, the plain layouts and the padded ones, run the
// same test body.
class SheetGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(SheetGeometryTable, PlacesEveryFrame) {
  const GeometryCase& c = GetParam();
  const SheetGeometry geometry =
      ComputeSheetGeometry(c.frameWidth, c.frameHeight, c.frames, c.options);
  // For grid_last_row_short, a 5 x 4 frame at scale 3 is 15 x 12. The width is 2 * 2 + 2 * 15 + 1
  // = 35 and the height 2 * 2 + 2 * 12 + 1 = 29: border and spacing are not scaled. A grid keeps
  // its full width when columns stay empty: 2 frames of width 2 in 4 columns still give 8.
  EXPECT_EQ(geometry.width, c.width);
  EXPECT_EQ(geometry.height, c.height);
  // Vector equality checks count and order as well as positions, so an empty grid cell must not
  // yield a rectangle: three frames in a grid of two columns give three entries, not four.
  EXPECT_EQ(geometry.frames, c.rects);
}

// Sizes worked out by hand: border twice, cells times scale, spacing between.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SheetGeometryTable,
    ::testing::Values(GeometryCase{"strip",
                                   5,
                                   4,
                                   3,
                                   Layout(SheetLayout::Strip, 4, 0, 0, 1),
                                   15,
                                   4,
                                   {{0, 0, 5, 4}, {5, 0, 5, 4}, {10, 0, 5, 4}}},
                      GeometryCase{"strip_spaced_bordered",
                                   5,
                                   4,
                                   3,
                                   Layout(SheetLayout::Strip, 4, 2, 1, 1),
                                   21,
                                   6,
                                   {{1, 1, 5, 4}, {8, 1, 5, 4}, {15, 1, 5, 4}}},
                      GeometryCase{"vertical",
                                   5,
                                   4,
                                   3,
                                   Layout(SheetLayout::Vertical, 4, 0, 0, 1),
                                   5,
                                   12,
                                   {{0, 0, 5, 4}, {0, 4, 5, 4}, {0, 8, 5, 4}}},
                      GeometryCase{"vertical_scaled_spaced",
                                   5,
                                   4,
                                   2,
                                   Layout(SheetLayout::Vertical, 4, 3, 0, 2),
                                   10,
                                   19,
                                   {{0, 0, 10, 8}, {0, 11, 10, 8}}},
                      GeometryCase{"grid_full",
                                   5,
                                   4,
                                   4,
                                   Layout(SheetLayout::Grid, 2, 0, 0, 1),
                                   10,
                                   8,
                                   {{0, 0, 5, 4}, {5, 0, 5, 4}, {0, 4, 5, 4}, {5, 4, 5, 4}}},
                      GeometryCase{"grid_last_row_short",
                                   5,
                                   4,
                                   3,
                                   Layout(SheetLayout::Grid, 2, 1, 2, 3),
                                   35,
                                   29,
                                   {{2, 2, 15, 12}, {18, 2, 15, 12}, {2, 15, 15, 12}}},
                      GeometryCase{"grid_wider_than_frames",
                                   2,
                                   2,
                                   2,
                                   Layout(SheetLayout::Grid, 4, 0, 0, 1),
                                   8,
                                   2,
                                   {{0, 0, 2, 2}, {2, 0, 2, 2}}},
                      GeometryCase{"grid_one_column",
                                   3,
                                   2,
                                   2,
                                   Layout(SheetLayout::Grid, 1, 0, 0, 1),
                                   3,
                                   4,
                                   {{0, 0, 3, 2}, {0, 2, 3, 2}}},
                      GeometryCase{"single_frame_scale_8",
                                   64,
                                   64,
                                   1,
                                   Layout(SheetLayout::Strip, 4, 64, 64, 8),
                                   640,
                                   640,
                                   {{64, 64, 512, 512}}}),
    [](const auto& param) { return std::string(param.param.name); });

// Each entry has one value just past an end of its range: scale 1 to 8, spacing and border 0 to
// 64, grid columns 1 to 128. The upper ends of the first three are accepted together in
// single_frame_scale_8, where 64 * 8 + 2 * 64 = 640.
TEST(SheetGeometry, RejectsOptionsOutsideTheirRanges) {
  const std::vector<ExportOptions> bad = {
      Layout(SheetLayout::Strip, 4, 0, 0, 0),  Layout(SheetLayout::Strip, 4, 0, 0, 9),
      Layout(SheetLayout::Strip, 4, -1, 0, 1), Layout(SheetLayout::Strip, 4, 65, 0, 1),
      Layout(SheetLayout::Strip, 4, 0, -1, 1), Layout(SheetLayout::Strip, 4, 0, 65, 1),
      Layout(SheetLayout::Grid, 0, 0, 0, 1),   Layout(SheetLayout::Grid, 129, 0, 0, 1),
  };
  for (const ExportOptions& options : bad) {
    EXPECT_THROW(ComputeSheetGeometry(64, 64, 16, options), std::invalid_argument)
        << options.scale << " " << options.spacing << " " << options.border << " "
        << options.columns;
  }
  // No frames is an error, not an empty sheet.
  EXPECT_THROW(ComputeSheetGeometry(64, 64, 0, ExportOptions{}), std::invalid_argument);
  // 128 frames of 256 x 256 at scale 8 in one row: far beyond any useful sheet.
  EXPECT_THROW(ComputeSheetGeometry(256, 256, 128, Layout(SheetLayout::Strip, 4, 0, 0, 8)),
               std::invalid_argument);
}

// Takes the options by value, so it can wrap a Layout(...) call inside a table row and leave the
// caller's object untouched.
ExportOptions With(ExportOptions options, int32_t extrude, bool powerOfTwo) {
  // Counted in sheet pixels, not scaled: in vertical_extruded_power_of_two a 3 x 3 frame at scale
  // 2 is 6 wide, and extrusion by 1 makes the cell 6 + 2 = 8. The second frame therefore starts at
  // y = 8 + 1 = 9.
  options.extrude = extrude;
  options.powerOfTwo = powerOfTwo;
  return options;
}

// Extrusion widens every cell by twice its pixels and moves each frame in by
// it; powers of two pad the sheet on the right and bottom only.
INSTANTIATE_TEST_SUITE_P(
    PaddedLayouts, SheetGeometryTable,
    ::testing::Values(GeometryCase{"strip_extruded",
                                   5,
                                   4,
                                   2,
                                   With(Layout(SheetLayout::Strip, 4, 1, 2, 1), 2, false),
                                   4 + 2 * 9 + 1,
                                   4 + 8,
                                   {{4, 4, 5, 4}, {14, 4, 5, 4}}},
                      GeometryCase{"grid_power_of_two",
                                   5,
                                   4,
                                   3,
                                   With(Layout(SheetLayout::Grid, 2, 0, 0, 1), 0, true),
                                   16,
                                   8,
                                   {{0, 0, 5, 4}, {5, 0, 5, 4}, {0, 4, 5, 4}}},
                      GeometryCase{"vertical_extruded_power_of_two",
                                   3,
                                   3,
                                   2,
                                   With(Layout(SheetLayout::Vertical, 4, 0, 0, 2), 1, true),
                                   8,
                                   16,
                                   {{1, 1, 6, 6}, {1, 9, 6, 6}}},
                      GeometryCase{
                          "power_of_two_already",
                          64,
                          64,
                          4,
                          With(Layout(SheetLayout::Strip, 4, 0, 0, 1), 0, true),
                          256,
                          64,
                          {{0, 0, 64, 64}, {64, 0, 64, 64}, {128, 0, 64, 64}, {192, 0, 64, 64}}}),
    [](const auto& param) { return std::string(param.param.name); });

// The choice goes by the sheet's pixel sides, not by equal numbers of rows and columns. Five
// square frames could lie as 2 x 3 or 3 x 2 cells with the same longer side of 192; the wider
// sheet is expected. The same tie occurs for 128 frames, where 12 columns by 11 rows is expected
// over 11 by 12.
TEST(SheetGeometry, GridWithoutColumnsIsTheMostSquareSheet) {
  const struct {
    int32_t frameWidth, frameHeight, frames, scale;
    int32_t columns, width, height;
  } cases[] = {
      {64, 64, 1, 1, 1, 64, 64},     // one frame: no empty cells
      {64, 64, 16, 1, 4, 256, 256},  // the old default where it was square
      {64, 64, 5, 1, 3, 192, 128},   //
      {64, 64, 128, 4, 12, 3072, 2816}, {64, 16, 16, 1, 2, 128, 128},  // wide frames stack higher
      {8, 64, 9, 1, 9, 72, 64},                                        // tall frames lie in one row
  };
  for (const auto& c : cases) {
    ExportOptions options = Layout(SheetLayout::Grid, kMostSquareColumns, 0, 0, c.scale);
    const SheetGeometry geometry =
        ComputeSheetGeometry(c.frameWidth, c.frameHeight, c.frames, options);
    // The geometry must report the resolved column count, not hand back the kMostSquareColumns
    // marker from the options.
    EXPECT_EQ(geometry.columns, c.columns) << c.frames << " of " << c.frameWidth;
    EXPECT_EQ(geometry.width, c.width) << c.frames << " of " << c.frameWidth;
    EXPECT_EQ(geometry.height, c.height) << c.frames << " of " << c.frameWidth;
  }
}

// The error text is compared whole, because its advice is computed: 128 frames of 64 at scale 2
// fit 12 columns and 11 rows of 128 pixels, hence 1536 x 1408. A change to the column choice or to
// the default limit changes these messages.
TEST(SheetGeometry, RefusesSidesAboveTheLimitNamingItAndALayoutThatFits) {
  const struct {
    const char* name;
    int32_t frames;
    ExportOptions options;
    const char* message;
  } cases[] = {
      {"strip at scale 2, the default limit", 128, Layout(SheetLayout::Strip, 4, 0, 0, 2),
       "a sheet of 16384 x 128 pixels has a side above the limit of 4096 (--max-size; 8192 "
       "suits desktop WebGL, 16384 desktop GPUs); --layout grid --columns 12 gives 1536 x 1408"},
      {"strip at scale 4, the desktop limit", 128,
       [] {
         // Layout has no parameter for the limit, so a lambda called on the spot sets it within
         // the table row.
         ExportOptions o = Layout(SheetLayout::Strip, 4, 0, 0, 4);
         o.maxSize = 16384;
         return o;
       }(),
       "a sheet of 32768 x 256 pixels has a side above the limit of 16384 (--max-size; 8192 "
       "suits desktop WebGL, 16384 desktop GPUs); --layout grid --columns 12 gives 3072 x 2816"},
      {"limit 1024", 16,
       [] {
         ExportOptions o = Layout(SheetLayout::Vertical, 4, 0, 0, 2);
         o.maxSize = 1024;
         return o;
       }(),
       "a sheet of 128 x 2048 pixels has a side above the limit of 1024 (--max-size; "
       "8192 suits desktop WebGL, 16384 desktop GPUs); --layout grid --columns 4 gives 512 x 512"},
      {"nothing fits at this scale", 16,
       [] {
         ExportOptions o = Layout(SheetLayout::Strip, 4, 0, 0, 2);
         // At scale 2 the 4 x 4 grid would be 512 pixels a side, still above 300, so the advice
         // must also lower the scale: at scale 1 it is 256.
         o.maxSize = 300;
         return o;
       }(),
       "a sheet of 2048 x 128 pixels has a side above the limit of 300 (--max-size; 8192 "
       "suits desktop WebGL, 16384 desktop GPUs); --layout grid --columns 4 --scale 1 gives "
       "256 x 256"},
      {"nothing fits at all", 16,
       [] {
         ExportOptions o = Layout(SheetLayout::Strip, 4, 0, 0, 1);
         // Even at scale 1 the squarest grid of 16 frames is 256 a side, so no layout can be
         // offered and the message asks for fewer or smaller frames.
         o.maxSize = 100;
         return o;
       }(),
       "a sheet of 1024 x 64 pixels has a side above the limit of 100 (--max-size; 8192 suits "
       "desktop WebGL, 16384 desktop GPUs); fewer or smaller frames are needed"},
  };
  for (const auto& c : cases) {
    // Caught by hand because EXPECT_THROW would not give access to the message. ADD_FAILURE does
    // not stop the loop, so the remaining cases still run.
    try {
      ComputeSheetGeometry(64, 64, c.frames, c.options);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ExportOptionError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
  // Exactly at the limit is allowed: 64 frames of 64 by default.
  EXPECT_EQ(ComputeSheetGeometry(64, 64, 64, Layout(SheetLayout::Strip, 4, 0, 0, 1)).width, 4096);
  ExportOptions desktop = Layout(SheetLayout::Strip, 4, 0, 0, 2);
  desktop.maxSize = 16384;
  // The same sheet as the first refused case above, 128 * 64 * 2 = 16384 wide, passes once the
  // limit is raised to exactly that.
  EXPECT_EQ(ComputeSheetGeometry(64, 64, 128, desktop).width, 16384);
}

// The warning is returned as text, not thrown, and one long side is enough to bring it on, whether
// height (4097) or width (8192).
TEST(SheetGeometry, WarnsAboveWhatManyGpusAccept) {
  EXPECT_EQ(SheetSizeWarning(4096, 4096), "");
  EXPECT_EQ(SheetSizeWarning(64, 4097),
            "a sheet of 64 x 4097 pixels has a side above 4096, more than many mobile GPUs and "
            "WebGL implementations accept");
  EXPECT_NE(SheetSizeWarning(8192, 64), "");
}

TEST(ExportNames, RoundTripAndInferFromExtension) {
  for (ExportFormat format :
       {ExportFormat::Bmp, ExportFormat::Png, ExportFormat::PngFrames, ExportFormat::Gif}) {
    // Holds only while names are unique: if two formats shared one, the lookup could not return
    // both.
    EXPECT_EQ(FormatFromName(InfoOf(format).name), format);
  }
  for (SheetLayout layout : {SheetLayout::Strip, SheetLayout::Vertical, SheetLayout::Grid}) {
    EXPECT_EQ(LayoutFromName(InfoOf(layout).name), layout);
  }
  // Names must match in case, unlike the file extensions below, where b.BMP counts as bmp.
  EXPECT_EQ(FormatFromName("PNG"), std::nullopt);
  EXPECT_EQ(LayoutFromName("horizontal"), std::nullopt);

  // An unknown extension or none falls back to Png. The path "gif" has no dot, so it is a bare
  // file name and not an extension.
  const std::vector<std::pair<const char*, ExportFormat>> paths = {
      {"a/b.bmp", ExportFormat::Bmp}, {"b.BMP", ExportFormat::Bmp}, {"b.gif", ExportFormat::Gif},
      {"b.Gif", ExportFormat::Gif},   {"b.png", ExportFormat::Png}, {"b", ExportFormat::Png},
      {"b.jpg", ExportFormat::Png},   {"gif", ExportFormat::Png},
  };
  for (const auto& [path, format] : paths) EXPECT_EQ(FormatFromPath(path), format) << path;
}

// GIF stores delays in whole hundredths of a second; exact tells whether 100 / fps comes out
// whole.
struct DelayCase {
  int32_t fps;
  int32_t centiseconds;
  bool exact;
};

// The ties are 8 fps (12.5 becomes 12) and 40 fps (2.5 becomes 2); rounding half up would give 13
// and 3.
TEST(GifDelay, RoundsToTheNearestHundredthHalfToEven) {
  const std::vector<DelayCase> cases = {
      {1, 100, true}, {8, 12, false}, {10, 10, true}, {15, 7, false}, {20, 5, true},
      {25, 4, true},  {30, 3, false}, {40, 2, false}, {50, 2, true},  {60, 2, false},
  };
  for (const DelayCase& c : cases) {
    EXPECT_EQ(GifDelayCentiseconds(c.fps), c.centiseconds) << c.fps;
    // Exactness has to be asked separately, since the delay alone does not show it: 50 and 60 fps
    // both give 2, but 100 / 60 is about 1.67.
    EXPECT_EQ(GifDelayIsExact(c.fps), c.exact) << c.fps;
  }
}

}  // namespace
}  // namespace torvelin
