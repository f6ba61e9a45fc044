#include "palettes/palette_files.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "base/text_encoding.h"
#include "formats/libpng_steps.h"
#include "formats/png.h"
#include "io/atomic_write.h"
#include "palettes/palette_file_read.h"
#include "settings/palette_text.h"

namespace torvelin {

namespace {

// Only the first row of a PNG strip is read; this keeps a small file from
// claiming a huge one.
constexpr png_uint_32 kMaxPngRows = 4096;

// One line of a text file, numbered from 1, without its line ending.
struct Line {
  size_t number;
  std::string_view text;
};

std::vector<Line> SplitLines(std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 mark
  std::vector<Line> lines;
  size_t number = 1;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({number++, line});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A line as a message shows it: cut short, control bytes as '?'.
std::string Shown(std::string_view text) {
  constexpr size_t kLongest = 40;
  std::string shown(text.substr(0, kLongest));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (text.size() > kLongest) shown += "...";
  return "\"" + shown + "\"";
}

[[noreturn]] void RefuseLine(const Line& line, const std::string& what) {
  throw PaletteError("line " + std::to_string(line.number) + " " + Shown(line.text) + ": " + what);
}

// The next word of `text` (split at blanks), removed from it.
std::string_view NextWord(std::string_view& text) {
  text = Trimmed(text);
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// "R G B" at the start of a line, each 0..255; the rest is returned in `rest`.
ColorStop ReadRgb(const Line& line, std::string_view& rest, const char* expected) {
  rest = line.text;
  uint8_t channels[3] = {};
  for (uint8_t& channel : channels) {
    const std::string_view word = NextWord(rest);
    int value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    const bool digits = !word.empty() && std::all_of(word.begin(), word.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) RefuseLine(line, std::string("expected ") + expected);
    if (error != std::errc() || ptr != end || value > 255) {
      RefuseLine(line, std::string(word) + " is out of range; expected 0..255");
    }
    channel = static_cast<uint8_t>(value);
  }
  return ColorStop{0, channels[0], channels[1], channels[2]};
}

void AddColor(std::vector<ColorStop>& colors, const ColorStop& color, const Line& line) {
  if (colors.size() == kMaxPaletteColors) {
    RefuseLine(line, "a 257th colour; a palette holds at most 256");
  }
  colors.push_back(color);
}

std::vector<ColorStop> SpreadOrRefuse(std::vector<ColorStop> colors) {
  if (colors.empty()) throw PaletteError("no colours; expected 1 to 256");
  return SpreadColors(std::move(colors));
}

}  // namespace

CustomPalette ReadGplPalette(std::span<const uint8_t> bytes) {
  const std::vector<Line> lines = SplitLines(bytes);
  if (lines.empty() || Trimmed(lines.front().text) != "GIMP Palette") {
    if (lines.empty()) throw PaletteError("empty file; expected \"GIMP Palette\" on line 1");
    RefuseLine(lines.front(), "expected \"GIMP Palette\"");
  }
  CustomPalette palette;
  std::vector<ColorStop> colors;
  for (size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const std::string_view text = Trimmed(line.text);
    if (text.empty() || text.front() == '#') continue;
    if (text.starts_with("Name:")) {
      palette.name = Utf8OrLatin1(Trimmed(text.substr(5)));
      continue;
    }
    // Only a layout hint for GIMP's palette view.
    if (text.starts_with("Columns:")) continue;
    std::string_view rest;
    AddColor(colors, ReadRgb(line, rest, "three numbers 0..255 (red green blue), then a name"),
             line);
  }
  palette.stops = SpreadOrRefuse(std::move(colors));
  return palette;
}

CustomPalette ReadHexPalette(std::span<const uint8_t> bytes) {
  std::vector<ColorStop> colors;
  for (const Line& line : SplitLines(bytes)) {
    const std::string_view text = Trimmed(line.text);
    if (text.empty()) continue;
    const std::optional<ColorStop> color = ParseHexColor(text);
    if (!color) RefuseLine(line, "not a colour; expected RRGGBB or #RRGGBB (hex digits)");
    AddColor(colors, *color, line);
  }
  return {SpreadOrRefuse(std::move(colors)), {}};
}

CustomPalette ReadPalPalette(std::span<const uint8_t> bytes) {
  const std::vector<Line> lines = SplitLines(bytes);
  const auto header = [&lines](size_t index, std::string_view expected) {
    if (index >= lines.size()) {
      throw PaletteError("the file ends before line " + std::to_string(index + 1) +
                         "; expected \"" + std::string(expected) + "\"");
    }
    if (Trimmed(lines[index].text) != expected) {
      RefuseLine(lines[index], "expected \"" + std::string(expected) + "\"");
    }
  };
  header(0, "JASC-PAL");
  header(1, "0100");
  if (lines.size() < 3) throw PaletteError("the file ends before line 3; expected a colour count");
  const Line& countLine = lines[2];
  const std::string_view countText = Trimmed(countLine.text);
  size_t count = 0;
  const auto [ptr, error] =
      std::from_chars(countText.data(), countText.data() + countText.size(), count);
  if (error != std::errc() || ptr != countText.data() + countText.size() || count == 0 ||
      count > kMaxPaletteColors) {
    RefuseLine(countLine, "expected a colour count in 1..256");
  }
  std::vector<ColorStop> colors;
  size_t i = 3;
  for (; i < lines.size() && colors.size() < count; ++i) {
    std::string_view rest;
    colors.push_back(ReadRgb(lines[i], rest, "three numbers 0..255 (red green blue)"));
    if (!Trimmed(rest).empty()) RefuseLine(lines[i], "expected three numbers 0..255, no more");
  }
  if (colors.size() < count) {
    throw PaletteError("the file ends after " + std::to_string(colors.size()) +
                       " colours; line 3 says " + std::to_string(count));
  }
  for (; i < lines.size(); ++i) {
    if (!Trimmed(lines[i].text).empty()) {
      RefuseLine(lines[i], "more colours than the " + std::to_string(count) + " line 3 says");
    }
  }
  return {SpreadColors(std::move(colors)), {}};
}

namespace {

// A PNG read with libpng's row interface, as stored: no gamma correction
// (libpng's simplified interface treats untagged 16-bit samples as linear
// and blends alpha in linear light, which brightens such strips), 16-bit
// samples scaled to 8, every colour type expanded to RGBA.
class PngStripReader {
 public:
  explicit PngStripReader(std::span<const uint8_t> bytes) : bytes_(bytes) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &OnError, &OnWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw PaletteError("not a decodable PNG (out of memory)");
    }
    png_set_read_fn(png_, this, &ReadFromBytes);
  }
  PngStripReader(const PngStripReader&) = delete;
  PngStripReader& operator=(const PngStripReader&) = delete;
  ~PngStripReader() { png_destroy_read_struct(&png_, &info_, nullptr); }

  // Runs `step`, a few libpng calls; libpng reports an error by jumping back
  // here, which then throws. `step` must hold nothing that needs destroying.
  template <class Step>
  void Run(const Step& step) {
    if (LibpngStepFailed(png_, step) && !firstRowWhole_)
      throw PaletteError(std::string("not a decodable PNG (") + message_ + ")");
  }

  // From here on, reading stops once the first row is whole: libpng would
  // otherwise inflate all the data after it when that row is also the last
  // (a 256 x 1 strip), however much that is. Row 0 is whole after the last
  // pass that holds it: the only pass of a plain image; of an interlaced
  // one the sixth, or the first for an image one pixel wide.
  void StopAfterTheFirstRow() {
    const bool interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    lastPassOfFirstRow_ = interlaced && png_get_image_width(png_, info_) > 1 ? 5 : 0;
    stopAfterFirstRow_ = true;
  }

  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  // Past the first row: a later pass, or a later row of its last pass.
  bool PastTheFirstRow() const {
    const png_byte pass = png_get_current_pass_number(png_);
    return pass > lastPassOfFirstRow_ ||
           (pass == lastPassOfFirstRow_ && png_get_current_row_number(png_) > 0);
  }

  static void ReadFromBytes(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<PngStripReader*>(png_get_io_ptr(png));
    if (reader->stopAfterFirstRow_ && reader->PastTheFirstRow()) {
      reader->firstRowWhole_ = true;
      png_error(png, "the first row is whole");
    }
    if (count > reader->bytes_.size() - reader->at_) png_error(png, "the file ends early");
    std::memcpy(out, reader->bytes_.data() + reader->at_, count);
    reader->at_ += count;
  }
  static void OnError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<PngStripReader*>(png_get_error_ptr(png));
    std::snprintf(reader->message_, sizeof reader->message_, "%s", message);
    png_longjmp(png, 1);
  }
  static void OnWarning(png_structp, png_const_charp) {}

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  char message_[200] = {};
  bool stopAfterFirstRow_ = false;
  int lastPassOfFirstRow_ = 0;
  bool firstRowWhole_ = false;
};

}  // namespace

