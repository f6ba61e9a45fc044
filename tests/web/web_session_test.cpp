#include "web/web_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "export/export_formats.h"
#include "export/exporter.h"
#include "palettes/palette_file_read.h"
#include "palettes/palette_files.h"
#include "render/palette.h"
#include "settings/heaviest_settings.h"
#include "settings/palette_text.h"
#include "tests/support/temp_folder.h"

namespace torvelin::web {
namespace {

using Json = nlohmann::json;

bool HasCyrillic(const std::string& text) {
  // Cyrillic letters are U+0400..U+04FF: lead bytes 0xD0..0xD3 in UTF-8.
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed these bytes are negative, and without the cast the range test would not
    // match them.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0xD0 && byte <= 0xD3;
  });
}

TEST(WebTables, SettingsComeFromTheSettingsTable) {
  const Json table = Json::parse(SettingsTableJson());
  const Json& rows = table["settings"];
  ASSERT_EQ(rows.size(), std::size(kSettingRows));
  const EffectSettings defaults;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SettingRow& row = kSettingRows[i];
    SCOPED_TRACE(row.control);
    EXPECT_EQ(rows[i]["key"], std::string(row.presetGroup) + "." + std::string(row.presetKey));
    if (row.IsNumber()) {
      EXPECT_EQ(rows[i]["min"], row.range.min);
      EXPECT_EQ(rows[i]["max"], row.range.max);
      EXPECT_EQ(rows[i]["step"], row.step);
      // number and toggle are pointers to members of EffectSettings, so the expected default is
      // read from a default-built object and not repeated here. IsNumber() tells which of the two
      // the row uses.
      EXPECT_EQ(rows[i]["default"], defaults.*row.number);
    } else {
      EXPECT_EQ(rows[i]["default"], defaults.*row.toggle);
    }
  }
  // Field size at start, the seed at restart, the decay from the next frame.
  EXPECT_EQ(rows[0]["takesEffect"], "start");
  EXPECT_EQ(rows[3]["takesEffect"], "restart");
  EXPECT_EQ(rows[7]["takesEffect"], "frame");
  EXPECT_EQ(table["presets"].size(), BuiltinPresetNames().size());
  EXPECT_EQ(table["maxPaletteFileBytes"], kMaxPaletteFileBytes);
}

TEST(WebTables, ExportOptionsComeFromTheExportTableInEnglish) {
  const std::string text = ExportTableJson();
  // Every caption the window shows in Russian has its English words.
  EXPECT_FALSE(HasCyrillic(text)) << text;
  const Json table = Json::parse(text);
  ASSERT_EQ(table["options"].size(), std::size(kExportOptionRows));
  for (size_t i = 0; i < std::size(kExportOptionRows); ++i) {
    const ExportOptionRow& row = kExportOptionRows[i];
    const Json& out = table["options"][i];
    EXPECT_EQ(out["flag"], row.flag);
    if (row.IsNumber()) {
      EXPECT_EQ(out["min"], row.range.min);
      EXPECT_EQ(out["max"], row.range.max);
    }
  }
  // A GIF takes no sheet options and no metadata, only its scale, transparency and
  // effort; a PNG sheet takes all.
  const Json& formats = table["formats"];
  const auto optionsOf = [&](const std::string& name) {
    for (const Json& format : formats) {
      if (format["name"] == name) return format["options"].get<std::vector<std::string>>();
    }
    return std::vector<std::string>{};
  };
  EXPECT_EQ(optionsOf("gif"), std::vector<std::string>({"--scale", "--transparent", "--optimize"}));
  EXPECT_EQ(optionsOf("png").size(), std::size(kExportOptionRows));
  const Json& columns = table["options"][1];
  EXPECT_EQ(columns["needs"], Json({{"flag", "--layout"}, {"value", "grid"}}));
  EXPECT_EQ(table["options"][10]["needs"], Json({{"flag", "--json"}, {"value", true}}));
}

