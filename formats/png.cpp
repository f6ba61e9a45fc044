#include "formats/png.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace torvelin {

std::vector<uint8_t> EncodePng(const RgbImage& sheet) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(sheet.width);
  image.height = static_cast<png_uint_32>(sheet.height);
  image.format = sheet.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const png_int_32 rowStride = sheet.width * sheet.channels;

  // The first call only measures; libpng keeps no state between the calls.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, sheet.bytes.data(), rowStride,
                                 nullptr)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, sheet.bytes.data(), rowStride,
                                 nullptr)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace torvelin
