#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine.h"
#include "image.h"
#include "palette.h"
#include "settings.h"

namespace torvelin {

enum class ExportFormat { Bmp, Png, PngFrames, Gif };
enum class SheetLayout { Strip, Vertical, Grid };
inline constexpr ExportFormat kExportFormats[] = {ExportFormat::Bmp, ExportFormat::Png,
                                                  ExportFormat::PngFrames, ExportFormat::Gif};
inline constexpr SheetLayout kSheetLayouts[] = {SheetLayout::Strip, SheetLayout::Vertical,
                                                SheetLayout::Grid};

// "bmp", "png", "png-frames", "gif" / "strip", "vertical", "grid".
std::string_view FormatName(ExportFormat format);
std::optional<ExportFormat> FormatFromName(std::string_view name);
// From the output's extension (.bmp, .png, .gif), else Png.
ExportFormat FormatFromPath(const std::filesystem::path& path);
// ".bmp", ".png" (for png-frames too) or ".gif".
std::string_view FormatExtension(ExportFormat format);
// "name_07" for frame 7 of 16: as many digits as the largest index has.
std::string NumberedName(const std::string& stem, size_t index, size_t count);
std::string_view LayoutName(SheetLayout layout);
std::optional<SheetLayout> LayoutFromName(std::string_view name);

namespace export_ranges {
inline constexpr SettingRange kColumns{1, 128};
inline constexpr SettingRange kSpacing{0, 64};
inline constexpr SettingRange kBorder{0, 64};
inline constexpr SettingRange kScale{1, 8};
inline constexpr SettingRange kFramesPerSecond = ranges::kFramesPerSecond;  // the effect's own rate
}  // namespace export_ranges

// BMP has no alpha channel; sheet metadata describes sheets and frame files,
// not a GIF.
constexpr bool AllowsTransparency(ExportFormat format) {
  return format != ExportFormat::Bmp;
}
constexpr bool AllowsMetadata(ExportFormat format) {
  return format != ExportFormat::Gif;
}

struct ExportOptions {
  ExportFormat format = ExportFormat::Png;
  SheetLayout layout = SheetLayout::Strip;
  int32_t columns = 4;  // grid only
  int32_t spacing = 0;  // pixels between frames
  int32_t border = 0;   // pixels around the sheet
  int32_t scale = 1;    // nearest neighbour
  bool transparent = false;
  bool json = false;  // sprite-sheet metadata beside the sheet
  int32_t framesPerSecond = 15;
};

// Where frame k (0-based) of n lands on a sheet, and the sheet's size.
struct SheetRect {
  int32_t x, y, w, h;
  bool operator==(const SheetRect&) const = default;
};
struct SheetGeometry {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<SheetRect> frames;
};
SheetGeometry ComputeSheetGeometry(int32_t frameWidth, int32_t frameHeight, int32_t frameCount,
                                   const ExportOptions& options);

// GIF frame delay in hundredths of a second for a frame rate, and whether it
// is exact (15 fps -> 7 cs, not exact).
int32_t GifDelayCentiseconds(int32_t framesPerSecond);
bool GifDelayIsExact(int32_t framesPerSecond);

// Straight (not premultiplied) alpha for a colour on a transparent
// background: black is fully transparent; composited over black the result
// gives back the opaque colour within one level per channel.
struct Rgba {
  uint8_t red, green, blue, alpha;
  bool operator==(const Rgba&) const = default;
};
Rgba TransparentPixel(Bgr opaque);

// The frames of one loop, in order.
struct CycleFrames {
  std::vector<Image24> frames;
  // Played in a loop it shows no seam: the cycle starts from the field it
  // leaves behind (always so with the full clear). Without the clear the
  // first cycles carry heat left by earlier, different ones.
  bool seamless = false;
};

// The cycle the live engine would show next: runs a copy of `live` to its
// next restart and records that whole cycle. `live` is not changed.
// `lastFrameEnded` false means the frame `live` last ran is still on show and
// EndFrame has not been called for it yet (the window between its passes);
// the copy ends it first, so the result is what the save button would record.
CycleFrames RenderNextCycle(const FireEngine& live, const Palette& palette,
                            bool lastFrameEnded = true);
// As the headless renderer: a fresh start, cycle `cycle` (>= 2).
CycleFrames RenderCycleFrames(const EffectSettings& settings, const Palette& palette,
                              int32_t cycle);

// Writes the export. `output` is the sheet file (or, for PngFrames, the
// pattern: "dir/name.png" gives dir/name_00.png ...). Every file goes through
// a temporary name and is renamed into place; on failure none is left behind
// and FileWriteError (or std::invalid_argument for bad options) is thrown.
// Returns the files written, the sheet (or first frame) first.
std::vector<std::filesystem::path> ExportCycle(const CycleFrames& cycle, const Palette& palette,
                                               const ExportOptions& options,
                                               const std::filesystem::path& output);

}  // namespace torvelin