CustomPalette ReadPngPalette(std::span<const uint8_t> bytes) {
  if (bytes.empty()) throw PaletteError("empty file; expected a PNG");
  PngStripReader reader(bytes);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  reader.Run([&] {
    png_read_info(reader.Png(), reader.Info());
    width = png_get_image_width(reader.Png(), reader.Info());
    height = png_get_image_height(reader.Png(), reader.Info());
  });
  if (width > kMaxPaletteColors) {
    throw PaletteError("the first row has " + std::to_string(width) +
                       " pixels; a palette holds at most 256 colours");
  }
  if (height > kMaxPngRows) {
    throw PaletteError(std::to_string(height) + " rows; a palette strip has at most " +
                       std::to_string(kMaxPngRows) + " (only its first row is read)");
  }
  // Only what fills the first row is decoded, so that data past it (however
  // much it would inflate to) is never read: one row of a plain file; of an
  // interlaced one, whose last pass holds odd rows only, the rows of the
  // passes before it (at most 256 x 4096 pixels).
  const bool interlaced = png_get_interlace_type(reader.Png(), reader.Info()) != PNG_INTERLACE_NONE;
  const png_uint_32 rowsRead = interlaced ? height : 1;
  std::vector<uint8_t> pixels(size_t{width} * rowsRead * 4);
  reader.Run([&] {
    png_set_expand(reader.Png());
    png_set_scale_16(reader.Png());
    png_set_gray_to_rgb(reader.Png());
    png_set_add_alpha(reader.Png(), 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(reader.Png());
    png_read_update_info(reader.Png(), reader.Info());
    reader.StopAfterTheFirstRow();
    if (png_get_rowbytes(reader.Png(), reader.Info()) != size_t{width} * 4) {
      png_error(reader.Png(), "unexpected row size");
    }
    const int passesRead = interlaced ? passes - 1 : 1;
    for (int pass = 0; pass < passesRead; ++pass) {
      for (png_uint_32 y = 0; y < rowsRead; ++y) {
        png_read_row(reader.Png(), pixels.data() + size_t{y} * width * 4, nullptr);
      }
    }
  });
  // Laid over black: each channel times alpha, rounded.
  const auto over = [](uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); };
  std::vector<ColorStop> colors;
  for (png_uint_32 x = 0; x < width; ++x) {
    const uint8_t* pixel = pixels.data() + size_t{x} * 4;
    colors.push_back(
        {0, over(pixel[0], pixel[3]), over(pixel[1], pixel[3]), over(pixel[2], pixel[3])});
  }
  return {SpreadOrRefuse(std::move(colors)), {}};
}

