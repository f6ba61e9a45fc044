#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace torvelin {

// Palette files are small; anything larger is refused unread.
inline constexpr size_t kMaxPaletteFileBytes = size_t{1} << 20;

// The whole file, if it is a regular file of at most `maxBytes`. Throws
// PaletteError naming the file and what is wrong (missing, a folder or
// device, too large, unreadable).
std::vector<uint8_t> ReadPaletteFileBytes(const std::filesystem::path& path,
                                          size_t maxBytes = kMaxPaletteFileBytes);

}  // namespace torvelin
