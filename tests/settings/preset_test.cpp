#include "settings/preset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "io/atomic_write.h"
#include "settings/palette_text.h"
#include "tests/support/sample_presets.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

using Json = nlohmann::json;
using S = EffectSettings;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteText;

// The seed may be any 32-bit value, so its row in the table below uses the limits of the type
// itself.
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Each numeric key of the file, the setting it must fill and its range.
struct NumberKey {
  const char* group;
  const char* key;
  // A pointer to member lets one loop read and write a different setting for each row, through
  // `settings.*row.member`.
  int32_t S::*member;
  // Both ends belong to the range: the tests accept min and max and refuse min - 1 and max + 1.
  SettingRange range;
};
// The tests of written keys, of single keys and of range ends all walk this table, so a numeric
// key without a row here gets none of those checks. Limits taken from RangeOf follow the program
// when it changes them; those of the seed and the centre are spelled out here.
const NumberKey kNumberKeys[] = {
    {"field", "width", &S::fieldWidth, RangeOf(&EffectSettings::fieldWidth)},
    {"field", "height", &S::fieldHeight, RangeOf(&EffectSettings::fieldWidth)},
    {"cycle", "seed", &S::seed, {kInt32Min, kInt32Max}},
    {"cycle", "frames", &S::frames, RangeOf(&EffectSettings::frames)},
    {"cycle", "framesPerSecond", &S::framesPerSecond, RangeOf(&EffectSettings::framesPerSecond)},
    {"filter", "decay", &S::decay, RangeOf(&EffectSettings::decay)},
    {"sparks", "attempts", &S::sparkAttempts, RangeOf(&EffectSettings::sparkAttempts)},
    {"sparks", "spread", &S::sparkSpread, RangeOf(&EffectSettings::sparkSpread)},
    {"sparks", "minRadius", &S::sparkMinRadius, RangeOf(&EffectSettings::sparkMinRadius)},
    {"lines", "attempts", &S::lineAttempts, RangeOf(&EffectSettings::lineAttempts)},
    {"lines", "size", &S::lineSize, RangeOf(&EffectSettings::lineSize)},
    {"lines", "life", &S::lineLife, RangeOf(&EffectSettings::lineLife)},
    {"ring", "outerRadius", &S::ringOuterRadius, RangeOf(&EffectSettings::ringOuterRadius)},
    {"ring", "innerRadius", &S::ringInnerRadius, RangeOf(&EffectSettings::ringOuterRadius)},
    {"ring", "outerSpeed", &S::ringOuterSpeed, RangeOf(&EffectSettings::ringOuterSpeed)},
    {"ring", "innerSpeed", &S::ringInnerSpeed, RangeOf(&EffectSettings::ringOuterSpeed)},
    {"ring", "density", &S::ringDensity, RangeOf(&EffectSettings::ringDensity)},
    {"center", "x", &S::sourceCenterX, {0, 100}},
    {"center", "y", &S::sourceCenterY, {0, 100}},
};

// A flag has no range to probe, so its row holds only the names and the member; the tests try the
// opposite of the base's value instead.
struct FlagKey {
  const char* group;
  const char* key;
  bool S::*member;
};
const FlagKey kFlagKeys[] = {
    {"cycle", "clearField", &S::clearField}, {"filter", "softBlur", &S::softBlur},
    {"filter", "moveUp", &S::moveUp},        {"filter", "diffusion", &S::diffusion},
    {"sparks", "enabled", &S::sparksOn},     {"lines", "enabled", &S::linesOn},
    {"ring", "enabled", &S::ringOn},
};

// The smallest document that loads. It says version 1, so a test that adds a loop mode has to
// raise the version first, because a version 1 preset with one is refused.
Json Header() {
  return {{"format", "torvelin-preset"}, {"version", 1}};
}

// Indexing a missing group creates it, so "ring", "density" and 20 give the header plus
// {"ring":{"density":20}}. The value is Json and not a number type, so flags and 64-bit numbers
// pass through unchanged.
Json WithValue(const char* group, const char* key, const Json& value) {
  Json json = Header();
  json[group][key] = value;
  return json;
}

// Serves as the base preset in the reading tests. A missing key that wrongly fell back to the
// default instead of the base's value shows up only where this preset differs from Preset{}.
Preset Unusual() {
  return testing::EverySettingChanged();
}

