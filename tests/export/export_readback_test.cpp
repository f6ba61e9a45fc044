#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/byte_sink.h"
#include "export/anchor.h"
#include "export/cycle_render.h"
#include "export/export_formats.h"
#include "export/exporter.h"
#include "export/sheet.h"
#include "export/trim.h"
#include "formats/bmp.h"
#include "formats/godot_sprite_frames.h"
#include "io/atomic_write.h"
#include "tests/support/small_settings.h"
#include "tests/support/temp_folder.h"
#include "version.h"

namespace torvelin {
namespace {

using Json = nlohmann::json;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteText;

// Size and frame count come from the helper's own defaults. The tests below have them written in
// as 12 x 10 cells and 4 frames, so a change to those defaults breaks their numbers.
EffectSettings Small() {
  return testing::SmallSettings({.sparks = 30, .smallRing = true});
}

const CycleFrames& Rendered(const PaletteSelection& selection) {
  const Palette palette = MakePalette(selection);
  // Keyed by the colours, so a palette of one's own is cached like a built-in one.
  const std::string key(reinterpret_cast<const char*>(palette.data()), sizeof palette);
  // The cache lives as long as the test program. Adding to a std::map does not move its entries,
  // so a reference handed out earlier stays valid when another palette is rendered later.
  static std::map<std::string, CycleFrames> cache;
  // The lookup comes first because emplace would evaluate its arguments, and so render the whole
  // cycle, even when the key is already there.
  auto found = cache.find(key);
  if (found == cache.end()) {
    found = cache.emplace(key, RenderCycleFrames(Small(), palette, 2)).first;
  }
  return found->second;
}

// A palette of one's own, not black at heat 0, with one colour at many heats
// (85..170), as an imported four-colour file with a repeated colour gives.
PaletteSelection ImportedWithRepeats() {
  // With these repeats a GIF index need not equal the heat: a pixel of heat 120 must come back as
  // the first entry of its colour, not as 120.
  return CustomPalette{
      {{0, 30, 0, 60}, {85, 255, 128, 0}, {170, 255, 128, 0}, {255, 255, 255, 255}}, "repeats"};
}

// Frames of a single colour each, for tests about names and files.
CycleFrames Plain(int32_t count, int32_t width = 1, int32_t height = 1) {
  // Palette and frame rate keep the defaults of CycleFrames. The metadata tests count on that rate
  // being 15 frames a second, which gives a duration of 67 ms.
  CycleFrames cycle;
  for (int32_t k = 0; k < count; ++k) cycle.fields.emplace_back(width, height);
  return cycle;
}

ExportOptions Options(ExportFormat format) {
  ExportOptions options;
  options.format = format;
  return options;
}

// Text that is not valid JSON makes parse throw, which fails the calling test at once instead of
// letting it compare an empty document.
Json ReadJson(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return Json::parse(bytes.begin(), bytes.end());
}

// The colour of frame k at (x, y).
Bgr PixelOf(const CycleFrames& cycle, size_t k, int32_t x, int32_t y) {
  return cycle.palette[cycle.fields.at(k).At(x, y)];
}

// The paths of the files an export wrote, in order.
std::vector<std::filesystem::path> Paths(const std::vector<ExportedFile>& files) {
  std::vector<std::filesystem::path> paths;
  for (const ExportedFile& file : files) paths.push_back(file.path);
  return paths;
}

// The same frames played at another rate.
CycleFrames AtRate(CycleFrames cycle, int32_t fps) {
  // The cycle is taken by value, so giving it another rate leaves the cached cycle from Rendered
  // as it was for the tests that follow.
  cycle.framesPerSecond = fps;
  return cycle;
}

// Pixels lie row by row from the top, four bytes each, whatever colour type the file has. At makes
// no range check, so x and y must lie within width and height.
struct PngPicture {
  int32_t width = 0;
  int32_t height = 0;
  int colourType = -1;  // as in the file's header
  std::vector<uint8_t> rgba;
  Rgba At(int32_t x, int32_t y) const {
    // The cast comes before the multiplication, so the offset is worked out in size_t. In a
    // picture 12 wide, pixel (2, 1) starts at byte (12 + 2) * 4 = 56.
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

// Uses libpng's simplified interface, which converts whatever the file holds to RGBA. A file that
// cannot be opened adds a failure and yields an empty picture of size 0 instead of throwing, so
// the caller carries on and its size checks fail too.
PngPicture ReadPng(const std::filesystem::path& path) {
  PngPicture picture;
  // libpng requires the structure to be zeroed and its version set before reading begins;
  // otherwise it rejects the call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  // The format must be set between the two read calls: the first fills in the file's own format,
  // and overwriting it asks for the conversion. PNG_IMAGE_SIZE below depends on it as well.
  image.format = PNG_FORMAT_RGBA;  // an opaque file reads with alpha 255
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, which is what At counts on. No background
  // colour is needed, because the alpha channel is kept.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
  }
  // Colour type, the byte after the IHDR's width, height and bit depth.
  const std::vector<uint8_t> bytes = ReadBytes(path);
  // The conversion hides the file's own colour type, so it is taken from the raw bytes: 8 of
  // signature, 4 of length, 4 of chunk type, 4 of width, 4 of height and 1 of bit depth put it at
  // offset 25. It stays -1 for a shorter file.
  if (bytes.size() > 25) picture.colourType = bytes[25];
  return picture;
}

// Values of the colour type byte in a PNG header: true colour without and with an alpha channel.
constexpr int kPngRgb = 2;
constexpr int kPngRgba = 6;

// The transparent case goes through the exporter's own TransparentPixel, so the tests prove where
// that rule is applied, not the rule itself. The opaque case is spelled out by member, because Bgr
// and Rgba hold their channels in opposite order.
Rgba Expected(Bgr colour, bool transparent) {
  if (transparent) return TransparentPixel(colour);
  return {colour.red, colour.green, colour.blue, 255};
}

struct SheetCase {
  const char* name;
  SheetLayout layout;
  // The column count is used for a grid only; the 4 given for strips below has no effect.
  int32_t columns, spacing, border, scale;
  bool transparent;
  PaletteKind palette;
};

std::ostream& operator<<(std::ostream& out, const SheetCase& c) {
  return out << c.name;
}

class PngSheet : public ::testing::TestWithParam<SheetCase> {};

// The metadata's rectangles are checked against the picture: inside each one
// the frame appears scaled by whole pixels, everywhere else the background.
TEST_P(PngSheet, ReadsBackAsTheFramesAtTheirRectangles) {
  const SheetCase& c = GetParam();
  const CycleFrames& cycle = Rendered(c.palette);
  ExportOptions options = Options(ExportFormat::Png);
  options.layout = c.layout;
  // A column count is refused for any layout but a grid, so setting it for a strip would make the
  // export throw.
  if (c.layout == SheetLayout::Grid) options.columns = c.columns;
  options.spacing = c.spacing;
  options.border = c.border;
  options.scale = c.scale;
  options.transparent = c.transparent;
  options.json = true;
  TempFolder folder;
  const auto written = ExportCycle(cycle, options, folder / "s.png");
  EXPECT_EQ(Paths(written),
            (std::vector<std::filesystem::path>{folder / "s.png", folder / "s.json"}));
  EXPECT_EQ(written[0].role, FileRole::Sheet);
  EXPECT_EQ(written[1].role, FileRole::Metadata);

  const PngPicture png = ReadPng(folder / "s.png");
  EXPECT_EQ(png.colourType, c.transparent ? kPngRgba : kPngRgb);
  const Json json = ReadJson(folder / "s.json");
  EXPECT_EQ(json["meta"]["size"], (Json{{"w", png.width}, {"h", png.height}}));
  EXPECT_EQ(json["meta"]["format"], c.transparent ? "RGBA8888" : "RGB888");
  const Json& frames = json["frames"];
  ASSERT_EQ(frames.size(), cycle.Count());

  // The geometry is computed from the frame size and count, apart from the JSON. Picture, metadata
  // and geometry must then all agree, so an error shared by only two of them still shows.
  const SheetGeometry geometry = ComputeSheetGeometry(12, 10, 4, options);
  EXPECT_EQ(png.width, geometry.width);
  EXPECT_EQ(png.height, geometry.height);
  // Holds for every pixel of the sheet the frame that covers it, or -1 for none. It catches
  // overlapping rectangles in the first pass and tells the second which pixels must be background.
  std::vector<int> owner(static_cast<size_t>(png.width) * png.height, -1);
  for (size_t k = 0; k < frames.size(); ++k) {
    const Json& rect = frames[k]["frame"];
    const PixelRect r{rect["x"], rect["y"], rect["w"], rect["h"]};
    EXPECT_EQ(r, geometry.frames[k]);
    ASSERT_EQ(r.w, 12 * c.scale);
    ASSERT_EQ(r.h, 10 * c.scale);
    for (int32_t y = 0; y < r.h; ++y) {
      for (int32_t x = 0; x < r.w; ++x) {
        int& cell = owner[static_cast<size_t>(r.y + y) * png.width + r.x + x];
        EXPECT_EQ(cell, -1) << "rectangles overlap";
        cell = static_cast<int>(k);
        // Whole-number division maps a scaled pixel to its cell: at scale 3, picture columns 0 to
        // 2 show cell 0 and columns 3 to 5 show cell 1.
        const Bgr source = PixelOf(cycle, k, x / c.scale, y / c.scale);
        ASSERT_EQ(png.At(r.x + x, r.y + y), Expected(source, c.transparent))
            << "frame " << k << " at " << x << ", " << y;
      }
    }
  }
  const Rgba background = c.transparent ? Rgba{0, 0, 0, 0} : Rgba{0, 0, 0, 255};
  for (int32_t y = 0; y < png.height; ++y) {
    for (int32_t x = 0; x < png.width; ++x) {
      // What is left over is the border, the spacing and the unused grid cells. Four frames in
      // three columns take two rows of three, so two cells stay empty and must hold background.
      if (owner[static_cast<size_t>(y) * png.width + x] < 0) {
        ASSERT_EQ(png.At(x, y), background) << x << ", " << y;
      }
    }
  }
}

// The case names become part of the test names, for which GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, PngSheet,
    ::testing::Values(SheetCase{"strip", SheetLayout::Strip, 4, 0, 0, 1, false, PaletteKind::Fire},
                      SheetCase{"strip_transparent", SheetLayout::Strip, 4, 0, 0, 1, true,
                                PaletteKind::Fire},
                      SheetCase{"vertical_scaled_spaced", SheetLayout::Vertical, 4, 3, 0, 3, false,
                                PaletteKind::Electra},
                      SheetCase{"grid_with_empty_cells_transparent", SheetLayout::Grid, 3, 2, 5, 2,
                                true, PaletteKind::Portal},
                      SheetCase{"grid_with_empty_cells_opaque", SheetLayout::Grid, 3, 1, 1, 1,
                                false, PaletteKind::GrayScale}),
    [](const auto& param) { return std::string(param.param.name); });

// While a picture is encoded, the share done only rises and reaches the
// whole, whichever order the format takes the rows in (a BMP's is bottom-up).
TEST(Progress, EncodingOnlyRisesToTheWhole) {
  const CycleFrames& cycle = Rendered(PaletteKind::Fire);
  for (const auto& [format, name, optimize] : {std::tuple{ExportFormat::Bmp, "s.bmp", false},
                                               {ExportFormat::Png, "s.png", false},
                                               {ExportFormat::PngFrames, "f.png", false},
                                               {ExportFormat::Gif, "l.gif", false},
                                               {ExportFormat::Png, "s.png", true},
                                               {ExportFormat::PngFrames, "f.png", true},
                                               {ExportFormat::Gif, "l.gif", true}}) {
    SCOPED_TRACE(std::string(name) + (optimize ? " --optimize" : ""));
    ExportOptions options = Options(format);
    options.optimize = optimize;
    std::vector<std::pair<int64_t, int64_t>> steps;
    const ProgressReport report = [&steps](std::string_view what, int64_t done, int64_t total) {
      if (what == "encoding") steps.emplace_back(done, total);
      return true;
    };
    const ExportPlan plan = PlanExport(cycle, options, name, report);
    for (const FileContent& content : plan.contents) CollectBytes(content.produce);
    ASSERT_FALSE(steps.empty());
    for (size_t k = 1; k < steps.size(); ++k) {
      EXPECT_LE(steps[k - 1].first, steps[k].first) << "step " << k;
      EXPECT_EQ(steps[k].second, steps.front().second);
    }
    EXPECT_EQ(steps.back().first, steps.back().second);
  }
}

TEST(BmpSheet, DefaultsGiveTheStripOfTheSaveButton) {
  const Palette palette = MakePalette(PaletteKind::Fire);
  TempFolder folder;
  ExportCycle(RenderCycleFrames(Small(), palette, 3), Options(ExportFormat::Bmp), folder / "s.bmp");
  // Both calls take cycle 3, so the files must match byte for byte, headers and row padding
  // included.
  EXPECT_EQ(ReadBytes(folder / "s.bmp"), EncodeBmp(RenderCycleStrip(Small(), palette, 3)));
}

TEST(BmpSheet, UsesTheLayoutToo) {
  const CycleFrames& cycle = Rendered(PaletteKind::Fire);
  ExportOptions options = Options(ExportFormat::Bmp);
  options.layout = SheetLayout::Grid;
  options.columns = 2;
  options.border = 1;
  TempFolder folder;
  ExportCycle(cycle, options, folder / "s.bmp");
  const std::vector<uint8_t> bytes = ReadBytes(folder / "s.bmp");
  // A BMP's pixels follow 14 bytes of file header and 40 of picture header. Width and height stand
  // at bytes 18 and 22, lowest byte first; two bytes of each are enough for 26 and 22.
  ASSERT_GE(bytes.size(), 54u);
  // Two columns and two rows of 12 x 10 with a one-pixel border.
  EXPECT_EQ(bytes[18] | bytes[19] << 8, 26);
  EXPECT_EQ(bytes[22] | bytes[23] << 8, 22);
  // Bottom-up rows of 26 * 3 = 78 bytes padded to 80: the lowest row is border.
  EXPECT_TRUE(
      std::all_of(bytes.begin() + 54, bytes.begin() + 54 + 78, [](uint8_t b) { return b == 0; }));
  // Frame 3 (bottom right) starts at x = 13, y = 11: file row 22 - 1 - 11 = 10.
  const Bgr corner = PixelOf(cycle, 3, 0, 0);
  // Ten rows of 80 bytes and 13 pixels of 3 bytes lie between the headers and the pixel: 54 + 800
  // + 39 = 893. The three bytes there are blue, green and red, the order of Bgr.
  const size_t at = 54 + 10 * 80 + 13 * 3;
  EXPECT_EQ((Bgr{bytes[at], bytes[at + 1], bytes[at + 2]}), corner);
}

struct GifCase {
  const char* name;
  PaletteSelection palette;
  int32_t scale;
  bool transparent;
  int32_t fps;
  int delay;  // hundredths of a second, worked out by hand
};

std::ostream& operator<<(std::ostream& out, const GifCase& c) {
  return out << c.name;
}

class Gif : public ::testing::TestWithParam<GifCase> {};

// Lets unique_ptr close the file when a failed ASSERT leaves the test early. The close error is
// dropped, since the content has been checked by then. A null handle never gets here: unique_ptr
// skips its deleter for it.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

TEST_P(Gif, ReadsBackAsTheLoopingFrames) {
  const GifCase& c = GetParam();
  const CycleFrames cycle = AtRate(Rendered(c.palette), c.fps);
  const Palette palette = MakePalette(c.palette);
  ExportOptions options = Options(ExportFormat::Gif);
  options.scale = c.scale;
  options.transparent = c.transparent;
  TempFolder folder;
  const auto path = folder / "a.gif";
  const std::vector<ExportedFile> written = ExportCycle(cycle, options, path);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].path, path);
  EXPECT_EQ(written[0].role, FileRole::Animation);
  EXPECT_EQ(written[0].width, 12 * c.scale);
  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 6u);
  // The version matters: looping, delays and transparency are extension blocks that GIF89a
  // defines, and GIF87a has none of them.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");

  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.string().c_str(), &error));
  ASSERT_TRUE(gif) << GifErrorString(error);
  // Reads the whole file into SavedImages, so the checks below work on memory and can visit blocks
  // and frames in any order.
  ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK) << GifErrorString(gif->Error);
  const int width = 12 * c.scale;
  const int height = 10 * c.scale;
  EXPECT_EQ(gif->SWidth, width);
  EXPECT_EQ(gif->SHeight, height);
  ASSERT_NE(gif->SColorMap, nullptr);
  ASSERT_EQ(gif->SColorMap->ColorCount, 256);
  for (int i = 0; i < 256; ++i) {
    const GifColorType colour = gif->SColorMap->Colors[i];
    const Bgr entry = palette[static_cast<size_t>(i)];
    // The colour table must be the palette entry by entry, not merely hold the same colours,
    // because the pixel check further down looks up indexes in the palette.
    ASSERT_EQ((Bgr{colour.Blue, colour.Green, colour.Red}), entry) << "entry " << i;
  }

  // NETSCAPE2.0 with loop count 0, before the first frame.
  ASSERT_GE(gif->ImageCount, 1);
  // giflib keeps the extension blocks it meets before a picture with that picture, so a loop block
  // written ahead of the first frame turns up here.
  const SavedImage& first = gif->SavedImages[0];
  bool loops = false;
  // The loop stops one short of the end because the name block and the data block after it are
  // looked at as a pair.
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = first.ExtensionBlocks[i];
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::string(block.Bytes, block.Bytes + 11) == "NETSCAPE2.0") {
      // The data block is a 1 followed by the repeat count in two bytes, lowest first. A count of
      // 0 means repeat without end.
      loops = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
  }
  EXPECT_TRUE(loops);

  ASSERT_EQ(gif->ImageCount, static_cast<int>(cycle.Count()));
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    // Each frame must fill the whole screen from the top left corner, so that no frame relies on
    // pixels left over from the one before.
    EXPECT_EQ(image.ImageDesc.Left, 0);
    EXPECT_EQ(image.ImageDesc.Top, 0);
    ASSERT_EQ(image.ImageDesc.Width, width);
    ASSERT_EQ(image.ImageDesc.Height, height);
    // No table of its own means the frame uses the file's shared one, so an index has the same
    // colour in every frame.
    EXPECT_EQ(image.ImageDesc.ColorMap, nullptr) << "frame " << k << " has its own colours";
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), k, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, c.delay);
    // With a transparent background the old frame has to be cleared before the next is drawn;
    // otherwise its flames would show through the hidden pixels. Opaque frames cover everything
    // and can simply be drawn over.
    EXPECT_EQ(control.DisposalMode, c.transparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT);
    EXPECT_EQ(control.TransparentColor, c.transparent ? 0 : NO_TRANSPARENT_COLOR);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int index = image.RasterBits[static_cast<size_t>(y) * width + x];
        const Bgr source = PixelOf(cycle, static_cast<size_t>(k), x / c.scale, y / c.scale);
        // The expected index is the first palette entry with the pixel's colour, which is lower
        // than the heat when the palette repeats a colour.
        const auto firstOfColour =
            std::find(palette.begin(), palette.end(), source) - palette.begin();
        ASSERT_EQ(index, firstOfColour) << "frame " << k << " at " << x << ", " << y;
      }
    }
  }
}

