#include "formats/png.h"

#include <png.h>
#include <stdio.h>

#include <cstdlib>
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

std::vector<uint8_t> WriteToMemory(png_image& image, const void* pixels, png_int_32 rowStride,
                                   const void* colourMap) {
  MemoryStream stream;
  if (!png_image_write_to_stdio(&image, stream.file, 0, pixels, rowStride, colourMap)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  if (std::fflush(stream.file) != 0) throw std::runtime_error("PNG encoding failed: out of memory");
  return {reinterpret_cast<uint8_t*>(stream.data),
          reinterpret_cast<uint8_t*>(stream.data) + stream.size};
}

}  // namespace

std::vector<uint8_t> EncodePng(const RgbImage& sheet) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(sheet.width);
  image.height = static_cast<png_uint_32>(sheet.height);
  image.format = sheet.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  return WriteToMemory(image, sheet.bytes.data(), sheet.width * sheet.channels, nullptr);
}

std::vector<uint8_t> EncodeIndexedPng(const IndexedImage& picture) {
  if (picture.colours.empty() || picture.colours.size() > 256) {
    throw std::runtime_error("PNG encoding failed: a palette of " +
                             std::to_string(picture.colours.size()) + " colours");
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = picture.alpha ? PNG_FORMAT_RGBA_COLORMAP : PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(picture.colours.size());
  // The colour map has as many channels per entry as the format.
  std::vector<uint8_t> colourMap;
  for (const std::array<uint8_t, 4>& colour : picture.colours) {
    colourMap.insert(colourMap.end(), colour.begin(), colour.begin() + (picture.alpha ? 4 : 3));
  }
  return WriteToMemory(image, picture.indices.data(), picture.width, colourMap.data());
}

}  // namespace torvelin