TEST(PresetJson, RoundTripKeepsEverySetting) {
  // The default and the changed preset take turns as value and as base, so a setting the writer
  // forgot would show the other preset's value after the second read.
  for (const Preset& preset : {Preset{}, Unusual()}) {
    EXPECT_EQ(PresetFromJson(PresetToJson(preset)), preset);
    // Read over a different base, nothing of the base may show through.
    EXPECT_EQ(PresetFromJson(PresetToJson(preset), preset == Preset{} ? Unusual() : Preset{}),
              preset);
  }
  // The loop above meets just two palettes, so each built-in kind gets its own trip through its
  // written name.
  for (PaletteKind kind :
       {PaletteKind::Fire, PaletteKind::Electra, PaletteKind::GrayScale, PaletteKind::Portal}) {
    Preset preset;
    preset.palette = kind;
    EXPECT_EQ(PresetFromJson(PresetToJson(preset)).palette, kind);
  }
}

TEST(PresetJson, WrittenKeysNameTheirSettings) {
  const Preset preset = Unusual();
  const Json json = Json::parse(PresetToJson(preset));
  EXPECT_EQ(json["format"], "torvelin-preset");
  // Without an anchor, the format before anchors, which older builds read.
  EXPECT_EQ(json["version"], 3);
  EXPECT_FALSE(json.contains("anchor"));
  EXPECT_EQ(json["palette"], "portal");
  for (const NumberKey& row : kNumberKeys) {
    EXPECT_EQ(json[row.group][row.key], preset.settings.*row.member) << row.group << row.key;
  }
  for (const FlagKey& row : kFlagKeys) {
    EXPECT_EQ(json[row.group][row.key], preset.settings.*row.member) << row.group << row.key;
  }
}

// An anchor is written as given, after the trim, in format 4, and read back;
// a file without one keeps the base's, as every missing key does.
TEST(PresetJson, AnAnchorIsWrittenInFormat4AndReadBack) {
  Preset preset = Unusual();
  preset.anchor = "0.5,1";
  const std::string text = PresetToJson(preset);
  const Json json = Json::parse(text);
  EXPECT_EQ(json["version"], 4);
  EXPECT_EQ(json["anchor"], "0.5,1");
  EXPECT_LT(text.find("\"trim\""), text.find("\"anchor\""));
  EXPECT_EQ(PresetFromJson(text), preset);
  EXPECT_EQ(PresetFromJson(SavablePresetText(preset)), preset);
  for (const char* anchor : {"0,0", "1,1", ".25,0.75", "0.333333,1.0"}) {
    const std::string file =
        std::string(R"({"format":"torvelin-preset","version":4,"anchor":")") + anchor + "\"}";
    EXPECT_EQ(PresetFromJson(file).anchor, anchor);
  }
  EXPECT_EQ(PresetFromJson(R"({"format":"torvelin-preset","version":4})", preset).anchor, "0.5,1");
  EXPECT_EQ(PresetFromJson(R"({"format":"torvelin-preset","version":3})").anchor, "");
}

// One key at a time: exactly its setting changes, every other one keeps the
// base's value; both ends of each range are accepted.
TEST(PresetJson, EachKeyFillsItsSettingAndMissingKeysKeepBase) {
  const Preset base = Unusual();
  for (const NumberKey& row : kNumberKeys) {
    // The ends of a range are where a wrong comparison shows: for ring.density, 1 and 100 must
    // both load.
    for (int32_t value : {row.range.min, row.range.max}) {
      // The expected preset is the base with one member replaced. As whole presets are compared, a
      // key that filled a second setting as well would fail.
      Preset expected = base;
      expected.settings.*row.member = value;
      EXPECT_EQ(PresetFromJson(WithValue(row.group, row.key, value).dump(), base), expected)
          << row.group << "." << row.key << " = " << value;
    }
  }
  for (const FlagKey& row : kFlagKeys) {
    Preset expected = base;
    // The opposite of the base's value is used, so the key has to take effect; writing the value
    // already there would pass even if the key were ignored.
    expected.settings.*row.member = !(base.settings.*row.member);
    EXPECT_EQ(
        PresetFromJson(WithValue(row.group, row.key, !(base.settings.*row.member)).dump(), base),
        expected)
        << row.group << "." << row.key;
  }
  // The palette name stands at the top level and not in a group, so it does not fit the tables or
  // WithValue().
  Json palette = Header();
  palette["palette"] = "electra";
  Preset expected = base;
  expected.palette = PaletteKind::Electra;
  EXPECT_EQ(PresetFromJson(palette.dump(), base), expected);
  // With nothing but the header, the result has to be the base itself.
  EXPECT_EQ(PresetFromJson(Header().dump(), base), base);
  // An empty group is allowed too.
  EXPECT_EQ(PresetFromJson(R"({"format":"torvelin-preset","version":1,"ring":{}})", base), base);
}