namespace {

ColorStop StopOf(const Bgr& color) {
  return {0, color.red, color.green, color.blue};
}

// A name on one line of a text file.
std::string OneLine(std::string_view name) {
  std::string line(name);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return line;
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace

std::optional<PaletteFileFormat> PaletteFormatFromPath(const std::filesystem::path& path) {
  const PaletteFileInfo* row =
      RowWithExtension(kPaletteFileFormats, &PaletteFileInfo::extension, path);
  return row != nullptr ? std::optional(row->format) : std::nullopt;
}

std::string PaletteExtensionsText() {
  return NamesText(kPaletteFileFormats, &PaletteFileInfo::extension);
}

std::vector<uint8_t> WriteGplPalette(const Palette& palette, std::string_view name) {
  std::string text = "GIMP Palette\nName: " + OneLine(name) + "\nColumns: 16\n#\n";
  for (size_t heat = 0; heat < palette.size(); ++heat) {
    const Bgr& c = palette[heat];
    char row[40];
    std::snprintf(row, sizeof row, "%3d %3d %3d\theat %zu\n", c.red, c.green, c.blue, heat);
    text += row;
  }
  return Bytes(text);
}

std::vector<uint8_t> WriteHexPalette(const Palette& palette, std::string_view /*name*/) {
  std::string text;
  for (const Bgr& color : palette) text += HexColor(StopOf(color)) + "\n";
  return Bytes(text);
}

std::vector<uint8_t> WritePalPalette(const Palette& palette, std::string_view /*name*/) {
  // Line ends as the format's home system writes them.
  std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
  for (const Bgr& c : palette) {
    text += std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) +
            "\r\n";
  }
  return Bytes(text);
}

std::vector<uint8_t> WritePngPalette(const Palette& palette, std::string_view /*name*/) {
  RgbImage strip{static_cast<int32_t>(palette.size()), 1, 3, {}};
  for (const Bgr& c : palette) strip.bytes.insert(strip.bytes.end(), {c.red, c.green, c.blue});
  return EncodePng(strip);
}

CustomPalette ParsePaletteFile(std::span<const uint8_t> bytes, PaletteFileFormat format) {
  return RowOf(kPaletteFileFormats, format).read(bytes);
}

std::vector<uint8_t> EncodePaletteFile(const Palette& palette, PaletteFileFormat format,
                                       std::string_view name) {
  return RowOf(kPaletteFileFormats, format).write(palette, name);
}

namespace {

PaletteFileFormat KnownFormat(const std::filesystem::path& path) {
  const std::optional<PaletteFileFormat> format = PaletteFormatFromPath(path);
  if (!format) {
    throw PaletteError(path.string() + ": unknown palette file type; expected " +
                       PaletteExtensionsText());
  }
  return *format;
}

}  // namespace

CustomPalette PaletteFromFileBytes(std::span<const uint8_t> bytes,
                                   const std::filesystem::path& path) {
  const PaletteFileFormat format = KnownFormat(path);
  static_assert(kMaxPaletteFileBytes % (1024 * 1024) == 0);
  if (bytes.size() > kMaxPaletteFileBytes) {
    throw PaletteError(path.string() + ": cannot read the file: it is larger than " +
                       std::to_string(kMaxPaletteFileBytes / (1024 * 1024)) + " MiB");
  }
  CustomPalette palette;
  try {
    palette = ParsePaletteFile(bytes, format);
  } catch (const PaletteError& refused) {
    throw PaletteError(path.string() + ": " + refused.what());
  }
  if (palette.name.empty()) palette.name = Utf8OrLatin1(path.stem().string());
  return palette;
}

CustomPalette LoadPaletteFile(const std::filesystem::path& path) {
  KnownFormat(path);  // an unknown type is refused before the file is read
  return PaletteFromFileBytes(ReadPaletteFileBytes(path), path);
}

std::vector<uint8_t> SavablePaletteFile(const Palette& palette, PaletteFileFormat format,
                                        std::string_view name) {
  std::vector<uint8_t> bytes = EncodePaletteFile(palette, format, name);
  if (bytes.size() > kMaxPaletteFileBytes) {
    throw PaletteError("the palette file would take " + std::to_string(bytes.size()) +
                       " bytes, more than the " +
                       std::to_string(kMaxPaletteFileBytes / (1024 * 1024)) +
                       " MiB a palette file may hold; its name alone is " +
                       std::to_string(name.size()) + " bytes");
  }
  // Whatever else would be refused when it is read back is refused now.
  try {
    ParsePaletteFile(bytes, format);
  } catch (const PaletteError& refused) {
    throw PaletteError(std::string("the palette file would not load again: ") + refused.what());
  }
  return bytes;
}

void SavePaletteFile(const std::filesystem::path& path, const Palette& palette,
                     std::string_view name) {
  std::vector<uint8_t> bytes;
  try {
    bytes = SavablePaletteFile(palette, KnownFormat(path), name);
  } catch (const PaletteError& refused) {
    // An unknown type already names the file.
    if (!PaletteFormatFromPath(path)) throw;
    throw PaletteError(path.string() + ": " + refused.what());
  }
  WriteFileAtomically(path, bytes);
}

std::string PaletteDisplayName(const PaletteSelection& selection) {
  if (!selection.custom) return std::string(PaletteName(selection.kind));
  return selection.custom->name.empty() ? "custom" : selection.custom->name;
}

}  // namespace torvelin
