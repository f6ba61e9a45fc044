#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/table_lookup.h"
#include "render/palette.h"
#include "settings/palette_choice.h"

namespace torvelin {

enum class PaletteFileFormat {
  Gpl,
  Hex,
  Pal,
  Png,
  kCount,  // not a format: how many there are
};

// Reading: the colours a file holds, as stops; throws PaletteError naming the
// line (or pixel) and what is wrong, without the file's name. Writing: the
// 256 colours, heat 0 first, with `name` where the format has room for one.
using PaletteReader = CustomPalette (*)(std::span<const uint8_t> bytes);
using PaletteWriter = std::vector<uint8_t> (*)(const Palette& palette, std::string_view name);

CustomPalette ReadGplPalette(std::span<const uint8_t> bytes);
CustomPalette ReadHexPalette(std::span<const uint8_t> bytes);
CustomPalette ReadPalPalette(std::span<const uint8_t> bytes);
CustomPalette ReadPngPalette(std::span<const uint8_t> bytes);
std::vector<uint8_t> WriteGplPalette(const Palette& palette, std::string_view name);
std::vector<uint8_t> WriteHexPalette(const Palette& palette, std::string_view name);
std::vector<uint8_t> WritePalPalette(const Palette& palette, std::string_view name);
std::vector<uint8_t> WritePngPalette(const Palette& palette, std::string_view name);

struct PaletteFileInfo {
  PaletteFileFormat format;
  std::string_view extension;  // lower case with the dot; chooses the format
  std::string_view caption;    // in file dialogs
  std::string_view mimeType;   // for downloads
  PaletteReader read;
  PaletteWriter write;
};

inline constexpr PaletteFileInfo kPaletteFileFormats[] = {
    {PaletteFileFormat::Gpl, ".gpl", "GIMP", "text/plain", &ReadGplPalette, &WriteGplPalette},
    {PaletteFileFormat::Hex, ".hex", "HEX", "text/plain", &ReadHexPalette, &WriteHexPalette},
    {PaletteFileFormat::Pal, ".pal", "JASC-PAL", "text/plain", &ReadPalPalette, &WritePalPalette},
    {PaletteFileFormat::Png, ".png", "PNG", "image/png", &ReadPngPalette, &WritePngPalette},
};
static_assert(RowsInEnumOrder(kPaletteFileFormats, &PaletteFileInfo::format));

// The format a file name's extension (any case) names, if any.
std::optional<PaletteFileFormat> PaletteFormatFromPath(const std::filesystem::path& path);
// ".gpl, .hex, .pal or .png": for messages.
std::string PaletteExtensionsText();
// "image/png", "text/plain": what a palette file of the format is, for downloads.
constexpr std::string_view MimeTypeOf(PaletteFileFormat format) {
  return RowOf(kPaletteFileFormats, format).mimeType;
}

// The colours a file holds, as stops: 256 colours one per heat, fewer spread
// evenly from heat 0 to 255, read by the format's row. Throws PaletteError
// naming the line (or pixel) and what is wrong, without the file's name.
CustomPalette ParsePaletteFile(std::span<const uint8_t> bytes, PaletteFileFormat format);

// The 256 colours as a file of the format, heat 0 first, written by the
// format's row; `name` goes where the format has room for one.
std::vector<uint8_t> EncodePaletteFile(const Palette& palette, PaletteFileFormat format,
                                       std::string_view name);

// Reads and parses a palette file chosen by its extension; without a name of
// its own the palette takes the file's stem. Throws PaletteError starting
// with the file's name.
CustomPalette LoadPaletteFile(const std::filesystem::path& path);
// The same for a file's bytes already at hand (a browser's file picker):
// `path` names it and chooses the format; more than kMaxPaletteFileBytes
// are refused as a file that large would be.
CustomPalette PaletteFromFileBytes(std::span<const uint8_t> bytes,
                                   const std::filesystem::path& path);
// EncodePaletteFile's bytes, checked to load again: a name so long that the
// file would be over kMaxPaletteFileBytes throws PaletteError saying so.
std::vector<uint8_t> SavablePaletteFile(const Palette& palette, PaletteFileFormat format,
                                        std::string_view name);
// Checks the extension and that the file loads again, then writes
// atomically. Throws PaletteError for an extension that names no format or
// a file that would not load (naming the file), FileWriteError when writing
// fails.
void SavePaletteFile(const std::filesystem::path& path, const Palette& palette,
                     std::string_view name);

// A name for the palette in use: the built-in one's, or the user's own.
std::string PaletteDisplayName(const PaletteSelection& selection);

}  // namespace torvelin
