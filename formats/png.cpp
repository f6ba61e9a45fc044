#include "formats/png.h"

#include <png.h>
#include <stdio.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace torvelin {

namespace {

// A memory stream that grows as libpng writes, so the picture is
// compressed once, straight into its final bytes.
struct MemoryStream {
  char* data = nullptr;
  size_t size = 0;
  FILE* file = nullptr;
  MemoryStream() : file(open_memstream(&data, &size)) {
    if (file == nullptr) throw std::runtime_error("PNG encoding failed: out of memory");
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  ~MemoryStream() {
    if (file != nullptr) std::fclose(file);
    std::free(data);
  }
};

}  // namespace

std::vector<uint8_t> EncodePng(const RgbImage& sheet) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(sheet.width);
  image.height = static_cast<png_uint_32>(sheet.height);
  image.format = sheet.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const png_int_32 rowStride = sheet.width * sheet.channels;

  MemoryStream stream;
  if (!png_image_write_to_stdio(&image, stream.file, 0, sheet.bytes.data(), rowStride, nullptr)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  if (std::fflush(stream.file) != 0) throw std::runtime_error("PNG encoding failed: out of memory");
  return {reinterpret_cast<uint8_t*>(stream.data),
          reinterpret_cast<uint8_t*>(stream.data) + stream.size};
}

}  // namespace torvelin