// Each mention must occur somewhere in the message, in any order. The checks in here do not abort
// the caller, so one failing row leaves the rest of a table running, and the label tells which row
// it was.
void ExpectRefused(const std::string& json, const std::vector<std::string>& mentions,
                   const std::string& label) {
  const Preset base = Unusual();
  const Preset before = base;
  // Only PresetError counts as a refusal. Another exception type, such as one of the JSON
  // library's own, leaves this helper and fails the test.
  try {
    PresetFromJson(json, base);
    // Reached only when nothing was thrown; without it an accepted document would pass unnoticed.
    ADD_FAILURE() << label << ": accepted " << json;
  } catch (const PresetError& error) {
    const std::string message = error.what();
    for (const std::string& mention : mentions) {
      EXPECT_NE(message.find(mention), std::string::npos)
          << label << ": \"" << message << "\" does not mention " << mention;
    }
  }
  EXPECT_EQ(base, before) << label;
}

// Just outside each range, on both sides, names the key, the value and the
// range.
TEST(PresetJson, RefusesEveryNumberJustOutsideItsRange) {
  for (const NumberKey& row : kNumberKeys) {
    const std::string path = std::string(row.group) + "." + row.key;
    const std::string allowed =
        std::to_string(row.range.min) + ".." + std::to_string(row.range.max);
    // The neighbours are computed in 64 bits because those of the seed, -2147483649 and
    // 2147483648, do not fit in int32_t, where the arithmetic would overflow.
    for (int64_t value : {int64_t{row.range.min} - 1, int64_t{row.range.max} + 1}) {
      // For ring.density the message must contain "ring.density: 0 is not allowed" and "1..100",
      // then the same with 101. Key and value are joined in one mention, so they have to stand
      // together.
      ExpectRefused(WithValue(row.group, row.key, value).dump(),
                    {path + ": " + std::to_string(value) + " is not allowed", allowed}, path);
    }
  }
}