// The delays are 100 / rate, rounded to whole hundredths: 15 frames a second give 6.67, so 7, and
// 60 give 1.67, so 2. Rates 20 and 1 divide evenly into 5 and 100.
INSTANTIATE_TEST_SUITE_P(
    Options, Gif,
    ::testing::Values(GifCase{"defaults", PaletteKind::Fire, 1, false, 15, 7},
                      GifCase{"scaled_transparent", PaletteKind::Fire, 3, true, 20, 5},
                      GifCase{"portal_60fps", PaletteKind::Portal, 2, false, 60, 2},
                      GifCase{"grayscale_1fps_transparent", PaletteKind::GrayScale, 1, true, 1,
                              100},
                      // The colour table is the imported palette itself, repeats and all;
                      // each pixel takes the first entry of its colour.
                      GifCase{"imported_with_repeats", ImportedWithRepeats(), 2, false, 15, 7},
                      GifCase{"imported_transparent", ImportedWithRepeats(), 1, true, 15, 7}),
    [](const auto& param) { return std::string(param.param.name); });

// A transparent GIF hides exactly the pixels that have palette entry 0's colour.
TEST(Gif, TransparentIndexIsEntryZerosColour) {
  Palette palette = MakePalette(PaletteKind::Fire);
  palette[0] = {10, 20, 30};
  palette[5] = {10, 20, 30};  // the same colour again: still index 0
  CycleFrames cycle;
  cycle.palette = palette;
  // The reference points into the vector of fields. It stays valid because no further frame is
  // added.
  HeatField& frame = cycle.fields.emplace_back(3, 1);
  frame.At(0, 0) = 5;
  frame.At(1, 0) = 0;
  frame.At(2, 0) = 200;
  ExportOptions options = Options(ExportFormat::Gif);
  options.transparent = true;
  TempFolder folder;
  ExportCycle(cycle, options, folder / "t.gif");
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(
      DGifOpenFileName((folder / "t.gif").string().c_str(), &error));
  ASSERT_TRUE(gif);
  ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK);
  // The picture is one row of three pixels. Heats 5 and 0 share a colour and both become index 0,
  // the hidden one. Heat 200 keeps its index, which holds as long as no earlier entry of the
  // palette has its colour.
  const GifByteType* bits = gif->SavedImages[0].RasterBits;
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[1], 0);
  EXPECT_EQ(bits[2], 200);
}