TEST(WebSession, FrameRgbaIsTheFrameOnShow) {
  WebSession session;
  for (int i = 0; i < 5; ++i) session.AdvanceFrame();
  const std::vector<uint8_t> rgba = session.FrameRgba();
  ASSERT_EQ(rgba.size(), size_t{64} * 64 * 4);
  // The same frame as a player of the same settings shows.
  Player player;
  // The player has to be started by hand, the session does not. Both then advance five frames from
  // the default settings, and the comparison relies on equal settings giving equal frames.
  player.Start();
  for (int i = 0; i < 5; ++i) player.AdvanceFrame();
  const Image24& frame = player.Frame();
  size_t lit = 0;
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      // Image24 rows hold three bytes a pixel in blue, green, red order; the session's buffer
      // holds four in red, green, blue, alpha order with no row padding. Pixel x 2, y 1 is at byte
      // 6 of row 1 and at 4 * (64 + 2) = 264 in the buffer.
      const uint8_t* bgr = frame.Row(y) + 3 * x;
      const uint8_t* out = rgba.data() + 4 * (static_cast<size_t>(y) * 64 + x);
      ASSERT_EQ(out[0], bgr[2]);
      ASSERT_EQ(out[1], bgr[1]);
      ASSERT_EQ(out[2], bgr[0]);
      ASSERT_EQ(out[3], 255);
      // Counts pixels with some red, so that two black frames cannot pass as a match.
      lit += bgr[2] != 0;
    }
  }
  EXPECT_GT(lit, 0u);
}

TEST(WebSession, SettingsTakeEffectAsTheirRowSays) {
  WebSession session;
  EXPECT_EQ(session.SetSetting("filter.decay", 900), "");
  EXPECT_EQ(session.CurrentPreset().settings.decay, 900);
  EXPECT_EQ(session.SetSetting("filter.softBlur", 1), "");
  EXPECT_TRUE(session.CurrentPreset().settings.softBlur);
  EXPECT_EQ(session.SetSetting("cycle.framesPerSecond", 50), "");
  EXPECT_EQ(session.FrameDurationMs(), 20);
  EXPECT_EQ(session.SetSetting("cycle.frames", 40), "");
  EXPECT_EQ(session.CycleFrames(), 40);
  // The field keeps its size until the animation restarts.
  EXPECT_EQ(session.SetSetting("field.width", 100), "");
  session.AdvanceFrame();
  EXPECT_EQ(session.FrameWidth(), 64);
  // Restart() is the call that takes up the stored width of 100; the frame advanced before it
  // still came out 64 wide.
  session.Restart();
  session.AdvanceFrame();
  EXPECT_EQ(session.FrameWidth(), 100);
}

TEST(WebSession, RefusedSettingsNameTheValueAndKeepTheAnimation) {
  struct Case {
    const char* key;
    double value;
    const char* message;
  };
  const Case cases[] = {
      {"filter.decay", 2.5,
       "Decay: 2.5 is not a whole number; expected a whole number from 0 to 1000"},
      {"cycle.seed", 1e12, "RandSeed: 1000000000000 is outside -2147483648..2147483647"},
      {"cycle.frames", std::nan(""),
       "Frame count: the box is empty or not a number; expected a whole number from 1 to 128"},
      {"filter.decay", 1001, "Decay: 1001 is outside 0..1000"},
      {"field.width", 0, "X: 0 is outside 1..256"},
      {"sparks.enabled", 2, "Sparks on: 2 is not 0 (off) or 1 (on)"},
      {"filter.nothing", 1, "unknown setting filter.nothing"},
  };
  WebSession session;
  const Preset before = session.CurrentPreset();
  for (const Case& c : cases) {
    EXPECT_EQ(session.SetSetting(c.key, c.value), c.message);
    session.AdvanceFrame();
  }
  EXPECT_EQ(session.CurrentPreset(), before);
  EXPECT_EQ(session.FrameWidth(), 64);
}