TEST(PresetJson, RefusesBrokenPresets) {
  struct Row {
    const char* label;
    std::string json;
    std::vector<std::string> mentions;
  };
  const std::string head = R"({"format":"torvelin-preset","version":2,)";
  const std::string firstFormat = R"({"format":"torvelin-preset","version":1,)";
  const Row rows[] = {
      {"unknown top-level key", head + R"("speed":3})", {"speed", "unknown key", "3"}},
      {"unknown nested key",
       head + R"("ring":{"density":20,"colour":"red"}})",
       {"ring.colour", "unknown key", "\"red\""}},
      {"unknown key in a valid file's group",
       head + R"("sparks":{"enabled":true,"count":5}})",
       {"sparks.count", "5"}},
      {"string for a number",
       head + R"("cycle":{"frames":"16"}})",
       {"cycle.frames", "\"16\"", "1..128"}},
      {"float for an integer",
       head + R"("ring":{"density":1.5}})",
       {"ring.density", "1.5", "integer"}},
      {"whole float for an integer", head + R"("lines":{"life":3.0}})", {"lines.life", "3.0"}},
      {"number for a flag",
       head + R"("filter":{"softBlur":1}})",
       {"filter.softBlur", "1", "true or false"}},
      {"null for a flag", head + R"("ring":{"enabled":null}})", {"ring.enabled", "null"}},
      {"seed beyond 32 bits",
       head + R"("cycle":{"seed":2147483648}})",
       {"cycle.seed", "2147483648", "-2147483648..2147483647"}},
      {"seed far beyond 64 bits", head + R"("cycle":{"seed":1e30}})", {"cycle.seed"}},
      {"huge unsigned",
       head + R"("ring":{"density":18446744073709551615}})",
       {"ring.density", "18446744073709551615", "1..100"}},
      {"density 150",
       head + R"("ring":{"density":150}})",
       {"ring.density: 150 is not allowed; expected an integer in 1..100"}},
      {"negative decay", head + R"("filter":{"decay":-20}})", {"filter.decay", "-20", "0..1000"}},
      {"field too wide", head + R"("field":{"width":300}})", {"field.width", "300", "1..256"}},
      {"bad one after good ones",
       head + R"("cycle":{"frames":8},"palette":"portal","sparks":{"spread":5}})",
       {"sparks.spread", "5", "0..4"}},
      {"group not an object", head + R"("ring":[1,2]})", {"ring", "[1,2]", "object"}},
      {"bad palette name",
       head + R"("palette":"lava"})",
       {"palette", "\"lava\"", "fire, electra, grayscale, portal"}},
      {"palette not a string", head + R"("palette":2})", {"palette", "2"}},
      {"palette with stops and colors",
       head + R"("palette":{"stops":["0:000000"],"colors":["000000"]}})",
       {"palette", "either \"stops\" or \"colors\""}},
      {"palette with neither", head + R"("palette":{"name":"x"}})", {"palette", "either"}},
      {"palette stop malformed",
       head + R"("palette":{"stops":["0:000000","12:ff00"]}})",
       {"palette.stops[1]", "\"12:ff00\"", "HEAT:RRGGBB"}},
      {"palette stop heat 256",
       head + R"("palette":{"stops":["256:000000"]}})",
       {"palette.stops[0]", "0..255"}},
      {"palette stops not rising",
       head + R"("palette":{"stops":["0:000000","9:ffffff","9:ff0000"]}})",
       {"palette.stops", "stop 3", "heat 9", "above 9"}},
      {"palette colour not hex",
       head + R"("palette":{"colors":["000000","red"]}})",
       {"palette.colors[1]", "\"red\"", "RRGGBB"}},
      {"palette colour not a string",
       head + R"("palette":{"colors":[0]}})",
       {"palette.colors[0]", "0", "RRGGBB"}},
      {"palette colors empty",
       head + R"("palette":{"colors":[]}})",
       {"palette.colors", "1 to 256"}},
      {"palette name not a string",
       head + R"("palette":{"name":3,"colors":["000000"]}})",
       {"palette.name", "3", "string"}},
      {"palette unknown key",
       head + R"("palette":{"colours":["000000"]}})",
       {"palette.colours", "unknown key", "name, stops, colors"}},
      {"wrong format",
       R"({"format":"something-else","version":1})",
       {"format", "\"something-else\"", "torvelin-preset"}},
      {"missing format", R"({"version":1,"ring":{"density":20}})", {"format", "missing"}},
      {"future version",
       R"({"format":"torvelin-preset","version":5,"glow":{"on":true}})",
       {"version", "5", "1..4"}},
      {"loop mode unknown",
       head + R"("loop":{"mode":"pingpong"}})",
       {"loop.mode", "\"pingpong\"", "restart, crossfade, one-shot"}},
      {"loop mode not a string", head + R"("loop":{"mode":1}})", {"loop.mode", "1"}},
      {"crossfade of no frames",
       head + R"("loop":{"crossfadeFrames":0}})",
       {"loop.crossfadeFrames", "0", "1..128"}},
      {"unknown loop key", head + R"("loop":{"frames":4}})", {"loop.frames", "mode"}},
      {"loop not an object", head + R"("loop":"crossfade"})", {"loop", "object"}},
      {"missing version", R"({"format":"torvelin-preset"})", {"version", "missing"}},
      {"version as text", R"({"format":"torvelin-preset","version":"1"})", {"version", "\"1\""}},
      {"malformed JSON", head + R"("ring":{"density":20})", {"malformed JSON"}},
      {"trailing garbage", head + R"("ring":{}} x)", {"malformed JSON"}},
      {"empty text", "", {"empty"}},
      // Hostile files: each gives one message and nothing else happens.
      {"nested 100000 deep",
       head + R"("ring":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
       {"ring", "nested more than 8 levels"}},
      {"number beyond a double",
       head + R"("ring":{"density":1e400}})",
       {"ring.density: a number too large to read; expected an integer in 1..100"}},
      {"byte-order mark", "\xEF\xBB\xBF" + head + "}", {"byte-order mark"}},
      {"UTF-16", std::string("\xFF\xFE{\0\"\0", 6), {"UTF-16"}},
      {"zero byte", head + std::string("\"ring\":{}\0}", 11), {"zero byte at byte"}},
      {"invalid UTF-8", head + "\"pal\xC3\x28\":1}", {"invalid UTF-8 at byte"}},
      {"overlong UTF-8", head + "\"\xC0\xAF\":1}", {"invalid UTF-8"}},
      {"duplicate key",
       head + R"("ring":{"density":20,"density":90}})",
       {"ring.density: the key appears twice"}},
      {"duplicate group",
       head + R"("ring":{"density":20},"ring":{"density":90}})",
       {"ring: the key appears twice"}},
      {"key of 200 bytes",
       head + "\"" + std::string(200, 'k') + "\":1}",
       {"a key of 200 bytes", "at most 64"}},
      {"key of 65 bytes after the version",
       head + "\"" + std::string(65, 'k') + "\":1}",
       {"preset: a key of 65 bytes"}},
      {"key that is an escaped zero byte",
       head + R"("\u0000":1})",
       {"\\u0000: unknown key (value 1)"}},
      {"group key with a control character",
       head + R"("ring":{"den\u0001sity":1}})",
       {"ring.den\\u0001sity: unknown key"}},
      // The first format held neither: such a file is not taken silently.
      {"version 1 with a loop mode",
       firstFormat + R"("loop":{"mode":"one-shot"}})",
       {"loop: a version 1 preset holds no loop mode", "\"version\": 2"}},
      {"version 1 with a palette of its own",
       firstFormat + R"("palette":{"name":"x","colors":["000000"]}})",
       {"palette: a version 1 preset holds only a built-in palette's name"}},
      {"version 2 with trimming",
       R"({"format":"torvelin-preset","version":2,"trim":{"enabled":true}})",
       {"trim: a version 2 preset does not crop its frames", "\"version\": 3"}},
      {"trim margin out of range",
       R"({"format":"torvelin-preset","version":3,"trim":{"margin":65}})",
       {"trim.margin", "0..64"}},
      {"trim switch not a boolean",
       R"({"format":"torvelin-preset","version":3,"trim":{"enabled":1}})",
       {"trim.enabled", "true or false"}},
      // A margin means something only with trimming on.
      {"trim margin with trimming off",
       R"({"format":"torvelin-preset","version":3,"trim":{"enabled":false,"margin":5}})",
       {"trim.margin: 5 is not allowed; expected 0 while trimming is off"}},
      {"trim margin before trimming turned off",
       R"({"format":"torvelin-preset","version":3,"trim":{"margin":3,"enabled":false}})",
       {"trim.margin: 3", "while trimming is off"}},
      // An anchor is "X,Y" as --anchor takes it, from format 4 on.
      {"version 3 with an anchor",
       R"({"format":"torvelin-preset","version":3,"anchor":"0.5,1"})",
       {"anchor: a version 3 preset holds no anchor", "\"version\": 4"}},
      {"anchor out of the frame",
       R"({"format":"torvelin-preset","version":4,"anchor":"1.5,0"})",
       {"anchor: \"1.5,0\" is not allowed", "X,Y", "from 0 to 1", "six decimals"}},
      {"anchor of one number",
       R"({"format":"torvelin-preset","version":4,"anchor":"0.5"})",
       {"anchor: \"0.5\"", "X,Y"}},
      {"anchor as numbers",
       R"({"format":"torvelin-preset","version":4,"anchor":[0.5,1]})",
       {"anchor: [0.5,1] is not allowed", "X,Y"}},
      {"anchor as an object",
       R"({"format":"torvelin-preset","version":4,"anchor":{"x":0.5,"y":1}})",
       {"anchor:", "X,Y"}},
      {"empty anchor",
       R"({"format":"torvelin-preset","version":4,"anchor":""})",
       {"anchor: \"\" is not allowed", "X,Y"}},
      {"anchor with a space",
       R"({"format":"torvelin-preset","version":4,"anchor":"0.5, 1"})",
       {"anchor: \"0.5, 1\"", "X,Y"}},
      {"anchor with seven decimals",
       R"({"format":"torvelin-preset","version":4,"anchor":"0.1234567,0"})",
       {"anchor", "six decimals"}},
      {"anchor with a zero byte",
       R"({"format":"torvelin-preset","version":4,"anchor":"0.5,1\u0000"})",
       {"anchor:", "X,Y"}},
      {"not an object", "[1, 2, 3]", {"[1,2,3]", "JSON object"}},
      {"bare number", "42", {"42", "JSON object"}},
  };
  for (const Row& row : rows) ExpectRefused(row.json, row.mentions, row.label);
}