TEST(PngFrames, EachFileIsOneScaledFrameListedInTheMetadata) {
  const CycleFrames& cycle = Rendered(PaletteKind::Electra);
  ExportOptions options = Options(ExportFormat::PngFrames);
  options.scale = 2;
  options.transparent = true;
  options.json = true;
  TempFolder folder;
  const auto written = ExportCycle(cycle, options, folder / "f.png");
  const std::vector<std::filesystem::path> expected = {folder / "f_0.png", folder / "f_1.png",
                                                       folder / "f_2.png", folder / "f_3.png",
                                                       folder / "f.json"};
  EXPECT_EQ(Paths(written), expected);
  EXPECT_EQ(folder.Entries().size(), expected.size());
  EXPECT_EQ(written.front().role, FileRole::Frame);
  EXPECT_EQ(written.back().role, FileRole::Metadata);

  // One texture per file, each frame named by its index as in a sheet.
  const Json json = ReadJson(folder / "f.json");
  EXPECT_FALSE(json.contains("frames"));
  ASSERT_EQ(json["textures"].size(), 4u);
  // The animation is named after the export.
  EXPECT_EQ(json["animations"], (Json{{"f", {"0", "1", "2", "3"}}}));
  for (size_t k = 0; k < 4; ++k) {
    const Json& texture = json["textures"][k];
    EXPECT_EQ(texture["image"], "f_" + std::to_string(k) + ".png");
    EXPECT_EQ(texture["size"], (Json{{"w", 24}, {"h", 20}}));
    // The same type as a sheet's meta.scale, which PixiJS reads.
    EXPECT_EQ(texture["scale"], "1");
    ASSERT_EQ(texture["frames"].size(), 1u);
    EXPECT_EQ(texture["frames"][0]["filename"], std::to_string(k));
    EXPECT_EQ(texture["frames"][0]["frame"], (Json{{"x", 0}, {"y", 0}, {"w", 24}, {"h", 20}}));
    const PngPicture png = ReadPng(written[k].path);
    EXPECT_EQ(png.colourType, kPngRgba);
    ASSERT_EQ(png.width, 24);
    ASSERT_EQ(png.height, 20);
    for (int32_t y = 0; y < 20; ++y) {
      for (int32_t x = 0; x < 24; ++x) {
        ASSERT_EQ(png.At(x, y), TransparentPixel(PixelOf(cycle, k, x / 2, y / 2)))
            << "frame " << k << " at " << x << ", " << y;
      }
    }
  }
}

