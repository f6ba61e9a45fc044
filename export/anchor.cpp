#include "export/anchor.h"

#include <cstdint>
#include <string_view>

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

std::optional<SpriteAnchor> ParseAnchor(const std::string& text) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::string_view all(text);
  const std::optional<double> x = ParseFraction(all.substr(0, comma));
  const std::optional<double> y = ParseFraction(all.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return SpriteAnchor{*x, *y};
}

std::string AnchorProblem(const std::string& text) {
  if (text.empty() || ParseAnchor(text)) return {};
  return "--anchor: \"" + text +
         "\" is not X,Y; expected two fractions of the frame from 0 to 1 with at most six "
         "decimals, such as 0.5,1 for the middle of the bottom edge";
}

}  // namespace torvelin