// A palette of the user's own is stored inline: stops as they are, a palette
// of one colour per heat as its 256 colours.
TEST(PresetJson, InlinePaletteRoundTrips) {
  // These heats are not evenly chosen by a rule the reader could repeat, so the stops have to be
  // written with them.
  const CustomPalette stops{{{0, 0, 0, 0}, {128, 255, 64, 0}, {255, 255, 255, 192}}, "Ember"};
  // Spreading 256 colours gives the heats 0 to 255 in order. The heats then follow from the
  // positions, and the palette can be written as plain colours.
  CustomPalette perHeat{SpreadColors(std::vector<ColorStop>(256)), "Rainbow"};
  // Red rises while blue falls, so no two entries are equal and a shifted or reversed list cannot
  // pass: heat 0 becomes 0000ff and heat 255 becomes ff0000.
  for (ColorStop& stop : perHeat.stops) {
    stop.red = static_cast<uint8_t>(stop.heat);
    stop.blue = static_cast<uint8_t>(255 - stop.heat);
  }
  for (const CustomPalette& custom : {stops, perHeat}) {
    Preset preset = Unusual();
    preset.palette = custom;
    EXPECT_EQ(PresetFromJson(PresetToJson(preset)), preset) << custom.name;
  }
  Preset preset;
  preset.palette = stops;
  const Json written = Json::parse(PresetToJson(preset));
  // Both sides are parsed values of a JSON type that sorts its keys, so this checks names and
  // contents but not the order in which the keys are written.
  EXPECT_EQ(written["palette"],
            Json::parse(R"({"name":"Ember","stops":["0:000000","128:ff4000","255:ffffc0"]})"));
  preset.palette = perHeat;
  const Json colors = Json::parse(PresetToJson(preset))["palette"]["colors"];
  // An assertion that ends the test, because the lookups below need entries 0 and 255 to exist.
  ASSERT_EQ(colors.size(), 256u);
  EXPECT_EQ(colors[0], "0000ff");
  EXPECT_EQ(colors[255], "ff0000");
}

