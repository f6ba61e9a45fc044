/*
 * Turns a rendered cycle of equally sized frames into the files of one export, and maps formats
 * and layouts to their names and extensions. ExportCycle checks the options and frames first, then
 * composes and encodes the pictures in memory while filling in the sheet description that the
 * optional JSON file is made from. The encoded files collect in one list that is written in a
 * single call at the end, so an error in checking, composing or encoding leaves the disk
 * untouched. The name tables serve lookups in both directions.
 */
#include "export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "bmp_writer.h"
#include "gif_writer.h"
#include "png_writer.h"
#include "sheet.h"
#include "sprite_metadata.h"

namespace torvelin {

namespace {

constexpr std::array<std::pair<ExportFormat, std::string_view>, 4> kFormats{{
    {ExportFormat::Bmp, "bmp"},
    {ExportFormat::Png, "png"},
    {ExportFormat::PngFrames, "png-frames"},
    {ExportFormat::Gif, "gif"},
}};

// Two formats share ".png", and a lookup by extension takes the first match, so Png has to stay
// ahead of PngFrames.
constexpr std::array<std::pair<ExportFormat, std::string_view>, 4> kExtensions{{
    {ExportFormat::Bmp, ".bmp"},
    {ExportFormat::Png, ".png"},
    {ExportFormat::PngFrames, ".png"},
    {ExportFormat::Gif, ".gif"},
}};

constexpr std::array<std::pair<SheetLayout, std::string_view>, 3> kLayouts{{
    {SheetLayout::Strip, "strip"},
    {SheetLayout::Vertical, "vertical"},
    {SheetLayout::Grid, "grid"},
}};

// Gives an empty view for a value that is not in the table, so a new enum value needs a row in
// each table it is looked up in.
template <typename Enum, size_t N>
std::string_view NameOf(const std::array<std::pair<Enum, std::string_view>, N>& table, Enum value) {
  for (const auto& [entry, name] : table) {
    if (entry == value) return name;
  }
  return "";
}

template <typename Enum, size_t N>
std::optional<Enum> ValueOf(const std::array<std::pair<Enum, std::string_view>, N>& table,
                            std::string_view name) {
  for (const auto& [entry, entryName] : table) {
    if (entryName == name) return entry;
  }
  return std::nullopt;
}

// Throws std::invalid_argument for the first option that does not fit. The frame rate message
// spells out its limits as text, so it has to change together with kFramesPerSecond.
void CheckOptions(const ExportOptions& options) {
  const int32_t fps = options.framesPerSecond;
  if (fps < export_ranges::kFramesPerSecond.min || fps > export_ranges::kFramesPerSecond.max) {
    throw std::invalid_argument("a frame rate of " + std::to_string(fps) +
                                " is outside 1..60 frames per second");
  }
  if (options.transparent && !AllowsTransparency(options.format)) {
    throw std::invalid_argument(
        "a BMP file has no alpha channel; a transparent background needs png, png-frames or gif");
  }
  if (options.json && !AllowsMetadata(options.format)) {
    throw std::invalid_argument(
        "sprite-sheet metadata describes a sheet or frame files, not a GIF; use png, png-frames "
        "or bmp with it");
  }
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Returns the paths in the order of the list, which puts a metadata file last.
std::vector<std::filesystem::path> WriteAll(const std::vector<FileContent>& files) {
  WriteFilesAtomically(files);
  std::vector<std::filesystem::path> written;
  for (const FileContent& file : files) written.push_back(file.path);
  return written;
}

}  // namespace

std::string_view FormatName(ExportFormat format) {
  return NameOf(kFormats, format);
}

std::optional<ExportFormat> FormatFromName(std::string_view name) {
  return ValueOf(kFormats, name);
}

// The extension is compared in lower case, so "Fire.GIF" is a GIF; a missing or unknown extension
// means a PNG sheet.
ExportFormat FormatFromPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The first format with that extension: a sheet for ".png".
  return ValueOf(kExtensions, extension).value_or(ExportFormat::Png);
}

std::string_view FormatExtension(ExportFormat format) {
  return NameOf(kExtensions, format);
}

// Pads the zero-based index to the width of the last one, so that names sort in frame order: with
// 12 frames index 3 gives "_03", while 10 frames need a single digit. The index must be below
// count and count at least 1, because the width arithmetic is unsigned and would wrap.
std::string NumberedName(const std::string& stem, size_t index, size_t count) {
  const size_t width = std::to_string(count - 1).size();
  std::string digits = std::to_string(index);
  digits.insert(0, width - digits.size(), '0');
  return stem + "_" + digits;
}

std::string_view LayoutName(SheetLayout layout) {
  return NameOf(kLayouts, layout);
}

std::optional<SheetLayout> LayoutFromName(std::string_view name) {
  return ValueOf(kLayouts, name);
}

int32_t GifDelayCentiseconds(int32_t framesPerSecond) {
  return FrameTime(100, framesPerSecond);
}

// A rate is exact when it divides 100: 25 frames per second gives 4 centiseconds, while 30 leaves
// a remainder of 10. Clamping first keeps the divisor within the permitted rates.
bool GifDelayIsExact(int32_t framesPerSecond) {
  return 100 % export_ranges::kFramesPerSecond.Clamp(framesPerSecond) == 0;
}

// Takes the brightest channel as alpha, the smallest that can still reproduce the colour over
// black. Red 200, green 100, blue 0 becomes 255, 128, 0 with alpha 200, and 128 scaled by 200 /
// 255 rounds back to 100. Black returns early, as it would divide by zero.
Rgba TransparentPixel(Bgr opaque) {
  const int alpha = std::max({opaque.red, opaque.green, opaque.blue});
  if (alpha == 0) return {0, 0, 0, 0};
  // Straight colour that, scaled by alpha over black, rounds back to `opaque`.
  const auto unpremultiply = [alpha](uint8_t c) {
    // Adding half of alpha rounds to the nearest value. No channel exceeds alpha, so the result
    // stays within 255.
    return static_cast<uint8_t>((c * 255 + alpha / 2) / alpha);
  };
  return {unpremultiply(opaque.red), unpremultiply(opaque.green), unpremultiply(opaque.blue),
          static_cast<uint8_t>(alpha)};
}

std::vector<std::filesystem::path> ExportCycle(const CycleFrames& cycle, const Palette& palette,
                                               const ExportOptions& options,
                                               const std::filesystem::path& output) {
  CheckOptions(options);
  // Has to come before front(), which needs at least one frame.
  if (cycle.frames.empty()) throw std::invalid_argument("there are no frames to export");
  const Image24& first = cycle.frames.front();
  // One geometry, computed from the first frame, is applied to all of them, so a frame of another
  // size is refused.
  for (const Image24& frame : cycle.frames) {
    if (frame.Width() != first.Width() || frame.Height() != first.Height()) {
      throw std::invalid_argument("the frames of the cycle differ in size");
    }
  }
  const std::filesystem::path name = output.filename();
  // A path such as "out/" has no file name to write to or to take a stem from.
  if (name.empty() || name == "." || name == "..") throw FileWriteError(output);

  const size_t count = cycle.frames.size();
  const int32_t frameCount = static_cast<int32_t>(count);
  const std::string stem = output.stem().string();
  std::vector<FileContent> files;
  SpriteSheetInfo info;
  info.alpha = options.transparent;
  info.scale = options.scale;
  info.framesPerSecond = options.framesPerSecond;

  switch (options.format) {
    case ExportFormat::Bmp:
    case ExportFormat::Png: {
      const SheetGeometry geometry =
          ComputeSheetGeometry(first.Width(), first.Height(), frameCount, options);
      // The BMP branch can ignore the transparent option because CheckOptions has already refused
      // that pairing.
      files.push_back(
          {output, options.format == ExportFormat::Bmp
                       ? EncodeBmp(ComposeBgrSheet(cycle.frames, geometry, options.scale))
                       : EncodePng(ComposeSheet(cycle.frames, geometry, options.scale,
                                                options.transparent))});
      info.image = name.string();
      info.width = geometry.width;
      info.height = geometry.height;
      for (size_t k = 0; k < count; ++k) {
        // Frames on a sheet are not files, so their names carry no extension: "fire_03" for a
        // sheet called "fire.png" with 12 frames. The rectangles come from the geometry the sheet
        // was composed with, which keeps metadata and picture in step.
        info.frames.push_back({NumberedName(stem, k, count), geometry.frames[k]});
      }
      break;
    }
    case ExportFormat::PngFrames: {
      // Each file is a sheet of one frame: scaled, without spacing or border.
      ExportOptions single;
      single.scale = options.scale;
      const SheetGeometry geometry = ComputeSheetGeometry(first.Width(), first.Height(), 1, single);
      for (size_t k = 0; k < count; ++k) {
        const std::string fileName = NumberedName(stem, k, count) + ".png";
        // A span over one element passes the frame to the sheet composer without copying it into a
        // new vector.
        const SheetPixels pixels = ComposeSheet(std::span(&cycle.frames[k], 1), geometry,
                                                options.scale, options.transparent);
        // The output path supplies the folder and the stem here; the path itself is not among the
        // files written.
        files.push_back({output.parent_path() / fileName, EncodePng(pixels)});
        info.frames.push_back({fileName, geometry.frames.front()});
      }
      // The description has room for one image, so it names the first file, and the size is that
      // of a single frame file.
      info.image = info.frames.front().filename;
      info.width = geometry.width;
      info.height = geometry.height;
      break;
    }
    case ExportFormat::Gif: {
      // Only for its checks of the scale and the picture's size.
      ComputeSheetGeometry(first.Width(), first.Height(), 1, ExportOptions{.scale = options.scale});
      // The sheet description stays without an image or frames here, which is fine because
      // CheckOptions refuses metadata for a GIF.
      files.push_back({output, EncodeGif(cycle.frames, palette, options.scale, options.transparent,
                                         GifDelayCentiseconds(options.framesPerSecond))});
      break;
    }
  }

  if (options.json) {
    std::filesystem::path jsonPath = output;
    jsonPath.replace_extension(".json");
    // Happens when the output already ends in ".json"; the list would then hold the same path
    // twice.
    if (jsonPath == output) {
      throw std::invalid_argument("the metadata file " + jsonPath.string() +
                                  " would replace the sheet; give the sheet another extension");
    }
    files.push_back({jsonPath, Bytes(SpriteSheetJson(info))});
  }
  // Pictures and metadata go out as one group, so a failure while writing leaves earlier exports
  // of the same names as they were.
  return WriteAll(files);
}

}  // namespace torvelin