TEST(PngFrames, NumbersHaveTheDigitsOfTheLargestIndex) {
  // The digits follow the last index, not the count. Ten frames end at index 9 and need one digit;
  // the eleventh has index 10 and brings a second digit to every name.
  const struct {
    int32_t frames;
    const char* first;
    const char* last;
  } cases[] = {
      {1, "f_0.png", "f_0.png"},
      {10, "f_0.png", "f_9.png"},
      {11, "f_00.png", "f_10.png"},
      {101, "f_000.png", "f_100.png"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const auto written =
        ExportCycle(Plain(c.frames), Options(ExportFormat::PngFrames), folder / "f.png");
    ASSERT_EQ(written.size(), static_cast<size_t>(c.frames));
    EXPECT_EQ(written.front().path, folder / c.first);
    EXPECT_EQ(written.back().path, folder / c.last);
    EXPECT_EQ(folder.Entries().size(), static_cast<size_t>(c.frames));
  }
}

TEST(Metadata, ListsEveryFrameInTheJsonArrayLayout) {
  ExportOptions options = Options(ExportFormat::Png);
  options.scale = 2;
  options.spacing = 1;
  options.json = true;
  TempFolder folder;
  ExportCycle(Plain(3, 4, 3), options, folder / "s.png");
  const Json json = ReadJson(folder / "s.json");
  // Frames of 4 x 3 at scale 2 measure 8 x 6. The spacing is not scaled, so frame 1 starts at 8 +
  // 1 = 9 and the sheet is 3 * 8 + 2 * 1 = 26 wide.
  const Json second = {{"filename", "1"},
                       {"frame", {{"x", 9}, {"y", 0}, {"w", 8}, {"h", 6}}},
                       {"rotated", false},
                       {"trimmed", false},
                       {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", 8}, {"h", 6}}},
                       {"sourceSize", {{"w", 8}, {"h", 6}}},
                       {"duration", 67}};
  // The whole object is compared, so a key added to or missing from the metadata fails here just
  // as a wrong value does.
  EXPECT_EQ(json["frames"][1], second);
  const Json meta = {
      {"app", "Torvelin"},
      {"version", kVersion},
      {"image", "s.png"},
      {"format", "RGB888"},
      {"size", {{"w", 26}, {"h", 6}}},
      // Rectangles are in the sheet's own pixels: a loader must not divide.
      {"scale", "1"},
      {"frameRate", 15},
      {"loop", true},
      {"frameTags",
       Json::array({{{"name", "s"}, {"from", 0}, {"to", 2}, {"direction", "forward"}}})}};
  EXPECT_EQ(json["meta"], meta);
  EXPECT_EQ(json["animations"], (Json{{"s", {"0", "1", "2"}}}));
}

// An anchor goes into every frame's entry, sheet or frame files, trimmed or
// not, in fractions of the whole frame; without one no entry names one.
TEST(Metadata, AnAnchorIsInEveryFrameAndOnlyWhenAsked) {
  const struct {
    ExportFormat format;
    bool trim;
    const char* anchor;
  } cases[] = {{ExportFormat::Png, false, "0.5,1"},
               {ExportFormat::Png, true, "0.25,0.75"},
               {ExportFormat::PngFrames, true, "0,1"},
               {ExportFormat::Png, true, ""},
               {ExportFormat::PngFrames, false, ""}};
  for (const auto& c : cases) {
    ExportOptions options = Options(c.format);
    options.json = true;
    options.trim = c.trim;
    options.anchor = c.anchor;
    TempFolder folder;
    ExportCycle(Plain(3, 8, 6), options, folder / "s.png");
    const Json json = ReadJson(folder / "s.json");
    std::vector<Json> entries;
    if (json.contains("frames")) {
      for (const Json& entry : json["frames"]) entries.push_back(entry);
    }
    if (json.contains("textures")) {
      for (const Json& texture : json["textures"]) entries.push_back(texture["frames"][0]);
    }
    ASSERT_EQ(entries.size(), 3u) << c.anchor;
    const std::optional<SpriteAnchor> anchor = ParseAnchor(c.anchor);
    for (const Json& entry : entries) {
      if (!anchor) {
        EXPECT_FALSE(entry.contains("anchor")) << entry;
        continue;
      }
      EXPECT_EQ(entry["anchor"], (Json{{"x", anchor->x}, {"y", anchor->y}})) << c.anchor;
    }
  }
}

// --split: a cycle too large for one sheet lands on sheets within the limit,
// each as full as it allows, every frame once with its pixels, listed as
// textures; a cycle that fits stays one sheet, as without --split.
TEST(Split, ASheetOverTheLimitBecomesSeveralWithin) {
  const CycleFrames& cycle = Rendered(PaletteKind::Fire);  // 12 x 10 frames
  const struct {
    int32_t maxSize;
    SheetLayout layout;
    std::vector<int32_t> perSheet;  // frames on each sheet; one entry: no split
  } cases[] = {{16, SheetLayout::Strip, {1, 1, 1, 1}}, {24, SheetLayout::Strip, {2, 2}},
               {36, SheetLayout::Strip, {3, 1}},       {24, SheetLayout::Grid, {4}},
               {20, SheetLayout::Grid, {2, 2}},        {4096, SheetLayout::Strip, {4}}};
  for (const auto& c : cases) {
    ExportOptions options = Options(ExportFormat::Png);
    options.layout = c.layout;
    options.maxSize = c.maxSize;
    options.split = true;
    options.json = true;
    TempFolder folder;
    const auto written = ExportCycle(cycle, options, folder / "s.png");
    const Json json = ReadJson(folder / "s.json");
    const std::string label = std::to_string(c.maxSize) + " " + std::string(InfoOf(c.layout).name);
    if (c.perSheet.size() == 1) {
      EXPECT_TRUE(json.contains("frames")) << label;
      EXPECT_EQ(written.front().path, folder / "s.png") << label;
      continue;
    }
    ASSERT_EQ(json["textures"].size(), c.perSheet.size()) << label;
    size_t k = 0;
    for (size_t s = 0; s < c.perSheet.size(); ++s) {
      const Json& texture = json["textures"][s];
      EXPECT_EQ(texture["image"], "s_" + std::to_string(s) + ".png") << label;
      ASSERT_EQ(texture["frames"].size(), static_cast<size_t>(c.perSheet[s])) << label;
      const PngPicture png = ReadPng(folder / texture["image"].get<std::string>());
      EXPECT_LE(std::max(png.width, png.height), c.maxSize) << label;
      EXPECT_EQ(texture["size"], (Json{{"w", png.width}, {"h", png.height}})) << label;
      for (const Json& frame : texture["frames"]) {
        EXPECT_EQ(frame["filename"], std::to_string(k)) << label;
        const Json& rect = frame["frame"];
        for (int32_t y = 0; y < 10; ++y) {
          for (int32_t x = 0; x < 12; ++x) {
            ASSERT_EQ(png.At(rect["x"].get<int32_t>() + x, rect["y"].get<int32_t>() + y),
                      Expected(PixelOf(cycle, k, x, y), false))
                << label << " frame " << k;
          }
        }
        ++k;
      }
    }
    EXPECT_EQ(k, cycle.Count()) << label;
    EXPECT_EQ(json["animations"]["s"].size(), cycle.Count()) << label;
    // The first sheet as a one-sheet file, the others as packs linked to it.
    EXPECT_EQ(json["frames"], json["textures"][0]["frames"]) << label;
    EXPECT_EQ(json["meta"]["image"], "s_0.png") << label;
    Json related = Json::array();
    for (size_t s = 1; s < c.perSheet.size(); ++s) {
      const std::string name = "s_" + std::to_string(s) + ".json";
      related.push_back(name);
      const Json pack = ReadJson(folder / name);
      EXPECT_EQ(pack["meta"]["image"], "s_" + std::to_string(s) + ".png") << label;
      EXPECT_FALSE(pack.contains("animations")) << label;
      ASSERT_TRUE(pack["frames"].is_object()) << label;
      for (const Json& frame : json["textures"][s]["frames"]) {
        EXPECT_EQ(pack["frames"][frame["filename"].get<std::string>()]["frame"], frame["frame"])
            << label;
      }
    }
    EXPECT_EQ(json["meta"]["related_multi_packs"], related) << label;
    EXPECT_EQ(written.size(), 2 * c.perSheet.size()) << label;
  }
}

TEST(Metadata, DurationIsTheFrameRateRoundedToMilliseconds) {
  // At 15 frames a second 1000 / 15 = 66.7 becomes 67. At 16 the exact value is 62.5 and 62 is
  // expected, so a change to rounding halves up would fail on that case.
  const struct {
    int32_t fps;
    int milliseconds;
  } cases[] = {{1, 1000}, {15, 67}, {16, 62}, {24, 42}, {30, 33}, {60, 17}};
  for (const auto& c : cases) {
    ExportOptions options = Options(ExportFormat::Png);
    options.json = true;
    TempFolder folder;
    ExportCycle(AtRate(Plain(2), c.fps), options, folder / "s.png");
    const Json json = ReadJson(folder / "s.json");
    EXPECT_EQ(json["frames"][0]["duration"], c.milliseconds) << c.fps;
    EXPECT_EQ(json["frames"][1]["duration"], c.milliseconds) << c.fps;
  }
}

TEST(ExportFailure, AFrameThatCannotBeWrittenLeavesNoFileAndKeepsOldOnes) {
  TempFolder folder;
  // A folder with this name blocks the file, and the entry inside keeps it from being replaced
  // like an empty one. Twelve frames have two-digit names, so this is the third picture and the
  // failure comes after two others in the order.
  std::filesystem::create_directory(folder / "f_02.png");
  WriteText(folder / "f_02.png" / "keep", "x");
  WriteText(folder / "f.json", "old metadata");
  ExportOptions options = Options(ExportFormat::PngFrames);
  options.json = true;
  EXPECT_THROW(ExportCycle(Plain(12), options, folder / "f.png"), FileWriteError);
  // The new pictures that came before the failure must be gone again, and the metadata, which
  // comes after the pictures, must keep its old text.
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"f_02.png", "f.json"}));
  const std::vector<uint8_t> json = ReadBytes(folder / "f.json");
  EXPECT_EQ(std::string(json.begin(), json.end()), "old metadata");
}

