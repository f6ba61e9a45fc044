#include "settings/anchor_choice.h"

#include <cstddef>
#include <cstdint>

namespace torvelin {

namespace {

constexpr size_t kMostDecimals = 6;

// A fraction from 0 to 1: "0", "1", "0.25", "1.0", ".5".
std::optional<double> ParseFraction(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (whole.size() > 1 || decimals.size() > kMostDecimals) return std::nullopt;
  if (whole.empty() && decimals.empty()) return std::nullopt;
  if (point != std::string_view::npos && decimals.empty()) return std::nullopt;
  int64_t digits = 0;
  int64_t unit = 1;
  for (const char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    digits = c - '0';
  }
  for (const char c : decimals) {
    if (c < '0' || c > '9') return std::nullopt;
    digits = digits * 10 + (c - '0');
    unit *= 10;
  }
  if (digits > unit) return std::nullopt;
  return static_cast<double>(digits) / static_cast<double>(unit);
}

}  // namespace

std::optional<AnchorPoint> ParseAnchorText(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> x = ParseFraction(text.substr(0, comma));
  const std::optional<double> y = ParseFraction(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return AnchorPoint{*x, *y};
}

}  // namespace torvelin
