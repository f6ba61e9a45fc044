#include "formats/png.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace torvelin {

namespace {

std::vector<uint8_t> WriteToMemory(png_image& image, const void* pixels, png_int_32 rowStride,
                                   const void* colourMap) {
  // The first call only measures; libpng keeps no state between the calls.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, rowStride, colourMap)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, rowStride, colourMap)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  bytes.resize(size);
  return bytes;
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
