#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settings/palette_choice.h"

namespace torvelin {

// A palette that cannot be read or used: the message names the place (file
// and line, list item or key), the value and what is allowed.
class PaletteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxPaletteColors = 256;

// "RRGGBB" or "#RRGGBB", hex digits in either case; the stop's heat is 0.
std::optional<ColorStop> ParseHexColor(std::string_view text);
// "rrggbb", lower case, no '#'.
std::string HexColor(const ColorStop& color);

// "HEAT:RRGGBB" (or "HEAT:#RRGGBB") with HEAT a decimal in 0..255.
std::optional<ColorStop> ParseStop(std::string_view text);
std::string StopText(const ColorStop& stop);
// "0:000000,128:ff4000,255:ffffc0": checked as CheckStops does.
std::vector<ColorStop> ParseStopList(std::string_view text);
// Every stop's text joined by commas, the form ParseStopList reads.
std::string StopListText(const std::vector<ColorStop>& stops);

// 1..256 stops with heats strictly rising inside 0..255; throws PaletteError.
void CheckStops(const std::vector<ColorStop>& stops);

// A list of 1..256 colours as stops spread evenly from heat 0 to heat 255:
// the first at 0, the last at 255 (a single colour fills every heat), so
// 256 colours map one to one. Throws PaletteError for none or more than 256.
std::vector<ColorStop> SpreadColors(std::vector<ColorStop> colors);
// True when the stops are one colour per heat, 0..255.
bool IsOneColorPerHeat(const std::vector<ColorStop>& stops);

}  // namespace torvelin
