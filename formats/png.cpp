#include "formats/png.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace torvelin {

namespace {

std::vector<uint8_t> WriteToMemory(png_image& image, const void* pixels, png_int_32 rowStride,
                                   const void* colourMap) {
  // A first guess at the compressed size; when the picture compresses worse,
  // libpng says how much it needs and the second try fits. Works on every
  // platform (open_memstream is POSIX only).
  std::vector<uint8_t> bytes(PNG_IMAGE_DATA_SIZE(image) / 4 + 4096);
  for (int attempt = 0; attempt < 2; ++attempt) {
    png_alloc_size_t size = bytes.size();
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, rowStride, colourMap)) {
      bytes.resize(size);
      return bytes;
    }
    if (size <= bytes.size()) break;
    bytes.resize(size);
  }
  throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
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