TEST(ExportFailure, MetadataThatCannotBeWrittenLeavesNoSheet) {
  TempFolder folder;
  // The metadata follows the sheet in the order of files, so here the last step fails. The sheet
  // may not stay behind alone.
  std::filesystem::create_directory(folder / "s.json");
  ExportOptions options = Options(ExportFormat::Png);
  options.json = true;
  EXPECT_THROW(ExportCycle(Plain(3), options, folder / "s.png"), FileWriteError);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"s.json"});
}

TEST(ExportFailure, BadCombinationsWriteNothing) {
  const struct {
    const char* name;
    ExportOptions options;
    const char* file;
    // Most cases are about the options and leave this at a rate that is accepted; only two give a
    // rate just outside the range 1 to 60.
    int32_t fps = 15;
  } cases[] = {
      {"transparent bmp", {.format = ExportFormat::Bmp, .transparent = true}, "s.bmp"},
      {"gif with metadata", {.format = ExportFormat::Gif, .json = true}, "s.gif"},
      {"metadata over the sheet", {.format = ExportFormat::Png, .json = true}, "s.json"},
      {"frame rate 0", {.format = ExportFormat::Png}, "s.png", 0},
      {"frame rate 61", {.format = ExportFormat::Gif}, "s.gif", 61},
      {"scale 9", {.format = ExportFormat::Gif, .scale = 9}, "s.gif"},
      {"columns 0",
       {.format = ExportFormat::Png, .layout = SheetLayout::Grid, .columns = 0},
       "s.png"},
      // Options that do not apply to the format are refused, not ignored.
      {"columns of a strip", {.format = ExportFormat::Png, .columns = 4}, "s.png"},
      {"layout of a gif", {.format = ExportFormat::Gif, .layout = SheetLayout::Grid}, "s.gif"},
      {"spacing between frame files", {.format = ExportFormat::PngFrames, .spacing = 9}, "f.png"},
      {"power of two for a gif", {.format = ExportFormat::Gif, .powerOfTwo = true}, "s.gif"},
      {"metadata layout without metadata",
       {.format = ExportFormat::Png, .jsonLayout = JsonLayout::Hash},
       "s.png"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    EXPECT_THROW(ExportCycle(AtRate(Plain(3), c.fps), c.options, folder / c.file),
                 ExportOptionError)
        << c.name;
    EXPECT_TRUE(folder.Entries().empty()) << c.name;
  }
  TempFolder folder;
  // A missing folder is a write error, not an option error, and it is not created on the way. A
  // cycle without frames is reported as a bad argument.
  EXPECT_THROW(ExportCycle(Plain(3), Options(ExportFormat::Png), folder / "no" / "s.png"),
               FileWriteError);
  EXPECT_THROW(ExportCycle(CycleFrames{}, Options(ExportFormat::Png), folder / "s.png"),
               std::invalid_argument);
  EXPECT_TRUE(folder.Entries().empty());
}

// The data of the first chunk of this type in a PNG file; empty if none.
std::vector<uint8_t> PngChunk(const std::vector<uint8_t>& file, const char* type) {
  // The first chunk follows the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the
  // data and 4 of checksum, so 12 bytes must remain for even an empty one, and the next lies
  // length + 12 further on.
  for (size_t at = 8; at + 12 <= file.size();) {
    // The length is stored highest byte first. Widening the leading bytes to size_t before the
    // shift keeps a high bit from reaching the sign of an int.
    const size_t length = size_t{file[at]} << 24 | size_t{file[at + 1]} << 16 |
                          size_t{file[at + 2]} << 8 | file[at + 3];
    if (std::equal(type, type + 4, file.begin() + static_cast<std::ptrdiff_t>(at) + 4)) {
      const auto data = file.begin() + static_cast<std::ptrdiff_t>(at) + 8;
      return {data, data + static_cast<std::ptrdiff_t>(length)};
    }
    at += length + 12;
  }
  return {};
}

// The PNG colour type for pixels stored as indexes into the file's PLTE chunk.
constexpr int kPngPalette = 3;

// An indexed sheet reads back pixel for pixel as the true-colour one, keeps
// the palette in order (alpha per entry with a transparent background), and
// is smaller.
TEST(IndexedPng, ReadsBackAsTheTrueColourSheetWithThePaletteInOrder) {
  const struct {
    const char* name;
    PaletteKind palette;
    ExportOptions options;
  } cases[] = {
      {"strip", PaletteKind::Fire, {.format = ExportFormat::Png}},
      {"grid transparent",
       PaletteKind::Portal,
       {.format = ExportFormat::Png,
        .layout = SheetLayout::Grid,
        .spacing = 2,
        .border = 1,
        .scale = 2,
        .transparent = true}},
      {"extruded power of two",
       PaletteKind::Electra,
       {.format = ExportFormat::Png, .spacing = 1, .extrude = 2, .powerOfTwo = true}},
      {"frames", PaletteKind::GrayScale, {.format = ExportFormat::PngFrames, .transparent = true}},
  };
  for (const auto& c : cases) {
    const Palette palette = MakePalette(c.palette);
    ExportOptions indexed = c.options;
    indexed.indexed = true;
    TempFolder plainFolder, indexedFolder;
    // The same frames are exported twice with options that differ only in indexing, so the
    // true-colour picture serves as the answer for the indexed one.
    const auto plain = ExportCycle(Rendered(c.palette), c.options, plainFolder / "s.png");
    const auto written = ExportCycle(Rendered(c.palette), indexed, indexedFolder / "s.png");
    ASSERT_EQ(Paths(written).size(), plain.size()) << c.name;
    for (size_t f = 0; f < written.size(); ++f) {
      const PngPicture truth = ReadPng(plain[f].path);
      const PngPicture png = ReadPng(written[f].path);
      EXPECT_EQ(png.colourType, kPngPalette) << c.name;
      EXPECT_EQ(png.width, truth.width) << c.name;
      EXPECT_EQ(png.height, truth.height) << c.name;
      // Both pictures were expanded to RGBA on reading and can be compared directly. EXPECT_TRUE
      // keeps a mismatch from printing two whole pictures.
      EXPECT_TRUE(png.rgba == truth.rgba) << c.name << " file " << f;

      const std::vector<uint8_t> bytes = ReadBytes(written[f].path);
      const std::vector<uint8_t> plte = PngChunk(bytes, "PLTE");
      ASSERT_EQ(plte.size(), 3u * 256) << c.name;
      const std::vector<uint8_t> trns = PngChunk(bytes, "tRNS");
      EXPECT_EQ(trns.empty(), !c.options.transparent) << c.name;
      // The alpha chunk may be shorter than the palette, and PNG takes the entries it leaves out
      // as opaque. With an opaque background there is no such chunk, so all 256 entries count as
      // alpha 255.
      for (size_t i = 0; i < 256; ++i) {
        const Rgba expected = Expected(palette[i], c.options.transparent);
        EXPECT_EQ((Rgba{plte[3 * i], plte[3 * i + 1], plte[3 * i + 2],
                        i < trns.size() ? trns[i] : uint8_t{255}}),
                  expected)
            << c.name << " entry " << i;
      }
    }
  }
}

// On the default 1024 x 64 strip the palette's 768 bytes are paid back many
// times over.
TEST(IndexedPng, IsSmallerThanTrueColourForTheDefaultStrip) {
  const Palette palette = MakePalette(PaletteKind::Fire);
  const CycleFrames cycle = RenderCycleFrames(EffectSettings{}, palette, 2);
  TempFolder folder;
  ExportCycle(cycle, {.format = ExportFormat::Png}, folder / "rgb.png");
  ExportCycle(cycle, {.format = ExportFormat::Png, .indexed = true}, folder / "pal.png");
  // The comparison in whole numbers asks for an indexed file below 80 % of the true-colour one, as
  // pal * 10 < rgb * 8.
  EXPECT_LT(ReadBytes(folder / "pal.png").size() * 10, ReadBytes(folder / "rgb.png").size() * 8);
}

// A palette without black gives the background the first entry no frame
// uses; with every entry used and no black, an indexed sheet is refused.
TEST(IndexedPng, BackgroundTakesAFreeEntryWhenThePaletteHasNoBlack) {
  Palette palette{};
  for (size_t i = 0; i < palette.size(); ++i) {
    // Green is 200 in every entry, so none is black, and the changing blue makes them all
    // different. A repeated colour would blur which entry a pixel used.
    palette[i] = {static_cast<uint8_t>(i), 200, static_cast<uint8_t>(255 - i)};
  }
  CycleFrames cycle;
  cycle.palette = palette;
  HeatField& two = cycle.fields.emplace_back(2, 1);
  // Heats 0 and 1 use the first two entries, which leaves entry 2 as the lowest free one. With a
  // border of 1 the sheet is 4 x 3, and the two pixels lie at (1, 1) and (2, 1).
  for (int32_t x = 0; x < 2; ++x) two.At(x, 0) = static_cast<uint8_t>(x);
  ExportOptions options{.format = ExportFormat::Png, .border = 1, .indexed = true};
  TempFolder folder;
  ExportCycle(cycle, options, folder / "s.png");
  const PngPicture png = ReadPng(folder / "s.png");
  EXPECT_EQ(png.At(0, 0), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(png.At(1, 1), (Rgba{palette[0].red, 200, palette[0].blue, 255}));
  EXPECT_EQ(png.At(2, 1), (Rgba{palette[1].red, 200, palette[1].blue, 255}));
  const std::vector<uint8_t> plte = PngChunk(ReadBytes(folder / "s.png"), "PLTE");
  ASSERT_EQ(plte.size(), 3u * 256);
  EXPECT_EQ((std::vector<uint8_t>(plte.begin() + 6, plte.begin() + 9)),
            (std::vector<uint8_t>{0, 0, 0}));  // entry 2, the first one unused

  CycleFrames full;
  full.palette = palette;
  // One row of 256 cells uses each entry once, so the black border has neither a matching colour
  // nor a free entry to take.
  HeatField& every = full.fields.emplace_back(256, 1);
  for (int32_t x = 0; x < 256; ++x) every.At(x, 0) = static_cast<uint8_t>(x);
  TempFolder refused;
  EXPECT_THROW(ExportCycle(full, options, refused / "s.png"), ExportOptionError);
  EXPECT_TRUE(refused.Entries().empty());
  options.border = 0;  // no background left: every pixel is a palette colour
  EXPECT_NO_THROW(ExportCycle(full, options, refused / "s.png"));
}

// Around every frame, `extrude` pixels repeat its nearest edge pixel; the
// rest of the spacing stays background.
TEST(Extrusion, RepeatsEdgePixelsAroundEveryFrame) {
  const CycleFrames& cycle = Rendered(PaletteKind::Fire);
  for (const bool transparent : {false, true}) {
    ExportOptions options{.format = ExportFormat::Png,
                          .layout = SheetLayout::Grid,
                          .columns = 2,
                          .spacing = 1,
                          .border = 1,
                          .scale = 2,
                          .transparent = transparent,
                          .extrude = 3};
    TempFolder folder;
    ExportCycle(cycle, options, folder / "s.png");
    const PngPicture png = ReadPng(folder / "s.png");
    const SheetGeometry geometry = ComputeSheetGeometry(12, 10, 4, options);
    ASSERT_EQ(png.width, geometry.width);
    // Marks the pixels reached by a frame or its repeated edge; the others must still show the
    // background.
    std::vector<bool> covered(static_cast<size_t>(png.width) * png.height, false);
    for (size_t k = 0; k < geometry.frames.size(); ++k) {
      const PixelRect& r = geometry.frames[k];
      // The extrusion counts sheet pixels and is not multiplied by the scale: it reaches 3 pixels
      // beyond the rectangle on each side even though the frames are doubled.
      for (int32_t y = r.y - 3; y < r.y + r.h + 3; ++y) {
        for (int32_t x = r.x - 3; x < r.x + r.w + 3; ++x) {
          // Clamping into the rectangle comes before dividing by the scale. For a frame 24 wide,
          // offsets -3 to -1 become 0 and show cell 0, while 24 to 26 become 23 and show cell 11.
          const int32_t fx = std::clamp(x - r.x, 0, r.w - 1) / 2;
          const int32_t fy = std::clamp(y - r.y, 0, r.h - 1) / 2;
          ASSERT_EQ(png.At(x, y), Expected(PixelOf(cycle, k, fx, fy), transparent))
              << "frame " << k << " at " << x << ", " << y;
          covered[static_cast<size_t>(y) * png.width + x] = true;
        }
      }
    }
    const Rgba background = transparent ? Rgba{0, 0, 0, 0} : Rgba{0, 0, 0, 255};
    for (int32_t y = 0; y < png.height; ++y) {
      for (int32_t x = 0; x < png.width; ++x) {
        if (!covered[static_cast<size_t>(y) * png.width + x]) {
          ASSERT_EQ(png.At(x, y), background) << x << ", " << y;
        }
      }
    }
  }
}

TEST(Metadata, HashLayoutAndNameTemplates) {
  const struct {
    JsonLayout layout;
    const char* names;
    std::vector<std::string> expected;
  } cases[] = {
      {JsonLayout::Array, "{frame}", {"0", "1", "2"}},
      {JsonLayout::Hash, "{frame}", {"0", "1", "2"}},
      {JsonLayout::Hash, "{title}/{frame}.png", {"fire/0.png", "fire/1.png", "fire/2.png"}},
      {JsonLayout::Array, "f{frame}{title}", {"f0fire", "f1fire", "f2fire"}},
  };
  for (const auto& c : cases) {
    ExportOptions options{.format = ExportFormat::Png, .spacing = 1, .json = true};
    options.jsonLayout = c.layout;
    options.frameNames = c.names;
    TempFolder folder;
    ExportCycle(Plain(3, 2, 2), options, folder / "fire.png");
    const Json json = ReadJson(folder / "fire.json");
    EXPECT_EQ(json["animations"]["fire"], Json(c.expected)) << c.names;
    const Json& frames = json["frames"];
    ASSERT_EQ(frames.size(), 3u) << c.names;
    EXPECT_EQ(frames.is_array(), c.layout == JsonLayout::Array) << c.names;
    for (size_t k = 0; k < 3; ++k) {
      // An array is read by index, a hash by the frame's name. In a hash the name is the key
      // itself, so the entry must not repeat it as "filename".
      const Json& entry = c.layout == JsonLayout::Array ? frames[k] : frames[c.expected[k]];
      if (c.layout == JsonLayout::Array) {
        EXPECT_EQ(entry["filename"], c.expected[k]) << c.names;
      } else {
        EXPECT_FALSE(entry.contains("filename")) << c.names;
      }
      EXPECT_EQ(entry["frame"], (Json{{"x", 3 * k}, {"y", 0}, {"w", 2}, {"h", 2}})) << c.names;
    }
  }
  // Names without {frame} would be the same for each picture. An unknown placeholder, an unclosed
  // brace and another letter case are refused as well, not copied into the names as they stand.
  for (const char* bad : {"", "frame", "{title}", "{frame}{x}", "{frame", "{Frame}"}) {
    ExportOptions options{.format = ExportFormat::Png, .json = true};
    options.frameNames = bad;
    TempFolder folder;
    EXPECT_THROW(ExportCycle(Plain(2), options, folder / "s.png"), ExportOptionError) << bad;
    EXPECT_TRUE(folder.Entries().empty()) << bad;
  }
}

// The NETSCAPE2.0 application block that makes a GIF repeat, if any.
bool GifRepeats(const std::vector<uint8_t>& bytes) {
  // Looks only for the block's name, not for its repeat count; the looping test further up checks
  // that count. The string is built from both ends of the data, so zero bytes do not cut it short.
  const std::string text(bytes.begin(), bytes.end());
  return text.find("NETSCAPE2.0") != std::string::npos;
}

// A one-shot says so in every file that can: the metadata's flag and tag,
// the Godot resource, a GIF that plays once; a loop says the opposite.
TEST(OneShot, IsMarkedInTheMetadataTheGodotResourceAndTheGif) {
  // Both modes run through the same checks, so a marker written in all cases, or in none, fails
  // for one of them.
  for (const LoopMode mode : {LoopMode::Restart, LoopMode::OneShot}) {
    const bool once = mode == LoopMode::OneShot;
    SCOPED_TRACE(once ? "one-shot" : "restart");
    CycleFrames cycle = Plain(3, 2, 2);
    cycle.mode = mode;
    TempFolder folder;
    ExportOptions options{.format = ExportFormat::Png, .json = true, .godot = true};
    ExportCycle(cycle, options, folder / "boom.png");
    const Json json = ReadJson(folder / "boom.json");
    EXPECT_EQ(json["meta"]["loop"], !once);
    Json tag = {{"name", "boom"}, {"from", 0}, {"to", 2}, {"direction", "forward"}};
    if (once) tag["repeat"] = "1";  // Aseprite: played this many times
    EXPECT_EQ(json["meta"]["frameTags"], Json::array({tag}));
    EXPECT_EQ(json["animations"], (Json{{"boom", {"0", "1", "2"}}}));
    const std::vector<uint8_t> resource = ReadBytes(folder / "boom.tres");
    const std::string text(resource.begin(), resource.end());
    EXPECT_NE(text.find(once ? "\"loop\": false," : "\"loop\": true,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"name\": \"boom\",\n\"speed\": 15.0\n"), std::string::npos) << text;

    ExportCycle(cycle, Options(ExportFormat::Gif), folder / "boom.gif");
    EXPECT_EQ(GifRepeats(ReadBytes(folder / "boom.gif")), !once);
  }
}

// Frames of 8 x 6 in the GrayScale palette, cold but for one cell each at
// `heat`: the lit rectangle of the cycle spans both.
CycleFrames TwoLitCells(uint8_t heat) {
  // The lit cells span columns 2 to 5 and rows 1 to 3, a rectangle of 4 x 3 at (2, 1). In this
  // palette heat 255 is white and heat 0 is black, so passing 0 gives a cycle with nothing lit.
  CycleFrames cycle = Plain(2, 8, 6);
  cycle.palette = MakePalette(PaletteKind::GrayScale);
  cycle.fields[0].At(2, 1) = heat;
  cycle.fields[1].At(5, 3) = heat;
  return cycle;
}

TEST(Trim, CropsEveryFrameToTheLitRectangleOfTheCycleGrownByTheMargin) {
  const CycleFrames cycle = TwoLitCells(255);
  // A margin of 1 turns columns 2 to 5 into 1 to 6 and rows 1 to 3 into 0 to 4, which is 6 x 5. A
  // margin of 3 runs over the edges, is cut to the whole 8 x 6 frame and so no longer trims
  // anything.
  const struct {
    int32_t margin;
    PixelRect rect;
  } cases[] = {
      {0, {2, 1, 4, 3}}, {1, {1, 0, 6, 5}}, {3, {0, 0, 8, 6}},  // within the frame
  };
  for (const auto& c : cases) {
    const FrameCrop crop = LitCrop(cycle.fields, cycle.palette, c.margin);
    EXPECT_EQ(crop.rect, c.rect) << c.margin;
    EXPECT_EQ(crop.Trims(), c.margin < 3) << c.margin;
  }
  // Nothing lit (cells whose colour is black): nothing to crop.
  const CycleFrames dark = TwoLitCells(0);
  EXPECT_EQ(LitCrop(dark.fields, dark.palette, 0).rect, (PixelRect{0, 0, 8, 6}));
  const std::vector<HeatField> cropped = CropFrames(cycle.fields, {2, 1, 4, 3});
  ASSERT_EQ(cropped.size(), 2u);
  // Cropping moves the origin to (2, 1): the first frame's lit cell (2, 1) becomes (0, 0), and the
  // second's (5, 3) becomes (3, 2).
  EXPECT_EQ(cropped[0].At(0, 0), 255);
  EXPECT_EQ(cropped[1].At(3, 2), 255);
  EXPECT_EQ(cropped[1].At(0, 0), 0);
}

// A trimmed sheet holds the cropped frames; its metadata and Godot resource
// put each back where it lay in the whole frame, scaled like the rest.
TEST(Trim, TheSheetHoldsTheCropAndTheMetadataItsPlace) {
  const CycleFrames cycle = TwoLitCells(255);
  for (const ExportFormat format : {ExportFormat::Png, ExportFormat::PngFrames}) {
    SCOPED_TRACE(InfoOf(format).name);
    const bool sheet = format == ExportFormat::Png;
    // Margin 1 gives the crop 6 x 5 at (1, 0). Scale 2 makes that 12 x 10 at (2, 0) within a whole
    // frame of 16 x 12, the numbers expected below.
    ExportOptions options{
        .format = format, .scale = 2, .json = true, .trim = true, .trimMargin = 1, .godot = true};
    TempFolder folder;
    const auto written = ExportCycle(cycle, options, folder / "t.png");
    const Json json = ReadJson(folder / "t.json");
    // A sheet lists its frames together, while separate files have one texture each with a single
    // frame, so the second frame is found by a different path.
    const Json& entry = sheet ? json["frames"][1] : json["textures"][1]["frames"][0];
    EXPECT_EQ(entry["trimmed"], true);
    EXPECT_EQ(entry["frame"]["w"], 12);
    EXPECT_EQ(entry["frame"]["h"], 10);
    EXPECT_EQ(entry["spriteSourceSize"], (Json{{"x", 2}, {"y", 0}, {"w", 12}, {"h", 10}}));
    EXPECT_EQ(entry["sourceSize"], (Json{{"w", 16}, {"h", 12}}));
    // Frame 1's lit cell (5, 3) of the whole frame is (4, 3) of the crop.
    const PngPicture png = ReadPng(sheet ? folder / "t.png" : folder / "t_1.png");
    // In a sheet the frame lies further right, in its own file at 0, so the checks start from the
    // rectangle. Cell (4, 3) covers pixels 8 to 9 by 6 to 7 at scale 2, and column 7 is still the
    // dark cell beside it.
    const int32_t left = entry["frame"]["x"];
    EXPECT_EQ(png.At(left + 8, 6), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(png.At(left + 9, 7), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(png.At(left + 7, 6), (Rgba{0, 0, 0, 255}));
    const std::vector<uint8_t> resource = ReadBytes(folder / "t.tres");
    const std::string text(resource.begin(), resource.end());
    // Godot's margin: the offset, then how much larger the whole frame is.
    EXPECT_NE(text.find("margin = Rect2( 2, 0, 4, 2 )"), std::string::npos) << text;
    EXPECT_EQ(written.back().role, FileRole::GodotResource);
  }
  // Without --trim nothing is cropped and nothing says so.
  TempFolder folder;
  ExportCycle(cycle, ExportOptions{.format = ExportFormat::Png, .json = true}, folder / "w.png");
  const Json json = ReadJson(folder / "w.json");
  EXPECT_EQ(json["frames"][1]["trimmed"], false);
  EXPECT_EQ(json["frames"][1]["frame"], (Json{{"x", 8}, {"y", 0}, {"w", 8}, {"h", 6}}));
}

TEST(GodotResource, ListsEveryPictureAndFrameAndQuotesNames) {
  SpriteSheetInfo info;
  // The picture is described by hand, so only the text encoder is under test. The quotes in the
  // path and the animation name must come out escaped, or they would end the strings early.
  info.pictures = {{"a \"b\".png", 4, 2, {{"0", {0, 0, 2, 2}}, {"1", {2, 0, 2, 2}}}}};
  info.framesPerSecond = 24;
  info.animation = "a \"b\"";
  const std::string text = EncodeGodotSpriteFrames(info);
  // The step count covers one picture, two atlas frames and the resource itself: 1 + 2 + 1 = 4.
  EXPECT_EQ(text.rfind("[gd_resource type=\"SpriteFrames\" load_steps=4 format=2]\n", 0), 0u);
  EXPECT_NE(text.find("[ext_resource path=\"a \\\"b\\\".png\" type=\"Texture\" id=1]"),
            std::string::npos);
  EXPECT_NE(text.find("[sub_resource type=\"AtlasTexture\" id=2]\natlas = ExtResource( 1 )\n"
                      "region = Rect2( 2, 0, 2, 2 )\nfilter_clip = true\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"frames\": [ SubResource( 1 ), SubResource( 2 ) ],\n\"loop\": true,\n"
                      "\"name\": \"a \\\"b\\\"\",\n\"speed\": 24.0\n} ]\n"),
            std::string::npos)
      << text;
  // These frames carry no trimming, so no margin may be written for them.
  EXPECT_EQ(text.find("margin"), std::string::npos);
}

}  // namespace
}  // namespace torvelin
