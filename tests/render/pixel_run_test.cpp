// Pixels written several at a time against the plain byte-by-byte lookup
// they replaced, which stays here as the reference.
#include "render/pixel_run.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "render/frame_render.h"

namespace torvelin {
namespace {

// The reference: each heat's `channels` bytes, first byte lowest in the
// packed entry, repeated `scale` times.
std::vector<uint8_t> PlainPixels(const std::vector<uint8_t>& heats, const PackedPixels& pixels,
                                 size_t channels, int32_t scale) {
  std::vector<uint8_t> out;
  for (const uint8_t heat : heats) {
    for (int32_t copy = 0; copy < scale; ++copy) {
      for (size_t byte = 0; byte < channels; ++byte) {
        // Shifting by 8 * byte emits the lowest byte first whatever the machine's byte order: an
        // entry of 0x332211 gives 0x11, 0x22, 0x33.
        out.push_back(static_cast<uint8_t>(pixels[heat] >> (8 * byte)));
      }
    }
  }
  return out;
}

// The generator is passed by reference, so successive calls continue one sequence and each
// combination gets a new table.
PackedPixels RandomTable(size_t channels, std::mt19937& bits) {
  PackedPixels table{};
  for (uint32_t& entry : table) {
    entry = static_cast<uint32_t>(bits());
    // With three channels the top byte is cleared, since only the lower three belong to the pixel.
    if (channels == 3) entry &= 0xFFFFFF;
  }
  return table;
}

std::vector<uint8_t> RandomHeats(size_t count, std::mt19937& bits) {
  std::vector<uint8_t> heats(count);
  // The generator yields 32 bits, and its top eight give a heat from 0 to 255, so the whole table
  // can be reached.
  for (uint8_t& heat : heats) heat = static_cast<uint8_t>(bits() >> 24);
  return heats;
}

TEST(PixelRun, EveryLengthChannelCountAndScaleMatchesThePlainLookup) {
  // A fixed seed makes a failing combination repeat on the next run.
  std::mt19937 bits(4242);
  constexpr uint8_t kGuard = 0xA5;
  constexpr size_t kGuardBytes = 16;
  // Every length up to a few eight-pixel groups, a piece of repeated heats
  // and more, and a field's row.
  std::vector<size_t> counts;
  for (size_t count = 0; count <= 40; ++count) counts.push_back(count);
  for (const size_t count : {63u, 64u, 65u, 255u, 256u, 257u, 513u}) counts.push_back(count);
  for (const size_t channels : {3u, 4u}) {
    for (int32_t scale = 1; scale <= 8; ++scale) {
      for (const size_t count : counts) {
        const PackedPixels table = RandomTable(channels, bits);
        const std::vector<uint8_t> heats = RandomHeats(count, bits);
        const std::vector<uint8_t> expected = PlainPixels(heats, table, channels, scale);
        // Guard bytes on both sides catch a write outside the run.
        std::vector<uint8_t> out(expected.size() + 2 * kGuardBytes, kGuard);
        // The run starts just after the front guard. With a count of 0 the buffer is nothing but
        // guards, so even one stray byte is noticed.
        WriteScaledPixels(heats.data(), count, table, channels, scale, out.data() + kGuardBytes);
        const std::vector<uint8_t> written(out.begin() + kGuardBytes, out.end() - kGuardBytes);
        ASSERT_EQ(written, expected)
            << channels << " channels, scale " << scale << ", " << count << " pixels";
        for (size_t i = 0; i < kGuardBytes; ++i) {
          ASSERT_EQ(out[i], kGuard) << "before the run, " << count << " pixels";
          ASSERT_EQ(out[out.size() - 1 - i], kGuard) << "after the run, " << count << " pixels";
        }
        // At scale 1 the direct writers must give the same bytes as the scaled one. Each handles a
        // single channel count, so the test picks the writer to match the table.
        if (scale == 1) {
          std::vector<uint8_t> direct(expected.size());
          (channels == 3 ? WriteThreeBytePixels : WriteFourBytePixels)(heats.data(), count, table,
                                                                       direct.data());
          ASSERT_EQ(direct, expected) << channels << " channels, " << count << " pixels";
        }
      }
    }
  }
}

TEST(PixelRun, ScaleOrChannelsOutsideWhatIsWrittenAreRefused) {
  const PackedPixels table{};
  const uint8_t heat = 0;
  // Eight bytes are far too few for the last call, which would need 4 * 513 = 2052, so the refusal
  // must come before anything is written.
  uint8_t out[8];
  EXPECT_THROW(WriteScaledPixels(&heat, 1, table, 2, 1, out), std::invalid_argument);
  EXPECT_THROW(WriteScaledPixels(&heat, 1, table, 3, 0, out), std::invalid_argument);
  EXPECT_THROW(WriteScaledPixels(&heat, 1, table, 4, 513, out), std::invalid_argument);
}

// The frame renderer as it was written first: three byte stores a cell.
Image24 PlainFrame(const HeatField& heat, const Palette& palette) {
  // Fetching the row pointer afresh for each y keeps this reference independent of how rows follow
  // one another in memory.
  Image24 frame(heat.Width(), heat.Height());
  for (int32_t y = 0; y < heat.Height(); ++y) {
    uint8_t* pixel = frame.Row(y);
    for (int32_t x = 0; x < heat.Width(); ++x, pixel += 3) {
      const Bgr& colour = palette[heat.At(x, y)];
      pixel[0] = colour.blue;
      pixel[1] = colour.green;
      pixel[2] = colour.red;
    }
  }
  return frame;
}

TEST(PixelRun, FramesOfRandomHeatAndPaletteMatchThePlainRenderer) {
  struct Size {
    int32_t w, h;
  };
  // Widths of 1, 3, 5 and 7 are shorter than a group of eight pixels, 255 ends one short of a
  // whole group, and 64 and 256 divide evenly.
  const Size sizes[] = {{1, 1}, {1, 7},   {3, 1},   {3, 3},    {5, 2},
                        {7, 9}, {64, 64}, {255, 3}, {256, 256}};
  std::mt19937 bits(77);
  for (const Size size : sizes) {
    HeatField field(size.w, size.h);
    for (uint8_t& cell : field.Cells()) cell = static_cast<uint8_t>(bits() >> 24);
    Palette palette;
    for (Bgr& colour : palette) {
      // One draw supplies a whole colour: its low byte becomes blue, the next green and the third
      // red, while the top byte is dropped.
      const auto b = static_cast<uint32_t>(bits());
      colour = {static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8),
                static_cast<uint8_t>(b >> 16)};
    }
    Image24 frame(size.w, size.h);
    RenderFrame(field, palette, frame);
    EXPECT_EQ(frame, PlainFrame(field, palette)) << size.w << "x" << size.h;
  }
}

}  // namespace
}  // namespace torvelin
