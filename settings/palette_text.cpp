/*
 * Converts palette stops between text and ColorStop values and checks that a list of stops is
 * usable. The parsers for a single colour or stop report bad text as an empty optional, so the
 * caller words the message; the functions that take a whole list throw PaletteError. ParseStopList
 * splits, parses and then hands the result to CheckStops. SpreadColors instead assigns the heats
 * itself, for lists that hold colours alone.
 */
#include "settings/palette_text.h"

#include <charconv>
#include <cstdint>

namespace torvelin {

namespace {

constexpr char kStopForm[] = "HEAT:RRGGBB with HEAT in 0..255";

// Gives -1 for a character that is no hex digit; ParseHexColor tests for that before it combines
// two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Long values are cut so one message stays one line.
std::string Quoted(std::string_view text) {
  constexpr size_t kLongest = 40;
  std::string shown(text.substr(0, kLongest));
  if (text.size() > kLongest) shown += "...";
  return "\"" + shown + "\"";
}

}  // namespace

// Drops one leading '#' before the length test, so a second one is refused as a non-digit. Two
// digits make a channel: in "ff4000", "40" gives 4 * 16 + 0 = 64.
std::optional<ColorStop> ParseHexColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint8_t channels[3] = {};
  for (size_t i = 0; i < 3; ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return ColorStop{0, channels[0], channels[1], channels[2]};
}

std::string HexColor(const ColorStop& color) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t channel : {color.red, color.green, color.blue}) {
    text += kDigits[channel >> 4];
    text += kDigits[channel & 15];
  }
  return text;
}

std::optional<ColorStop> ParseStop(std::string_view text) {
  const size_t colon = text.find(':');
  // A colon at 0 means no heat at all; refusing it here also ensures that text.front() below has a
  // character to read.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  int32_t heat = 0;
  const char* end = text.data() + colon;
  const auto [ptr, error] = std::from_chars(text.data(), end, heat);
  // from_chars may stop early, so "12x:ff4000" is caught by ptr != end, and a heat too big for
  // int32_t by the error code. The sign is tested by itself because "-0" would otherwise pass as
  // 0.
  if (error != std::errc() || ptr != end || text.front() == '-' || heat > 255) return std::nullopt;
  std::optional<ColorStop> stop = ParseHexColor(text.substr(colon + 1));
  if (stop) stop->heat = heat;
  return stop;
}

std::string StopText(const ColorStop& stop) {
  return std::to_string(stop.heat) + ":" + HexColor(stop);
}

std::vector<ColorStop> ParseStopList(std::string_view text) {
  std::vector<ColorStop> stops;
  size_t item = 0;
  while (true) {
    // Without a further comma, substr(0, npos) takes the rest as the last item. Empty text or a
    // trailing comma leaves an empty item, which ParseStop refuses.
    const size_t comma = text.find(',');
    const std::string_view part = Trimmed(text.substr(0, comma));
    ++item;
    const std::optional<ColorStop> stop = ParseStop(part);
    if (!stop) {
      throw PaletteError("stop " + std::to_string(item) + " " + Quoted(part) +
                         " is not allowed; expected " + kStopForm);
    }
    stops.push_back(*stop);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  CheckStops(stops);
  return stops;
}

std::string StopListText(const std::vector<ColorStop>& stops) {
  std::string text;
  for (const ColorStop& stop : stops) {
    if (!text.empty()) text += ',';
    text += StopText(stop);
  }
  return text;
}

void CheckStops(const std::vector<ColorStop>& stops) {
  if (stops.empty()) throw PaletteError("no stops; expected 1 to 256");
  if (stops.size() > kMaxPaletteColors) {
    throw PaletteError(std::to_string(stops.size()) + " stops; expected 1 to 256");
  }
  for (size_t i = 0; i < stops.size(); ++i) {
    const ColorStop& stop = stops[i];
    if (stop.heat < 0 || stop.heat > 255) {
      throw PaletteError("stop " + std::to_string(i + 1) + " " + Quoted(StopText(stop)) +
                         ": heat " + std::to_string(stop.heat) +
                         " is not allowed; expected 0..255");
    }
    // Comparing neighbours is enough to make the whole list strictly rising; two equal heats are
    // refused too.
    if (i > 0 && stop.heat <= stops[i - 1].heat) {
      throw PaletteError("stop " + std::to_string(i + 1) + " " + Quoted(StopText(stop)) +
                         ": heat " + std::to_string(stop.heat) +
                         " is not allowed; expected above " + std::to_string(stops[i - 1].heat) +
                         " (heats rise from stop to stop)");
    }
  }
}

std::vector<ColorStop> SpreadColors(std::vector<ColorStop> colors) {
  if (colors.empty()) throw PaletteError("no colours; expected 1 to 256");
  if (colors.size() > kMaxPaletteColors) {
    throw PaletteError(std::to_string(colors.size()) + " colours; expected at most 256");
  }
  const int32_t last = static_cast<int32_t>(colors.size()) - 1;
  // With 3 colours last is 2, so the middle one gets (1 * 255 * 2 + 2) / 4 = 128, from 127.5. A
  // single colour is handled apart because last would be a zero divisor. At most 256 colours keeps
  // neighbours at least one heat apart, so the result rises strictly.
  for (int32_t i = 0; i <= last; ++i) {
    // Rounded to the nearest heat, halves up: whole numbers only.
    colors[static_cast<size_t>(i)].heat = last == 0 ? 0 : (i * 255 * 2 + last) / (2 * last);
  }
  return colors;
}

bool IsOneColorPerHeat(const std::vector<ColorStop>& stops) {
  if (stops.size() != kMaxPaletteColors) return false;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (stops[i].heat != static_cast<int32_t>(i)) return false;
  }
  return true;
}

}  // namespace torvelin