TEST(WebSession, PaletteFilesGoThroughTheBoundedReader) {
  WebSession session;
  const std::string hex = "000000\nff0000\nffff00\nffffff\n";
  // The .hex text lists one colour a line without positions, and the colours are spread evenly
  // over 0..255. Four colours leave three steps of 255 / 3 = 85, hence stops at 0, 85, 170 and
  // 255.
  ASSERT_EQ(session.LoadPaletteFile("sunset.hex",
                                    {reinterpret_cast<const uint8_t*>(hex.data()), hex.size()}),
            "");
  EXPECT_EQ(session.PaletteName(), "sunset");
  EXPECT_EQ(session.PaletteStopsText(), "0:000000,85:ff0000,170:ffff00,255:ffffff");
  const std::vector<uint8_t> colors = session.PaletteRgba();
  ASSERT_EQ(colors.size(), 256u * 4);
  // Entry 85 takes bytes 340 to 343, four a colour. It lies exactly on the second stop, so it is
  // pure red with no blending.
  EXPECT_EQ(std::vector<uint8_t>(colors.begin() + 85 * 4, colors.begin() + 86 * 4),
            std::vector<uint8_t>({255, 0, 0, 255}));

  // Refused files keep the palette in use and say what is wrong.
  const std::string bad = "000000\nnot a colour\n";
  const std::string message = session.LoadPaletteFile(
      "bad.hex", {reinterpret_cast<const uint8_t*>(bad.data()), bad.size()});
  EXPECT_EQ(message.rfind("bad.hex: ", 0), 0u) << message;
  EXPECT_NE(message.find("line 2"), std::string::npos) << message;
  EXPECT_EQ(session.LoadPaletteFile("colours.txt", {}),
            "colours.txt: unknown palette file type; expected " + PaletteExtensionsText());
  const std::vector<uint8_t> huge(kMaxPaletteFileBytes + 1, '0');
  EXPECT_EQ(session.LoadPaletteFile("huge.hex", huge),
            "huge.hex: cannot read the file: it is larger than 1 MiB");
  // A folder in the name is not the page's to give.
  EXPECT_EQ(session.LoadPaletteFile("../x/bad.gpl", {}).rfind("bad.gpl: ", 0), 0u);
  EXPECT_EQ(session.PaletteName(), "sunset");

  EXPECT_EQ(session.SetColorStops("0:000000,255:00ff00"), "");
  EXPECT_EQ(session.PaletteStopsText(), "0:000000,255:00ff00");
  EXPECT_NE(session.SetColorStops("255:000000,0:00ff00"), "");
  EXPECT_EQ(session.PaletteStopsText(), "0:000000,255:00ff00");
  EXPECT_EQ(session.ChoosePalette("portal"), "");
  EXPECT_EQ(session.PaletteStopsText(), "");
  EXPECT_EQ(session.ChoosePalette("lava"), "unknown palette lava");
}

TEST(WebSession, PalettesSaveAsFilesThatLoadBack) {
  WebSession session;
  ASSERT_EQ(session.ChoosePalette("electra"), "");
  for (const PaletteFileInfo& info : kPaletteFileFormats) {
    std::string error;
    const std::optional<DownloadFile> file = session.PaletteFile(info.extension, error);
    ASSERT_TRUE(file) << error;
    const CustomPalette back = PaletteFromFileBytes(file->bytes, file->name);
    // The stops read back must rebuild the whole electra palette, not just resemble it, so a
    // format that lost colour precision or a needed stop would fail.
    EXPECT_EQ(PaletteFromStops(back.stops), MakePalette(PaletteKind::Electra)) << file->name;
  }
  std::string error;
  EXPECT_FALSE(session.PaletteFile(".act", error));
  EXPECT_NE(error.find(".act"), std::string::npos);
}

