/*
 * Writes uncompressed 24-bit BMP files. The sizes are worked out and checked first, then the
 * header is built field by field in memory and handed to the sink, and after it the pixel rows,
 * pulled from the source one by one through a single buffer. The overloads that return bytes end
 * in the same streaming encoder, the image one by wrapping the image as a row source.
 */
#include "formats/bmp.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace torvelin {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;

// The Put helpers append the low byte first, as BMP wants, whatever the byte order of the machine.
void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutI32(std::vector<uint8_t>& out, int32_t value) {
  PutU32(out, static_cast<uint32_t>(value));
}

}  // namespace

void EncodeBmp(const RowSource& rows, const ByteSink& out) {
  if (rows.channels != 3) throw std::invalid_argument("EncodeBmp: rows are not 24-bit");
  const uint64_t rowBytes = rows.RowBytes();
  // Rounds up to a multiple of four: 5 pixels are 15 bytes and take 16, while 4 pixels are 12 and
  // stay 12.
  const uint64_t paddedRowBytes = (rowBytes + 3) / 4 * 4;
  const uint64_t imageBytes = paddedRowBytes * static_cast<uint64_t>(rows.height);
  const uint64_t fileBytes = kPixelOffset + imageBytes;
  // The header holds sizes in 32 bits, so the sums are done in 64 and checked before the sink gets
  // its first byte.
  if (fileBytes > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("EncodeBmp: image too large for a BMP file");
  }

  std::vector<uint8_t> header;
  header.reserve(kPixelOffset);
  // File header.
  header.push_back('B');
  header.push_back('M');
  PutU32(header, static_cast<uint32_t>(fileBytes));
  PutU32(header, 0);  // two reserved words
  PutU32(header, kPixelOffset);
  // Info header; a positive height means rows are stored bottom-up.
  PutU32(header, kInfoHeaderSize);
  PutI32(header, rows.width);
  PutI32(header, rows.height);
  PutU16(header, 1);   // planes
  PutU16(header, 24);  // bits per pixel
  PutU32(header, 0);   // BI_RGB, no compression
  PutU32(header, static_cast<uint32_t>(imageBytes));
  PutI32(header, 0);  // horizontal resolution
  PutI32(header, 0);  // vertical resolution
  PutU32(header, 0);  // colours used
  PutU32(header, 0);  // important colours

  out(header);
  // One row at a time, bottom-up, its padding zero.
  std::vector<uint8_t> row(static_cast<size_t>(paddedRowBytes), 0);
  for (int32_t y = rows.height - 1; y >= 0; --y) {
    // The buffer is reused for every row; its padding stays zero because a row fills only the
    // first rowBytes.
    rows.fillRow(y, row.data());
    out(row);
  }
}

std::vector<uint8_t> EncodeBmp(const RowSource& rows) {
  return CollectBytes([&rows](const ByteSink& out) { EncodeBmp(rows, out); });
}

std::vector<uint8_t> EncodeBmp(const Image24& image) {
  // The lambda holds the image by reference, which is enough because encoding ends before this
  // returns. Bytes are copied in the image's own order.
  return EncodeBmp(RowSource{image.Width(), image.Height(), 3, [&image](int32_t y, uint8_t* row) {
                               std::memcpy(row, image.Row(y), image.RowBytes());
                             }});
}

}  // namespace torvelin