TEST(PresetJson, AShortColourListSpreadsLikeAFile) {
  // Only colours are given, so their heats come from even spreading: 255 / 2 = 127.5 rounds up,
  // which puts the middle one at 128. Upper case and a leading '#' are accepted here as well.
  const Preset read = PresetFromJson(
      R"({"format":"torvelin-preset","version":2,"palette":{"colors":["#000000","ff0000","FFFFFF"]}})");
  // Ends the test for a built-in palette, since `custom` is dereferenced below.
  ASSERT_TRUE(read.palette.IsCustom());
  EXPECT_EQ(read.palette.custom->stops,
            (std::vector<ColorStop>{{0, 0, 0, 0}, {128, 255, 0, 0}, {255, 255, 255, 255}}));
  // The name may be left out and is then empty.
  EXPECT_EQ(read.palette.custom->name, "");
}

// Files written before palettes of one's own keep loading as they did.
TEST(PresetJson, Version1PresetsStillLoad) {
  // No base is passed, so everything but the palette and the frame count must equal a default
  // Preset.
  const Preset read = PresetFromJson(
      R"({"format":"torvelin-preset","version":1,"palette":"electra","cycle":{"frames":9}})");
  Preset expected;
  expected.palette = PaletteKind::Electra;
  expected.settings.frames = 9;
  EXPECT_EQ(read, expected);
}

TEST(PresetJson, LoopModeIsReadAndAFileWithoutOneRestarts) {
  // A file of the first format knows no loop modes: it restarts.
  const Preset old = PresetFromJson(R"({"format":"torvelin-preset","version":1,
      "palette":"electra","ring":{"density":44}})");
  // A missing loop group leaves the base's choice, here the default one.
  EXPECT_EQ(old.loop, LoopChoice{});
  EXPECT_EQ(old.settings.ringDensity, 44);
  // The frame count and the mode are independent keys: a file that gives only the mode keeps the
  // default 8 frames, and one that gives only the count keeps Restart and still stores 128, the
  // upper end of the range.
  const struct {
    const char* json;
    LoopChoice loop;
  } cases[] = {
      {R"({"mode":"restart"})", {LoopMode::Restart, 8}},
      {R"({"mode":"one-shot"})", {LoopMode::OneShot, 8}},
      {R"({"mode":"crossfade","crossfadeFrames":16})", {LoopMode::Crossfade, 16}},
      {R"({"crossfadeFrames":128})", {LoopMode::Restart, 128}},
  };
  for (const auto& c : cases) {
    Json json = Header();
    // Header() says version 1, which may not hold a loop mode.
    json["version"] = 2;
    json["loop"] = Json::parse(c.json);
    EXPECT_EQ(PresetFromJson(json.dump(), Preset{}).loop, c.loop) << c.json;
  }
  // The frame count is kept for one-shot too, so switching the mode back later does not lose it.
  // The values 3 and 1 differ from the default 8, which makes a forgotten key visible.
  for (const LoopChoice loop :
       {LoopChoice{LoopMode::OneShot, 3}, LoopChoice{LoopMode::Crossfade, 1}}) {
    Preset preset = Unusual();
    preset.loop = loop;
    EXPECT_EQ(PresetFromJson(PresetToJson(preset)), preset);
    EXPECT_EQ(Json::parse(PresetToJson(preset))["loop"]["mode"], LoopModeName(loop.mode));
  }
}