TEST(WebSession, PresetsLoadAndSave) {
  WebSession session;
  ASSERT_EQ(session.ApplyBuiltinPreset("ground-fire"), "");
  EXPECT_EQ(session.CurrentPreset().settings.fieldHeight, 48);
  EXPECT_EQ(session.FrameHeight(), 64);  // until the restart
  EXPECT_EQ(session.ApplyBuiltinPreset("volcano"), "unknown preset volcano");

  std::string error;
  const std::optional<DownloadFile> file = session.PresetFile("mine", error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->name, "mine.json");
  const std::string text(file->bytes.begin(), file->bytes.end());
  WebSession other;
  ASSERT_EQ(other.LoadPresetFile("mine.json", text), "");
  EXPECT_EQ(other.CurrentPreset(), session.CurrentPreset());

  // A broken file names itself and what is wrong, and changes nothing.
  const std::string message = other.LoadPresetFile(
      "broken.json", R"({"format": "torvelin-preset", "version": 3, "filter": {"decay": -5}})");
  EXPECT_EQ(message.rfind("broken.json: ", 0), 0u) << message;
  EXPECT_NE(message.find("-5"), std::string::npos) << message;
  EXPECT_EQ(other.LoadPresetFile("huge.json", std::string(kMaxPresetBytes + 1, ' ')),
            "Cannot read preset file huge.json: it is larger than 1 MiB");
  EXPECT_EQ(other.CurrentPreset(), session.CurrentPreset());
  EXPECT_FALSE(session.PresetFile("a/b", error));
  EXPECT_NE(error.find("a/b"), std::string::npos);
  // A name no browser would save under is refused, not dropped in silence.
  EXPECT_FALSE(session.PresetFile(std::string(300, 'p'), error));
  EXPECT_EQ(error, "file name of 300 bytes is too long; at most 200 are allowed");
}

TEST(WebSession, ShippedPresetsAllLoad) {
  const std::vector<std::string> names = BuiltinPresetNames();
  // Keeps the loop below from passing on an empty or shortened list.
  ASSERT_GE(names.size(), 12u);
  for (const std::string& name : names) {
    WebSession session;
    EXPECT_EQ(session.ApplyBuiltinPreset(name), "");
    // Compares the preset the session now holds with the JSON file of the same name in
    // TORVELIN_PRESETS_DIR, so a built-in preset that differs from its file fails.
    EXPECT_EQ(session.CurrentPreset(),
              LoadPreset(std::filesystem::path(TORVELIN_PRESETS_DIR) / (name + ".json")))
        << name;
  }
}

// "fire_00.png" ... for every frame of a cycle.
std::vector<std::string> FrameFileNames(const std::string& stem, size_t count) {
  std::vector<std::string> names;
  for (size_t k = 0; k < count; ++k) names.push_back(NumberedName(stem, k, count) + ".png");
  return names;
}

// The files an export hands the page are the bytes the renderer writes to
// disk for the same settings, cycle and options.
TEST(WebSession, ExportsAreTheRenderersFiles) {
  struct Case {
    const char* request;
    std::vector<std::string> names;
    std::string zipName;  // a sequence downloads as one zip
  };
  const Case cases[] = {
      {R"({"format": "png", "options": {"--json": true, "--godot": true}})",
       {"fire.png", "fire.json", "fire.tres"},
       ""},
      {R"({"format": "bmp", "name": "sheet", "options": {"--layout": "grid", "--columns": 4,
           "--spacing": 2}})",
       {"sheet.bmp"},
       ""},
      {R"({"format": "gif", "loop": "crossfade", "crossfadeFrames": 4,
           "options": {"--scale": 2, "--transparent": true}})",
       {"fire.gif"},
       ""},
      {R"({"format": "png-frames", "cycle": 3, "options": {"--trim": true,
           "--trim-margin": 2, "--indexed": true}})",
       FrameFileNames("fire", 32), "fire.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    WebSession session;
    ASSERT_EQ(session.ApplyBuiltinPreset("campfire"), "");
    const ExportResult result = session.Export(c.request);
    ASSERT_EQ(result.error, "");
    std::vector<std::string> names;
    for (const DownloadFile& file : result.files) names.push_back(file.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(result.zipName, c.zipName);

    const ExportRequest request = ExportRequestFromJson(c.request);
    testing::TempFolder folder;
    const std::string extension(InfoOf(request.setup.options.format).extension);
    ExportCycle(RenderCycleFrames(session.CurrentPreset().settings,
                                  MakePalette(session.CurrentPreset().palette), request.setup.cycle,
                                  request.setup.loop),
                request.setup.options, folder.Path() / (request.name + extension));
    for (const DownloadFile& file : result.files) {
      EXPECT_EQ(file.bytes, testing::ReadBytes(folder.Path() / file.name)) << file.name;
    }
  }
}

