/*
 * Checks that palette files parse, load, encode and save as expected, using small inputs built in
 * memory, files written to temporary folders and a few stored PNG strips. The table-driven part
 * feeds bytes and a format to the parser and compares either the resulting stops and name or the
 * complete refusal text, so rewording a message means editing the matching case. The round-trip
 * part goes from palette to bytes, to stops, and back to a palette through PaletteFromStops, which
 * links encoder and parser. The remaining tests work on paths: format by extension, size and
 * file-type limits, fallback names, and refusals that must leave no file behind.
 */
#include "palettes/palette_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "formats/png.h"
#include "palettes/palette_file_read.h"
#include "settings/palette_text.h"
#include "settings/preset.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteText;

// A PNG of `width` x `height`, pixel (x, y) coloured (x, y, 7 * x).
std::vector<uint8_t> PngOf(int32_t width, int32_t height) {
  RgbImage image{width, height, 3, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The casts keep the low eight bits, so from x = 37 on the blue value wraps: 7 * 37 = 259
      // becomes 3. The tests that compare PngOf colours use three columns, where nothing wraps.
      image.bytes.insert(image.bytes.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                             static_cast<uint8_t>(7 * x)});
    }
  }
  return EncodePng(image);
}

// A PNG of `width` x `height` (pixel (x, y) coloured (x, y, 7 * x), as
// PngOf) cut off soon after what fills its first row: row 0 of a plain
// file, the passes before the last of an interlaced one. Its data goes on
// for a while (black rows, as much as 16 MiB of zeros inflate to) and the
// file ends in the middle of it, where its data chunk says 16 MiB more
// follow: a decoder that read on would find the file too short.
std::vector<uint8_t> PngCutOffPastTheFirstRow(uint32_t width, uint32_t height, bool interlaced) {
  // One interlace pass: the first column and row it covers, then the step to the next column and
  // row.
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  // These are the first six Adam7 passes. The seventh carries just the odd rows, so row 0 is
  // complete without it. In the plain case the row step equals the height, which makes the loop
  // below stop after y = 0.
  const std::vector<Pass> passes = interlaced
                                       ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                           {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}}
                                       : std::vector<Pass>{{0, 0, 1, height}};
  std::vector<uint8_t> raw;
  for (const Pass& pass : passes) {
    // A pass that starts right of the picture must add nothing, not even a filter byte. At width 3
    // the second pass starts at x = 4 and is skipped. For 3 x 1 interlaced, only the passes
    // starting at columns 0, 2 and 1 write, in that order, each one filter byte and one pixel: 12
    // bytes in total.
    for (uint32_t y = pass.y; y < height && pass.x < width; y += pass.dy) {
      raw.push_back(0);  // no filter
      for (uint32_t x = pass.x; x < width; x += pass.dx) {
        raw.insert(raw.end(),
                   {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(7 * x)});
      }
    }
  }
  // Inflated, these zeros read as rows with filter byte 0 and black pixels. They go far beyond
  // what the small pictures need: a plain 3 x 1 picture takes 1 + 3 * 3 = 10 bytes.
  std::vector<uint8_t> zeros(size_t{16} << 20);
  // One buffer takes the output of both deflate calls. 1 MiB is ample because a long run of zeros
  // shrinks to a tiny fraction of its length.
  std::vector<uint8_t> data(1 << 20);
  // The zeroed struct makes zlib use its default allocators; deflateInit reads those fields, so
  // they must be set before it.
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  stream.next_out = data.data();
  stream.avail_out = static_cast<uInt>(data.size());
  stream.next_in = raw.data();
  stream.avail_in = static_cast<uInt>(raw.size());
  // The sync flush pushes out everything given so far, up to a byte boundary. Without it zlib
  // could hold back the first row, and the row would not be readable by itself. Neither call uses
  // Z_FINISH, so the stream has no end marker.
  deflate(&stream, Z_SYNC_FLUSH);
  stream.next_in = zeros.data();
  stream.avail_in = static_cast<uInt>(zeros.size());
  deflate(&stream, Z_SYNC_FLUSH);
  // total_out covers both calls, and has to be read while the stream is still open.
  data.resize(stream.total_out);
  deflateEnd(&stream);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // PNG stores its integers with the high byte first. The lambda appends to png itself, so the
  // order of the calls below is the order of the fields in the file.
  const auto bigEndian = [&png](uint32_t value) {
    png.insert(png.end(), {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                           static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
  };
  // The chunk type is put in the same buffer as the fields because a PNG chunk's checksum covers
  // type and data, but not the length.
  std::vector<uint8_t> header = {'I', 'H', 'D', 'R'};
  for (const uint32_t side : {width, height}) {
    header.insert(header.end(), {static_cast<uint8_t>(side >> 24), static_cast<uint8_t>(side >> 16),
                                 static_cast<uint8_t>(side >> 8), static_cast<uint8_t>(side)});
  }
  // 8 bits per sample, colour type 2 (RGB), the standard compression and filter methods, then the
  // interlace flag. RGB at 8 bits is what makes the three bytes per pixel above correct.
  header.insert(header.end(), {8, 2, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
  // The length counts the data without the type: 4 + 4 for the sides and 5 single bytes make 13,
  // although header holds 17.
  bigEndian(13);
  png.insert(png.end(), header.begin(), header.end());
  bigEndian(static_cast<uint32_t>(crc32(0, header.data(), static_cast<uInt>(header.size()))));
  // The stated length is 16 MiB more than the bytes that follow. The file then ends inside this
  // chunk, with neither its checksum nor an IEND chunk.
  bigEndian(static_cast<uint32_t>(data.size()) + (16u << 20));
  png.insert(png.end(), {'I', 'D', 'A', 'T'});
  png.insert(png.end(), data.begin(), data.end());
  return png;
}

// One row of the parsing tables. An empty error marks input that must be accepted; otherwise stops
// and name are not looked at, and the refusal rows leave them empty.
struct ParseCase {
  const char* label;
  PaletteFileFormat format;
  std::vector<uint8_t> bytes;
  std::vector<ColorStop> stops;  // expected when `error` is empty
  std::string name;
  std::string error;  // the whole message, when refused
};

// GoogleTest prints a parameter through this operator. The instantiations give no name generator,
// so the tests are numbered and the label is what tells a reader which row failed.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
  return out << c.label;
}

// Holds no state; it exists to carry the parameter. The instantiations below run the same test
// body under the prefixes Gpl, Hex, Pal and Png, which also keeps them apart from the plain TEST
// entries that reuse this suite name.
class PaletteFileParsing : public ::testing::TestWithParam<ParseCase> {};

// ParsePaletteFile must throw PaletteError for a refusal row. The ADD_FAILURE after the call
// catches input that was wrongly accepted, and an exception of another type is not caught here and
// fails the test too.
TEST_P(PaletteFileParsing, GivesTheStopsOrNamesTheFault) {
  const ParseCase& c = GetParam();
  if (c.error.empty()) {
    const CustomPalette palette = ParsePaletteFile(c.bytes, c.format);
    EXPECT_EQ(palette.stops, c.stops);
    EXPECT_EQ(palette.name, c.name);
  } else {
    try {
      ParsePaletteFile(c.bytes, c.format);
      ADD_FAILURE() << "accepted";
    } catch (const PaletteError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

using F = PaletteFileFormat;
// A stop is written as heat, red, green, blue, with heat running from 0 to 255.
constexpr ColorStop kBlackAt0{0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Gpl, PaletteFileParsing,
    ::testing::Values(
        ParseCase{"three_colours_spread",
                  F::Gpl,
                  Bytes("GIMP Palette\nName: Ember glow\nColumns: 4\n# a comment\n\n"
                        "  0   0   0\tBlack\n255\t128 0 orange  red\n255 255 255\n"),
                  {kBlackAt0, {128, 255, 128, 0}, {255, 255, 255, 255}},
                  "Ember glow",
                  ""},
        // Older tools write names in Latin-1; the name becomes UTF-8.
        ParseCase{"latin1_name",
                  F::Gpl,
                  Bytes("GIMP Palette\nName: Gl\xfchen\n0 0 0\n"),
                  {kBlackAt0},
                  "Gl\xc3\xbchen",
                  ""},
        ParseCase{"utf8_name_kept",
                  F::Gpl,
                  Bytes("GIMP Palette\nName: Gl\xc3\xbchen\n0 0 0\n"),
                  {kBlackAt0},
                  "Gl\xc3\xbchen",
                  ""},
        ParseCase{"crlf_and_one_colour",
                  F::Gpl,
                  Bytes("GIMP Palette\r\n10 20 30\r\n"),
                  {{0, 10, 20, 30}},
                  "",
                  ""},
        ParseCase{"not_gimp",
                  F::Gpl,
                  Bytes("GIMP palette\n0 0 0\n"),
                  {},
                  "",
                  "line 1 \"GIMP palette\": expected \"GIMP Palette\""},
        ParseCase{"empty", F::Gpl, {}, {}, "", "empty file; expected \"GIMP Palette\" on line 1"},
        ParseCase{"no_colours",
                  F::Gpl,
                  Bytes("GIMP Palette\nName: x\n"),
                  {},
                  "",
                  "no colours; expected 1 to 256"},
        ParseCase{"out_of_range",
                  F::Gpl,
                  Bytes("GIMP Palette\n# c\n1 2 256 too hot\n"),
                  {},
                  "",
                  "line 3 \"1 2 256 too hot\": 256 is out of range; expected 0..255"},
        ParseCase{"two_numbers",
                  F::Gpl,
                  Bytes("GIMP Palette\n1 2\n"),
                  {},
                  "",
                  "line 2 \"1 2\": expected three numbers 0..255 (red green blue), then a name"},
        ParseCase{"negative",
                  F::Gpl,
                  Bytes("GIMP Palette\n1 -2 3\n"),
                  {},
                  "",
                  "line 2 \"1 -2 3\": expected three numbers 0..255 (red green blue), then a "
                  "name"},
        ParseCase{"control_bytes_shown_safely",
                  F::Gpl,
                  Bytes(std::string("GIMP Palette\nx\0\x1b", 16)),
                  {},
                  "",
                  "line 2 \"x??\": expected three numbers 0..255 (red green blue), then a name"}));

// Blank lines, surrounding spaces, CRLF endings and a missing final newline are accepted, with
// digits in either case. Three-digit shorthand is not. A file of blank lines has bytes but no
// colours, hence a different message from the one for an empty GIMP file.
INSTANTIATE_TEST_SUITE_P(
    Hex, PaletteFileParsing,
    ::testing::Values(
        ParseCase{"with_and_without_hash",
                  F::Hex,
                  Bytes("#000000\n\nFF8000\r\n  ffffff  \n"),
                  {kBlackAt0, {128, 255, 128, 0}, {255, 255, 255, 255}},
                  "",
                  ""},
        ParseCase{"two_colours_at_the_ends",
                  F::Hex,
                  Bytes("102030\n405060"),
                  {{0, 0x10, 0x20, 0x30}, {255, 0x40, 0x50, 0x60}},
                  "",
                  ""},
        ParseCase{"short",
                  F::Hex,
                  Bytes("000000\nfff\n"),
                  {},
                  "",
                  "line 2 \"fff\": not a colour; expected RRGGBB or #RRGGBB (hex digits)"},
        ParseCase{"not_hex",
                  F::Hex,
                  Bytes("00000g\n"),
                  {},
                  "",
                  "line 1 \"00000g\": not a colour; expected RRGGBB or #RRGGBB (hex digits)"},
        ParseCase{"empty", F::Hex, Bytes("\n \n"), {}, "", "no colours; expected 1 to 256"}));

INSTANTIATE_TEST_SUITE_P(
    Pal, PaletteFileParsing,
    ::testing::Values(
        ParseCase{"crlf",
                  F::Pal,
                  Bytes("JASC-PAL\r\n0100\r\n3\r\n0 0 0\r\n255 128 0\r\n255 255 255\r\n"),
                  {kBlackAt0, {128, 255, 128, 0}, {255, 255, 255, 255}},
                  "",
                  ""},
        ParseCase{"wrong_header",
                  F::Pal,
                  Bytes("JASC-PAL\n0200\n1\n0 0 0\n"),
                  {},
                  "",
                  "line 2 \"0200\": expected \"0100\""},
        ParseCase{"header_only",
                  F::Pal,
                  Bytes("JASC-PAL\n"),
                  {},
                  "",
                  "the file ends before line 2; expected \"0100\""},
        ParseCase{"count_too_big",
                  F::Pal,
                  Bytes("JASC-PAL\n0100\n257\n"),
                  {},
                  "",
                  "line 3 \"257\": expected a colour count in 1..256"},
        ParseCase{"fewer_than_counted",
                  F::Pal,
                  Bytes("JASC-PAL\n0100\n3\n0 0 0\n1 1 1\n"),
                  {},
                  "",
                  "the file ends after 2 colours; line 3 says 3"},
        ParseCase{"more_than_counted",
                  F::Pal,
                  Bytes("JASC-PAL\n0100\n1\n0 0 0\n1 1 1\n"),
                  {},
                  "",
                  "line 5 \"1 1 1\": more colours than the 1 line 3 says"},
        ParseCase{"four_numbers",
                  F::Pal,
                  Bytes("JASC-PAL\n0100\n1\n0 0 0 0\n"),
                  {},
                  "",
                  "line 4 \"0 0 0 0\": expected three numbers 0..255, no more"},
        ParseCase{"out_of_range",
                  F::Pal,
                  Bytes("JASC-PAL\n0100\n1\n0 999 0\n"),
                  {},
                  "",
                  "line 4 \"0 999 0\": 999 is out of range; expected 0..255"}));

// The size limits are tested one past the edge: 257 pixels against 256, and 4097 rows against
// 4096. The cut-off pictures stay below both limits, so the missing data is the one thing that
// could get them refused. At width 3 the interlaced ones need passes one, four and six to fill row
// 0, which shows that the reader does not stop after the first pass.
INSTANTIATE_TEST_SUITE_P(
    Png, PaletteFileParsing,
    ::testing::Values(
        // Only the first row counts: (x, 0, 7x).
        ParseCase{"first_row_of_three",
                  F::Png,
                  PngOf(3, 2),
                  {{0, 0, 0, 0}, {128, 1, 0, 7}, {255, 2, 0, 14}},
                  "",
                  ""},
        ParseCase{"too_wide",
                  F::Png,
                  PngOf(257, 1),
                  {},
                  "",
                  "the first row has 257 pixels; a palette holds at most 256 colours"},
        ParseCase{"too_tall",
                  F::Png,
                  PngOf(1, 4097),
                  {},
                  "",
                  "4097 rows; a palette strip has at most 4096 (only its first row is read)"},
        ParseCase{"not_png",
                  F::Png,
                  Bytes("GIMP Palette\n"),
                  {},
                  "",
                  "not a decodable PNG (Not a PNG file)"},
        // Decoding stops once the first row is whole: data past it, however
        // much it would inflate to, is never read (here, it is not there).
        ParseCase{"plain_data_past_the_first_row_unread",
                  F::Png,
                  PngCutOffPastTheFirstRow(3, 4000, false),
                  {{0, 0, 0, 0}, {128, 1, 0, 7}, {255, 2, 0, 14}},
                  "",
                  ""},
        ParseCase{"interlaced_last_pass_unread",
                  F::Png,
                  PngCutOffPastTheFirstRow(3, 9, true),
                  {{0, 0, 0, 0}, {128, 1, 0, 7}, {255, 2, 0, 14}},
                  "",
                  ""},
        // A strip of one row: what follows its data is not read either.
        ParseCase{"one_row_data_after_it_unread",
                  F::Png,
                  PngCutOffPastTheFirstRow(3, 1, false),
                  {{0, 0, 0, 0}, {128, 1, 0, 7}, {255, 2, 0, 14}},
                  "",
                  ""},
        ParseCase{"one_interlaced_row_data_after_it_unread",
                  F::Png,
                  PngCutOffPastTheFirstRow(3, 1, true),
                  {{0, 0, 0, 0}, {128, 1, 0, 7}, {255, 2, 0, 14}},
                  "",
                  ""},
        ParseCase{"empty", F::Png, {}, {}, "", "empty file; expected a PNG"}));

TEST(PaletteFileParsing, MoreThan256ColoursAreRefusedAtTheLineOfThe257th) {
  std::string gpl = "GIMP Palette\n";
  std::string hex;
  for (int i = 0; i < 257; ++i) {
    gpl += "1 2 3\n";
    hex += "010203\n";
  }
  // The inner catch checks the text and throws again, because EXPECT_THROW can only see an
  // exception that leaves its block.
  EXPECT_THROW(
      {
        try {
          ParsePaletteFile(Bytes(gpl), F::Gpl);
        } catch (const PaletteError& e) {
          EXPECT_STREQ(e.what(), "line 258 \"1 2 3\": a 257th colour; a palette holds at most 256");
          throw;
        }
      },
      PaletteError);
  EXPECT_THROW(ParsePaletteFile(Bytes(hex), F::Hex), PaletteError);
  // Exactly 256 map one to one.
  hex.erase(hex.size() - 7);
  const CustomPalette palette = ParsePaletteFile(Bytes(hex), F::Hex);
  // The erase above drops the last 7 characters, one colour with its newline, leaving 256. They
  // then land on heats 0 to 255 one by one. The colours are identical, so this also shows that
  // repeated colours are not merged.
  EXPECT_TRUE(IsOneColorPerHeat(palette.stops));
}

TEST(PaletteFileParsing, TruncatedPngIsRefused) {
  std::vector<uint8_t> png = PngOf(16, 1);
  // The closing IEND chunk is 12 bytes long, so cutting 20 also removes the last 8 bytes of what
  // comes before it.
  png.resize(png.size() - 20);
  EXPECT_THROW(ParsePaletteFile(png, F::Png), PaletteError);
}

// A palette with many distinct colours, every heat different from the next.
Palette Rainbow() {
  // Red equals the heat, so no two entries are alike and a shifted or swapped entry is noticed.
  // Green wraps at 256: entry 100 is blue 155, green 700 - 512 = 188, red 100.
  Palette palette{};
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] =
        Bgr{static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i)};
  }
  return palette;
}

// File -> palette -> file for each format: the 256 colours come back, and a
// second encoding gives the same bytes.
TEST(PaletteFileRoundTrip, EveryFormatKeepsAll256Colours) {
  for (const PaletteFileInfo& info : kPaletteFileFormats) {
    SCOPED_TRACE(std::string(info.extension));
    for (const Palette& original : {Rainbow(), MakePalette(PaletteKind::Portal)}) {
      // The line break in the name would split the GIMP name line in two if it were written as it
      // is. The parsed name below shows it turned into a space.
      const std::vector<uint8_t> file = EncodePaletteFile(original, info.format, "Round\ntrip");
      const CustomPalette read = ParsePaletteFile(file, info.format);
      // Checked before blending: with a stop at every heat, PaletteFromStops has nothing to
      // interpolate, so the comparison that follows tests the stored colours themselves.
      EXPECT_TRUE(IsOneColorPerHeat(read.stops));
      const Palette colors = PaletteFromStops(read.stops);
      EXPECT_EQ(colors, original);
      EXPECT_EQ(EncodePaletteFile(colors, info.format, "Round\ntrip"), file);
      // Only the GIMP format is checked for a name here, since the parsing tables expect an empty
      // one from the other formats.
      if (info.format == F::Gpl) {
        EXPECT_EQ(read.name, "Round trip");
      }
    }
  }
}

// Three colours get stops at 0, 128 and 255. At heat 64 the red is 255 * 64 / 128 = 127.5,
// expected as 128. Bgr lists blue first, so red is the last number.
TEST(PaletteFileRoundTrip, AShortListIsSavedAsItsBlended256Colours) {
  const CustomPalette read = ParsePaletteFile(Bytes("000000\nff0000\nffffff\n"), F::Hex);
  const Palette blended = PaletteFromStops(read.stops);
  // Halfway between black at 0 and red at 128, then red to white.
  EXPECT_EQ(blended[64], (Bgr{0, 0, 128}));
  EXPECT_EQ(blended[128], (Bgr{0, 0, 255}));
  EXPECT_EQ(blended[255], (Bgr{255, 255, 255}));
  for (const PaletteFileInfo& info : kPaletteFileFormats) {
    // What is saved is the 256 blended colours, not the three stops. Reading them back must
    // therefore give the same palette, without a second round of blending changing it.
    const CustomPalette again =
        ParsePaletteFile(EncodePaletteFile(blended, info.format, ""), info.format);
    EXPECT_EQ(PaletteFromStops(again.stops), blended) << info.extension;
  }
}

TEST(PaletteFiles, FormatComesFromTheExtensionInAnyCase) {
  EXPECT_EQ(PaletteFormatFromPath("a/b.GPL"), F::Gpl);
  EXPECT_EQ(PaletteFormatFromPath("x.hex"), F::Hex);
  EXPECT_EQ(PaletteFormatFromPath("x.Pal"), F::Pal);
  EXPECT_EQ(PaletteFormatFromPath("x.png"), F::Png);
  EXPECT_EQ(PaletteFormatFromPath("x.act"), std::nullopt);
  // A bare "png" is a file name without an extension, so it has no format.
  EXPECT_EQ(PaletteFormatFromPath("png"), std::nullopt);
}

TEST(PaletteFiles, LoadNamesTheFileInEveryRefusal) {
  TempFolder folder;
  // Each entry fails for one reason. ok.txt holds a valid hex colour, so its extension alone gets
  // it refused, and big.hex is one byte over the limit.
  WriteText(folder / "bad.hex", "000000\nnope\n");
  WriteText(folder / "ok.txt", "000000\n");
  std::filesystem::create_directory(folder / "dir.gpl");
  WriteText(folder / "big.hex", std::string(kMaxPaletteFileBytes + 1, '\n'));
  // An ordinary blocking open of a pipe for reading waits for a writer, and there is none here. A
  // loader that opened it that way would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo((folder / "pipe.hex").c_str(), 0600), 0);
  const std::string dir = folder.Path().string() + "/";
  const std::pair<const char*, std::string> cases[] = {
      {"bad.hex", "line 2 \"nope\": not a colour; expected RRGGBB or #RRGGBB (hex digits)"},
      {"ok.txt", "unknown palette file type; expected .gpl, .hex, .pal or .png"},
      {"dir.gpl", "cannot read the file: it is a folder"},
      {"pipe.hex", "cannot read the file: it is not a regular file"},
      {"none.gpl", "cannot read the file: No such file or directory"},
      {"big.hex", "cannot read the file: it is larger than 1 MiB"},
  };
  for (const auto& [name, message] : cases) {
    try {
      LoadPaletteFile(folder / name);
      ADD_FAILURE() << name << " accepted";
    } catch (const PaletteError& e) {
      // The expected text is the path as it was given, a colon, and then the reason.
      EXPECT_EQ(std::string(e.what()), dir + name + ": " + message);
    }
  }
}

TEST(PaletteFiles, ReadsAFileOfExactlyTheLimit) {
  TempFolder folder;
  // The limit is inclusive. The replacement swaps 7 characters for 7, so the size stays exactly at
  // the limit, and the remaining blank lines add no colours.
  std::string text(kMaxPaletteFileBytes, '\n');
  text.replace(0, 7, "ff0000\n");
  WriteText(folder / "edge.hex", text);
  EXPECT_EQ(ReadPaletteFileBytes(folder / "edge.hex").size(), kMaxPaletteFileBytes);
  const CustomPalette palette = LoadPaletteFile(folder / "edge.hex");
  EXPECT_EQ(palette.stops, (std::vector<ColorStop>{{0, 255, 0, 0}}));
  // Without a name of its own the palette takes the file's.
  EXPECT_EQ(palette.name, "edge");
}

// Strips written by ImageMagick (tests/palettes/strips): read as stored, with
// alpha laid over black as round(c * a / 255), 16-bit samples scaled to 8
// bits whether or not the file tags its colour space.
TEST(PaletteFiles, PngStripsAreReadAsStored) {
  // The two grey strips share one expected value, so a reader that converted the tagged one by its
  // colour space would fail on it.
  const struct {
    const char* file;
    std::vector<ColorStop> stops;
  } cases[] = {
      {"half-white.png", {{0, 128, 128, 128}, {255, 255, 128, 0}}},
      {"grey16-untagged.png", {{0, 128, 128, 128}}},
      {"grey16-srgb.png", {{0, 128, 128, 128}}},
  };
  for (const auto& c : cases) {
    const CustomPalette palette =
        LoadPaletteFile(std::filesystem::path(TORVELIN_STRIPS_DIR) / c.file);
    EXPECT_EQ(palette.stops, c.stops) << c.file;
  }
}

// A file name that is not UTF-8 still gives a name a preset can hold.
TEST(PaletteFiles, AFileNameThatIsNotUtf8NamesThePaletteInUtf8) {
  TempFolder folder;
  // The byte 0xFC is u with an umlaut in Latin-1 but not valid UTF-8 by itself. It should come out
  // as the two bytes C3 BC, as with a Latin-1 name inside a GIMP file.
  WriteText(folder / "gl\xfcht.hex", "ff0000\n");
  const CustomPalette palette = LoadPaletteFile(folder / "gl\xfcht.hex");
  EXPECT_EQ(palette.name, "gl\xc3\xbcht");
  const Preset preset{{}, palette, {}, {}};
  // Going through JSON and back shows that the converted name survives in a stored preset.
  const PaletteSelection read = PresetFromJson(PresetToJson(preset)).palette;
  // This must be an ASSERT, because the next line dereferences the custom palette.
  ASSERT_TRUE(read.IsCustom());
  EXPECT_EQ(read.custom->name, "gl\xc3\xbcht");
}

TEST(PaletteFiles, SaveWritesByExtensionAndRefusesOthersWithoutWriting) {
  TempFolder folder;
  const Palette fire = MakePalette(PaletteKind::Fire);
  SavePaletteFile(folder / "fire.pal", fire, "fire");
  EXPECT_EQ(ReadBytes(folder / "fire.pal"), EncodePaletteFile(fire, F::Pal, "fire"));
  // The listing that follows proves that the refused save left nothing in the folder, not even a
  // temporary file.
  EXPECT_THROW(SavePaletteFile(folder / "fire.act", fire, "fire"), PaletteError);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"fire.pal"});
  // The string copies its 40 bytes within this one statement, while the buffer they come from
  // still exists. The expected prefix is 28 bytes, so 40 leave some context for a failure message.
  const std::string pal(reinterpret_cast<const char*>(ReadBytes(folder / "fire.pal").data()), 40);
  EXPECT_TRUE(pal.starts_with("JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n")) << pal;
}