TEST(PresetFile, SaveThenLoad) {
  TempFolder folder;
  const auto path = folder / "p.json";
  SavePreset(path, Unusual());
  EXPECT_EQ(LoadPreset(path), Unusual());
  // Loading alone would accept another layout, so the bytes are compared as well: the file must
  // hold exactly the text of PresetToJson, with nothing before or after it.
  const std::vector<uint8_t> bytes = ReadBytes(path);
  const std::string text = PresetToJson(Unusual());
  EXPECT_EQ(bytes, std::vector<uint8_t>(text.begin(), text.end()));
  // Only the file itself, no temporary left beside it.
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"p.json"});
}

// What would not load again is not written: a palette name that makes the
// file larger than a preset may be (high bytes twice as long in UTF-8,
// control bytes six times as long as JSON escapes), or a trim margin with
// trimming off. Refused naming the file and why; a file just under the
// limit is written and loads.
TEST(PresetFile, WhatWouldNotLoadAgainIsNotWritten) {
  TempFolder folder;
  // The palette is a valid one of two stops, so only the name can make saving fail.
  const auto named = [](std::string name) {
    Preset preset;
    preset.palette = CustomPalette{{{0, 0, 0, 0}, {255, 255, 255, 255}}, std::move(name)};
    return preset;
  };
  Preset marginOnly;
  // Trimming off with a margin of 4: the reader refuses this pair, so the writer has to refuse it
  // too.
  marginOnly.trim = {false, 4};
  // The limit is 1 MiB, 1048576 bytes. The first name takes 600000 * 2 = 1200000 bytes and the
  // second 180000 * 6 = 1080000, both too many. The third takes 1000000, which leaves 48576 for
  // the rest of the preset. The expected sizes stop after three digits, because the other keys add
  // to the total.
  const struct {
    const char* label;
    Preset preset;
    std::string message;  // empty when it is written
  } rows[] = {
      {"name of two-byte characters", named([] {
         std::string text;
         for (int i = 0; i < 600000; ++i) text += "\xc3\xa9";
         return text;
       }()),
       "the preset would take 120"},
      {"name of control bytes", named(std::string(180000, '\x01')), "the preset would take 108"},
      {"name just under the limit", named(std::string(1000000, 'n')), ""},
      {"margin without trimming", marginOnly,
       "the preset would not load again: trim.margin: 4 is not allowed"},
  };
  for (const auto& row : rows) {
    const auto path = folder / "p.json";
    // Clears what an earlier row wrote. Otherwise the last row would find the file of the one
    // before it, and the check for an empty folder would fail although nothing new was written.
    std::filesystem::remove(path);
    try {
      SavePreset(path, row.preset);
      // Reached only when saving succeeded, so a row that expects a message fails here.
      EXPECT_EQ(row.message, "") << row.label << " was written";
      EXPECT_EQ(LoadPreset(path), row.preset) << row.label;
    } catch (const PresetError& error) {
      EXPECT_NE(row.message, "") << row.label << ": " << error.what();
      // rfind with position 0 tests for a prefix: the message has to begin with the path, followed
      // by the reason.
      EXPECT_EQ(std::string(error.what()).rfind(path.string() + ": " + row.message, 0), 0u)
          << row.label << ": " << error.what();
      EXPECT_TRUE(folder.Entries().empty()) << row.label;
    }
  }
}

TEST(PresetFile, UnwritableFolderThrowsFileWriteError) {
  TempFolder folder;
  // The parent folder does not exist. Such a failure to write keeps its own type, apart from the
  // PresetError used for contents that are refused.
  EXPECT_THROW(SavePreset(folder / "missing" / "p.json", Preset{}), FileWriteError);
}