TEST(WebSession, TheLoopJumpIsShownBeforeTheExport) {
  WebSession session;
  const std::string request = R"({"format": "gif", "loop": "crossfade", "crossfadeFrames": 8})";
  const PagePreview preview = session.ShowExport(request, {});
  ASSERT_EQ(preview.error, "");
  EXPECT_EQ(preview.preview.frames.size(), 16u);
  EXPECT_EQ(preview.loopText.rfind("Frames: 16. Loop jump: ", 0), 0u) << preview.loopText;
  EXPECT_EQ(session.Export(request).loopText, preview.loopText);

  const PagePreview oneShot = session.ShowExport(R"({"loop": "one-shot"})", {});
  EXPECT_NE(oneShot.loopText.find("black"), std::string::npos) << oneShot.loopText;
  // The export sets the loop a preset saved next holds.
  EXPECT_EQ(session.CurrentPreset().loop, (LoopChoice{LoopMode::Crossfade, 8}));
}

TEST(WebSession, ShowsTheFramesAndFilesTheExportWrites) {
  WebSession session;
  ASSERT_EQ(session.ApplyBuiltinPreset("campfire"), "");
  const std::string request =
      R"({"format": "png-frames", "name": "fire", "loop": "one-shot", )"
      R"("options": {"--trim": true, "--transparent": true, "--json": true}})";
  const PagePreview shown = session.ShowExport(request, {256, 256});
  ASSERT_EQ(shown.error, "");
  const ExportResult written = session.Export(request);
  ASSERT_EQ(written.error, "");
  // One frame a picture file, the metadata last, as the export writes them.
  ASSERT_EQ(shown.preview.files.size(), written.files.size());
  for (size_t i = 0; i < written.files.size(); ++i) {
    EXPECT_EQ(shown.preview.files[i].path.filename().string(), written.files[i].name);
  }
  EXPECT_EQ(static_cast<int32_t>(shown.preview.frames.size()), written.frameCount);
  EXPECT_TRUE(shown.preview.playsOnce);
  EXPECT_EQ(shown.loopText, written.loopText);
  EXPECT_LT(shown.preview.crop.w, 64);
  // A sheet too large is named, with the frames still shown.
  const PagePreview refused =
      session.ShowExport(R"({"format": "png", "options": {"--max-size": 20}})", {256, 256});
  EXPECT_NE(refused.error.find("--max-size"), std::string::npos) << refused.error;
  EXPECT_FALSE(refused.preview.frames.empty());
}

// A link's preset and export are checked together, as the exporter checks
// them, and nothing changes: a crossfade is held to the link's own cycle.
TEST(WebSession, LinksAreCheckedWholeBeforeAnythingChanges) {
  WebSession session;
  const std::string eight =
      R"({"format": "torvelin-preset", "version": 2, "cycle": {"frames": 8}})";
  const std::string crossfade = R"({"format": "png", "loop": "crossfade", "crossfadeFrames": )";
  struct Case {
    std::string preset;
    std::string request;
    std::string problem;  // the start of the message; empty: accepted
  };
  const Case cases[] = {
      {eight, crossfade + "8}", ""},
      {eight, crossfade + "12}", "a crossfade of 12 frames does not fit a cycle of 8 frames"},
      {R"({"format": "torvelin-preset", "version": 2})", crossfade + "12}", ""},
      {eight, R"({"format": "tiff"})", "format"},
      {R"({"format": "torvelin-preset", "version": 2, "filter": {"decay": 5000}})", "{}",
       "link.json: filter.decay"},
  };
  const Preset before = session.CurrentPreset();
  for (const Case& c : cases) {
    const std::string problem = session.LinkProblem(c.preset, c.request);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << c.request;
    } else {
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
  }
  EXPECT_EQ(session.CurrentPreset(), before);
}