// A file that would not load again is not written: a name that makes a
// GIMP palette larger than a palette file may be is refused naming the file
// and the limit, and nothing is shortened; formats without a name take it.
TEST(PaletteFiles, WhatWouldNotLoadAgainIsNotWritten) {
  TempFolder folder;
  const Palette fire = MakePalette(PaletteKind::Fire);
  // With this palette the GIMP file needs 1053876 - 1048576 = 5300 bytes besides the name. A name
  // 6000 bytes below the limit thus gives 1047876 bytes, which fits with 700 to spare. Changing
  // the palette or the encoder's layout shifts these numbers.
  const struct {
    const char* file;
    std::string name;
    std::string message;  // empty when it is written
  } rows[] = {
      {"long.gpl", std::string(kMaxPaletteFileBytes, 'n'),
       "the palette file would take 1053876 bytes, more than the 1 MiB a palette file may hold; "
       "its name alone is 1048576 bytes"},
      {"under.gpl", std::string(kMaxPaletteFileBytes - 6000, 'n'), ""},
      {"long.hex", std::string(kMaxPaletteFileBytes, 'n'), ""},
      {"long.png", std::string(kMaxPaletteFileBytes, 'n'), ""},
  };
  for (const auto& row : rows) {
    const auto path = folder / row.file;
    try {
      SavePaletteFile(path, fire, row.name);
      // Reaching this line means the save succeeded, so a row that expects a refusal fails here.
      // In the other direction, an unexpected refusal fails in the catch block, where the message
      // cannot equal the bare path and colon.
      EXPECT_EQ(row.message, "") << row.file << " was written";
      const CustomPalette read = LoadPaletteFile(path);
      EXPECT_EQ(PaletteFromStops(read.stops), fire) << row.file;
    } catch (const PaletteError& error) {
      EXPECT_EQ(std::string(error.what()), path.string() + ": " + row.message) << row.file;
      EXPECT_FALSE(std::filesystem::exists(path)) << row.file;
    }
  }
}

// A custom palette with an empty name is shown as "custom", so the display name is not blank.
TEST(PaletteFiles, DisplayNameIsTheBuiltInOrTheUsersOwn) {
  EXPECT_EQ(PaletteDisplayName(PaletteKind::Portal), "portal");
  EXPECT_EQ(PaletteDisplayName(CustomPalette{{kBlackAt0}, "Ember"}), "Ember");
  EXPECT_EQ(PaletteDisplayName(CustomPalette{{kBlackAt0}, ""}), "custom");
}

}  // namespace
}  // namespace torvelin