TEST(PresetFile, LoadErrorsNameTheFile) {
  TempFolder folder;
  WriteText(folder / "broken.json", R"({"format":"torvelin-preset","version":1,"ring":{"x":1}})");
  // One byte more than 1 MiB. The text is blank and no preset either way, so the expected mention
  // makes sure it is the size that gets reported.
  WriteText(folder / "huge.json", std::string((1 << 20) + 1, ' '));
  // The FIFO must exist, or its row would merely repeat the one for an absent file. Nothing ever
  // writes to it, so opening it for a plain read would block.
  ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
  struct Row {
    std::filesystem::path path;
    std::vector<std::string> mentions;
  };
  // The folder itself is one of the paths: it exists but holds no text to read.
  const Row rows[] = {
      {folder / "absent.json", {"Cannot read preset file", (folder / "absent.json").string()}},
      {folder.Path(), {"Cannot read preset file", folder.Path().string()}},
      {folder / "broken.json", {(folder / "broken.json").string(), "ring.x", "unknown key"}},
      // Refused at once: reading on would hang (a FIFO) or never end.
      {folder / "fifo.json", {"Cannot read preset file", "not a regular file"}},
      {"/dev/zero", {"Cannot read preset file /dev/zero", "not a regular file"}},
      {folder / "huge.json", {"Cannot read preset file", "larger than 1 MiB"}},
  };
  for (const Row& row : rows) {
    try {
      LoadPreset(row.path);
      ADD_FAILURE() << row.path << " loaded";
    } catch (const PresetError& error) {
      for (const std::string& mention : row.mentions) {
        EXPECT_NE(std::string(error.what()).find(mention), std::string::npos)
            << error.what() << " lacks " << mention;
      }
    }
  }
}

// The shipped presets load, and each is exactly what saving it writes, so
// the files stay in the layout the program produces.
// `written` with the settings `shipped` leaves out dropped, where they hold
// their defaults: a shipped preset written before a setting was added leaves
// it out and takes its default, whatever was loaded before.
nlohmann::ordered_json WithoutDefaultsLeftOut(nlohmann::ordered_json written,
                                              const nlohmann::ordered_json& shipped) {
  // The defaults come from the writer itself, so they have the same keys and number forms as
  // `written` and need no second list here.
  const nlohmann::ordered_json defaults = nlohmann::ordered_json::parse(PresetToJson(Preset{}));
  for (auto group = written.begin(); group != written.end(); ++group) {
    // Top-level values such as the format and the version are passed over. A group that is missing
    // from the shipped file altogether stays in `written`, so the comparison afterwards fails:
    // only single keys within a group may be left out.
    if (!group->is_object() || !shipped.contains(group.key())) continue;
    // The keys are collected first and erased after the loop, because erasing while walking the
    // group would invalidate the iteration.
    std::vector<std::string> leftOut;
    for (const auto& [key, value] : group->items()) {
      const auto& kept = shipped[group.key()];
      // Both conditions are needed. A key that is absent from the file but holds something other
      // than its default stays in, and the difference then fails the test.
      if (!kept.contains(key) && defaults[group.key()][key] == value) leftOut.push_back(key);
    }
    for (const std::string& key : leftOut) group->erase(key);
  }
  return written;
}

TEST(ShippedPresets, LoadAndAreInWrittenForm) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(TORVELIN_PRESETS_DIR)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // With an empty folder the loop below would check nothing and the test would pass.
  ASSERT_FALSE(files.empty()) << "no presets in " << TORVELIN_PRESETS_DIR;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const Preset preset = LoadPreset(file);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    // The ordered JSON type keeps the keys as they stand in the file; the plain one would sort
    // them, and a wrong order would go unseen.
    const auto shipped = nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
    const std::string text = PresetToJson(preset);
    const auto written = nlohmann::ordered_json::parse(text);
    const auto trimmed = WithoutDefaultsLeftOut(written, shipped);
    // Equal means no key was dropped: the file has every setting, so it has to match the written
    // text byte for byte, layout included. Otherwise both sides are printed again with the same
    // indent, which compares keys, order and values but no longer the file's own spacing.
    if (trimmed == written) {
      EXPECT_EQ(bytes, std::vector<uint8_t>(text.begin(), text.end()));
    } else {
      // The keys it has in the written order, nothing left out but settings
      // at their defaults.
      EXPECT_EQ(shipped.dump(2), trimmed.dump(2));
    }
  }
}

}  // namespace
}  // namespace torvelin