TEST(WebSession, BadExportRequestsSayWhatIsAllowed) {
  struct Case {
    std::string request;
    const char* message;
    // Whether reading the request alone refuses it, as a link is checked;
    // a crossfade is held to the preset's cycle only once both are known.
    bool refusedByReading = true;
  };
  const Case cases[] = {
      {R"({"format": "tga"})", "format: \"tga\" is not one of bmp, png, png-frames, gif"},
      {R"({"cycle": 1})", "cycle: 1 is outside 2..100000"},
      {R"({"options": {"--scale": 9}})", "--scale: 9 is outside 1..8"},
      {R"({"options": {"--scale": "2"}})", "--scale: expected a whole number"},
      {R"({"options": {"--layout": "spiral"}})",
       "--layout: \"spiral\" is not allowed; expected strip, vertical, grid"},
      {R"({"options": {"--sharpen": true}})", "options: unknown option --sharpen"},
      {R"({"format": "gif", "options": {"--spacing": 3}})",
       "--spacing is not allowed with format gif; expected bmp or png"},
      {R"({"loop": "crossfade", "crossfadeFrames": 17})",
       "a crossfade of 17 frames does not fit a cycle of 16 frames; allowed is 1..16", false},
      {R"({"loop": "crossfade", "crossfadeFrames": 500})",
       "crossfadeFrames: 500 is outside 1..128"},
      {R"({"name": "../fire"})",
       "file name \"../fire\" is not allowed; expected a name without / \\ : * ? \" < > |"},
      {R"({"colour": "red"})", "unknown key \"colour\" in the export request"},
      {R"({"name": ")" + std::string(300, 'f') + R"("})",
       "file name of 300 bytes is too long; at most 200 are allowed"},
      {"[1, 2]", "the export request is not a JSON object"},
  };
  WebSession session;
  for (const Case& c : cases) {
    const ExportResult result = session.Export(c.request);
    EXPECT_NE(result.error.find(c.message), std::string::npos)
        << c.request << "\n  gave: " << result.error;
    EXPECT_TRUE(result.files.empty());
    // A link's export is checked by the same reading, so it is refused too.
    if (c.refusedByReading) {
      const std::string used = session.UseExport(c.request);
      EXPECT_NE(used.find(c.message), std::string::npos) << c.request << "\n  gave: " << used;
    }
    session.AdvanceFrame();
  }
}

TEST(EngineBenchmark, RunsTheNativeBenchmarksSettings) {
  struct Case {
    const char* name;
    EffectSettings settings;
  };
  for (const Case& c : {Case{"defaults", {}}, Case{"heaviest-256", HeaviestSettings(256)}}) {
    SCOPED_TRACE(c.name);
    FireEngine engine(c.settings);
    engine.StartAnimation();
    for (int i = 0; i < 20; ++i) engine.AdvanceFrame();
    // Summing the heat of the whole field folds the engine's state into one number, which
    // RunEngine must return after the same 20 frames. A benchmark with other settings or another
    // number of steps would be expected to give a different sum.
    uint32_t total = 0;
    for (size_t i = 0; i < engine.Heat().Size(); ++i) total += engine.Heat().Data()[i];
    EngineBenchmark benchmark(c.name);
    ASSERT_TRUE(benchmark.Valid());
    EXPECT_EQ(benchmark.RunEngine(20), total);
    EXPECT_GT(total, 0u);
  }
  EXPECT_FALSE(EngineBenchmark("fastest").Valid());
}

}  // namespace
}  // namespace torvelin::web
