#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace torvelin {

// Where `text` stops being UTF-8 (an overlong form, a surrogate, a code
// point beyond U+10FFFF, a cut-off sequence), or nothing when all of it is.
constexpr std::optional<size_t> InvalidUtf8At(std::string_view text) {
  const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = byte(i);
    size_t length = 1;
    uint32_t lowest = 0;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      lowest = 0x10000;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      lowest = 0x800;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      lowest = 0x80;
    } else if (lead >= 0x80) {
      return i;
    }
    uint32_t code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) return i;
      code = code << 6 | (byte(i + k) & 0x3Fu);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
    i += length;
  }
  return std::nullopt;
}

// `text` as it is when it is UTF-8, else read as Latin-1 (each byte its own
// character), the encoding older palette tools write names in; the result
// is always UTF-8, as presets and metadata need.
inline std::string Utf8OrLatin1(std::string_view text) {
  if (!InvalidUtf8At(text)) return std::string(text);
  std::string utf8;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// `text` as a one-line message shows it: control characters (a newline, a
// zero byte) escaped as JSON escapes them, \u000a, so that a value cannot
// break the message into lines or cut it short.
inline std::string Printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace torvelin
