#include "session/export_preview.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "export/exporter.h"
#include "session/session.h"
#include "tests/support/small_settings.h"
#include "tests/support/temp_folder.h"

namespace torvelin {
namespace {

using testing::TempFolder;

// A picture as a decoder reads it back: red, green, blue, alpha.
RgbImage ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
    throw std::runtime_error(path.string() + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGBA;  // an opaque file reads with alpha 255
  RgbImage picture{static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), 4, {}};
  picture.bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.bytes.data(), 0, nullptr)) {
    throw std::runtime_error(path.string() + ": " + image.message);
  }
  return picture;
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

// Every frame of a GIF whose frames each cover the whole screen, a
// transparent index read as transparent black.
std::vector<RgbImage> ReadGif(const std::filesystem::path& path, bool* loops) {
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.string().c_str(), &error));
  if (!gif || DGifSlurp(gif.get()) != GIF_OK) throw std::runtime_error("unreadable GIF");
  *loops = false;
  std::vector<RgbImage> frames;
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& saved = gif->SavedImages[k];
    for (int e = 0; e < saved.ExtensionBlockCount; ++e) {
      if (saved.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE) *loops = true;
    }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif.get(), k, &control);
    RgbImage frame{saved.ImageDesc.Width, saved.ImageDesc.Height, 4, {}};
    const ColorMapObject* map = gif->SColorMap;
    for (int i = 0; i < frame.width * frame.height; ++i) {
      const int index = saved.RasterBits[i];
      if (index == control.TransparentColor) {
        frame.bytes.insert(frame.bytes.end(), {0, 0, 0, 0});
        continue;
      }
      const GifColorType colour = map->Colors[index];
      frame.bytes.insert(frame.bytes.end(), {colour.Red, colour.Green, colour.Blue, 255});
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// The rectangle `rect` of `picture`, every `scale`-th pixel: a frame of a
// scaled sheet at its own size.
RgbImage Cut(const RgbImage& picture, const PixelRect& rect, int32_t scale) {
  RgbImage cut{rect.w / scale, rect.h / scale, 4, {}};
  for (int32_t y = rect.y; y < rect.y + rect.h; y += scale) {
    for (int32_t x = rect.x; x < rect.x + rect.w; x += scale) {
      const uint8_t* p = picture.bytes.data() + (static_cast<size_t>(y) * picture.width + x) * 4;
      cut.bytes.insert(cut.bytes.end(), p, p + 4);
    }
  }
  return cut;
}

void ExpectSamePicture(const RgbImage& shown, const RgbImage& written, const std::string& what) {
  ASSERT_EQ(shown.channels, 4) << what;
  ASSERT_EQ(shown.width, written.width) << what;
  ASSERT_EQ(shown.height, written.height) << what;
  EXPECT_TRUE(shown.bytes == written.bytes) << what << ": pixels differ";
}

ExportOrder OrderOf(const EffectSettings& settings, LoopChoice loop, const ExportOptions& options) {
  ExportOrder order;
  order.settings = settings;
  order.palette = PaletteKind::Fire;
  order.setup.loop = loop;
  order.setup.options = options;
  return order;
}

// A field larger than its fire, so that trimming cuts something away.
EffectSettings Roomy(bool wrap = false) {
  EffectSettings settings =
      testing::SmallSettings({.width = 40, .height = 30, .frames = 6, .smallRing = true});
  settings.wrapX = wrap;
  return settings;
}

struct PreviewCase {
  const char* name;
  ExportOrder order;
};

ExportOptions With(ExportFormat format, void (*change)(ExportOptions&) = nullptr) {
  ExportOptions options;
  options.format = format;
  if (change) change(options);
  return options;
}

// The preview shows the frames the files hold, byte for byte, after the
// loop's end, trimming, transparency and scaling, for every kind of picture.
TEST(ExportPreview, FramesAreTheFramesOfTheWrittenFiles) {
  const PreviewCase cases[] = {
      {"crossfade, frame files at scale 2",
       OrderOf(Roomy(), {LoopMode::Crossfade, 3},
               With(ExportFormat::PngFrames, [](ExportOptions& o) { o.scale = 2; }))},
      {"one-shot GIF, transparent",
       OrderOf(Roomy(), {LoopMode::OneShot, 8},
               With(ExportFormat::Gif, [](ExportOptions& o) { o.transparent = true; }))},
      {"wrapped grid sheet with room around the frames", OrderOf(Roomy(true), {},
                                                                 With(ExportFormat::Png,
                                                                      [](ExportOptions& o) {
                                                                        o.layout =
                                                                            SheetLayout::Grid;
                                                                        o.spacing = 1;
                                                                        o.border = 2;
                                                                        o.extrude = 1;
                                                                      }))},
      {"trimmed transparent sheet at scale 3 with metadata", OrderOf(Roomy(), {},
                                                                     With(ExportFormat::Png,
                                                                          [](ExportOptions& o) {
                                                                            o.trim = true;
                                                                            o.trimMargin = 1;
                                                                            o.transparent = true;
                                                                            o.scale = 3;
                                                                            o.json = true;
                                                                            o.godot = true;
                                                                          }))},
      {"trimmed transparent palette PNG", OrderOf(Roomy(), {},
                                                  With(ExportFormat::Png,
                                                       [](ExportOptions& o) {
                                                         o.trim = true;
                                                         o.transparent = true;
                                                         o.indexed = true;
                                                       }))},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const ExportOptions& options = c.order.setup.options;
    const std::filesystem::path output =
        folder / ("fire" + std::string(InfoOf(options.format).extension));
    Session session;
    const ExportPreview preview = session.PreviewExport(c.order, output);
    ASSERT_FALSE(preview.Refused()) << preview.refusal->message;
    const CycleFrames& cycle = session.ExportCycle(c.order);
    const std::vector<ExportedFile> written = ExportCycle(cycle, options, output);

    // Every file, named as written, in order.
    ASSERT_EQ(preview.files.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(preview.files[i].path, written[i].path);
      EXPECT_EQ(preview.files[i].role, written[i].role);
      EXPECT_TRUE(std::filesystem::exists(preview.files[i].path));
    }
    EXPECT_EQ(preview.framesPerSecond, cycle.framesPerSecond);
    EXPECT_EQ(preview.playsOnce, c.order.setup.loop.mode == LoopMode::OneShot);
    EXPECT_EQ(preview.tiles, c.order.settings.wrapX);
    EXPECT_EQ(preview.sourceWidth, 40);
    if (options.trim) {
      EXPECT_LT(preview.crop.w, 40) << "nothing was trimmed: a weak fixture";
      EXPECT_EQ(preview.crop, LitCrop(cycle.fields, cycle.palette, options.trimMargin).rect);
    } else {
      EXPECT_EQ(preview.crop, (PixelRect{0, 0, 40, 30}));
    }
    ASSERT_EQ(preview.frames.size(), cycle.Count());
    const int32_t scale = options.scale;

    switch (InfoOf(options.format).kind) {
      case FormatKind::Sequence:
        for (size_t k = 0; k < written.size(); ++k) {
          const RgbImage file = ReadPng(written[k].path);
          ExpectSamePicture(preview.frames[k], Cut(file, {0, 0, file.width, file.height}, scale),
                            written[k].path.string());
        }
        EXPECT_FALSE(preview.sheet);
        break;
      case FormatKind::Animation: {
        bool loops = true;
        const std::vector<RgbImage> gif = ReadGif(output, &loops);
        EXPECT_EQ(loops, !preview.playsOnce);
        ASSERT_EQ(gif.size(), preview.frames.size());
        for (size_t k = 0; k < gif.size(); ++k) {
          ExpectSamePicture(preview.frames[k], gif[k], "GIF frame " + std::to_string(k));
        }
        break;
      }
      case FormatKind::Sheet: {
        const RgbImage sheet = ReadPng(output);
        ASSERT_TRUE(preview.sheet);
        EXPECT_EQ(preview.sheetReduction, 1);
        ExpectSamePicture(*preview.sheet, sheet, "the sheet");
        const SheetGeometry geometry = ComputeSheetGeometry(
            preview.crop.w, preview.crop.h, static_cast<int32_t>(cycle.Count()), options);
        for (size_t k = 0; k < cycle.Count(); ++k) {
          ExpectSamePicture(preview.frames[k], Cut(sheet, geometry.frames[k], scale),
                            "sheet frame " + std::to_string(k));
        }
        break;
      }
      case FormatKind::kCount:
        FAIL();
    }
  }
}

// A sheet too large to see whole is shown at a whole-number reduction of
// the same rows: every n-th pixel of every n-th row.
TEST(ExportPreview, SheetFitsTheAskedSizeByAWholeReduction) {
  const ExportOrder order = OrderOf(Roomy(), {}, With(ExportFormat::Png));
  Session session;
  const ExportPreview full = session.PreviewExport(order, "fire.png");
  const ExportPreview small = session.PreviewExport(order, "fire.png", {100, 100});
  ASSERT_TRUE(full.sheet && small.sheet);
  EXPECT_EQ(full.sheetWidth, 240);
  EXPECT_EQ(small.sheetReduction, 3);
  EXPECT_EQ(small.sheet->width, 80);
  EXPECT_EQ(small.sheet->height, 10);
  ExpectSamePicture(*small.sheet, Cut(*full.sheet, {0, 0, 240, 30}, 3), "reduced sheet");
}

// A refusal names the option it concerns, by its row, and keeps the
// exporter's words; the frames are still shown where they can be.
TEST(ExportPreview, RefusalSaysWhichOptionAndKeepsTheExportersWords) {
  const auto rowOf = [](const ExportOptionRow& row) {
    return static_cast<size_t>(&row - kExportOptionRows);
  };
  struct Case {
    const char* name;
    ExportOrder order;
    RefusalKind kind;
    std::optional<size_t> row;
    std::optional<OptionFault> fault;
    bool framesShown;
  };
  const Case cases[] = {
      {"a sheet above the side limit",
       OrderOf(Roomy(), {}, With(ExportFormat::Png, [](ExportOptions& o) { o.maxSize = 100; })),
       RefusalKind::SheetTooLarge,
       rowOf(ExportRowOf(&ExportOptions::maxSize)),
       {},
       true},
      {"spacing on a GIF",
       OrderOf(Roomy(), {}, With(ExportFormat::Gif, [](ExportOptions& o) { o.spacing = 2; })),
       RefusalKind::Option, rowOf(ExportRowOf(&ExportOptions::spacing)), OptionFault::NotForFormat,
       true},
      {"a scale out of range",
       OrderOf(Roomy(), {}, With(ExportFormat::Png, [](ExportOptions& o) { o.scale = 9; })),
       RefusalKind::Option, rowOf(ExportRowOf(&ExportOptions::scale)), OptionFault::OutOfRange,
       false},
      {"a margin without trimming",
       OrderOf(Roomy(), {}, With(ExportFormat::Png, [](ExportOptions& o) { o.trimMargin = 2; })),
       RefusalKind::Option, rowOf(ExportRowOf(&ExportOptions::trimMargin)),
       OptionFault::WithoutNeed, true},
      {"frame names not UTF-8",
       OrderOf(Roomy(), {},
               With(ExportFormat::Png,
                    [](ExportOptions& o) {
                      o.json = true;
                      o.frameNames = "f\xff{frame}";
                    })),
       RefusalKind::Option, rowOf(ExportRowOf(&ExportOptions::frameNames)), OptionFault::NotUtf8,
       true},
      {"an anchor that is not X,Y",
       OrderOf(Roomy(), {},
               With(ExportFormat::Png,
                    [](ExportOptions& o) {
                      o.json = true;
                      o.anchor = "2,0";
                    })),
       RefusalKind::Option, rowOf(ExportRowOf(&ExportOptions::anchor)), OptionFault::NotAnAnchor,
       true},
      {"frame names without {frame}",
       OrderOf(Roomy(), {},
               With(ExportFormat::Png,
                    [](ExportOptions& o) {
                      o.json = true;
                      o.frameNames = "{title}";
                    })),
       RefusalKind::FrameNames,
       rowOf(ExportRowOf(&ExportOptions::frameNames)),
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    const ExportPreview preview = session.PreviewExport(c.order, "fire.png");
    ASSERT_TRUE(preview.Refused());
    EXPECT_EQ(preview.refusal->kind, c.kind);
    EXPECT_EQ(preview.refusal->row, c.row);
    if (c.fault) {
      ASSERT_TRUE(preview.refusal->option);
      EXPECT_EQ(preview.refusal->option->fault, *c.fault);
    }
    EXPECT_EQ(preview.frames.empty(), !c.framesShown);
    EXPECT_FALSE(preview.sheet);
    EXPECT_FALSE(preview.files.empty());
    try {
      ExportCycle(session.ExportCycle(c.order), c.order.setup.options, "fire.png");
      ADD_FAILURE() << "the export was not refused";
    } catch (const ExportOptionError& error) {
      EXPECT_EQ(preview.refusal->message, error.what());
    }
  }

  // A crossfade longer than the cycle cannot be rendered at all.
  const ExportOrder loop = OrderOf(Roomy(), {LoopMode::Crossfade, 7}, With(ExportFormat::Png));
  Session session;
  const ExportPreview preview = session.PreviewExport(loop, "fire.png");
  ASSERT_TRUE(preview.Refused());
  EXPECT_EQ(preview.refusal->kind, RefusalKind::Loop);
  EXPECT_FALSE(preview.refusal->row);
  EXPECT_EQ(preview.refusal->message,
            "a crossfade of 7 frames does not fit a cycle of 6 frames; allowed is 1..6");
  EXPECT_TRUE(preview.frames.empty());
}

// A picture's name that is not UTF-8 is refused, naming the picture, only
// where metadata beside it would hold the name; frame files name the first.
TEST(ExportPreview, NameTheMetadataCannotHoldIsRefusedNamingThePicture) {
  struct Case {
    const char* name;
    ExportFormat format;
    bool json;
    bool godot;
    const char* output;
    const char* refusedFile;  // nullptr: accepted
  };
  const Case cases[] = {
      {"a sheet with JSON", ExportFormat::Png, true, false, "f\xff.png", "f\xff.png"},
      {"a sheet with a Godot resource", ExportFormat::Png, false, true, "f\xff.png", "f\xff.png"},
      {"frame files with JSON", ExportFormat::PngFrames, true, false, "f\xff.png", "f\xff_0.png"},
      {"a sheet without metadata", ExportFormat::Png, false, false, "f\xff.png", nullptr},
      {"a UTF-8 name with JSON", ExportFormat::Png, true, false, "f\xc3\xa9.png", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options = With(c.format);
    options.json = c.json;
    options.godot = c.godot;
    const ExportOrder order = OrderOf(Roomy(), {}, options);
    Session session;
    const ExportPreview preview = session.PreviewExport(order, c.output);
    EXPECT_FALSE(preview.frames.empty());
    if (c.refusedFile == nullptr) {
      EXPECT_FALSE(preview.Refused()) << preview.refusal->message;
      continue;
    }
    ASSERT_TRUE(preview.Refused());
    EXPECT_EQ(preview.refusal->kind, RefusalKind::MetadataName);
    ASSERT_TRUE(preview.refusal->file);
    EXPECT_EQ(preview.refusal->file->string(), c.refusedFile);
    try {
      ExportCycle(session.ExportCycle(order), order.setup.options, c.output);
      ADD_FAILURE() << "the export was not refused";
    } catch (const ExportOptionError& error) {
      EXPECT_EQ(preview.refusal->message, error.what());
    }
  }
}

// An indexed PNG whose frames use all 256 entries of a palette without
// black has none left for a background that shows: the preview refuses it
// as the encoder does, for a sheet and for frame files, and only then.
TEST(ExportPreview, IndexedPaletteWithoutAFreeEntryIsRefused) {
  CycleFrames cycle;
  HeatField every(16, 16);  // each heat once
  for (size_t i = 0; i < every.Cells().size(); ++i) every.Cells()[i] = static_cast<uint8_t>(i);
  cycle.fields = {every, every};
  for (size_t i = 0; i < cycle.palette.size(); ++i) {
    cycle.palette[i] = {static_cast<uint8_t>(i), 255, 0};
  }
  struct Case {
    const char* name;
    ExportFormat format;
    void (*change)(ExportOptions&);
    bool refused;
  };
  const Case cases[] = {
      {"a sheet with a border", ExportFormat::Png, [](ExportOptions& o) { o.border = 1; }, true},
      {"frame files padded to a power of two", ExportFormat::PngFrames,
       [](ExportOptions& o) {
         o.scale = 3;
         o.powerOfTwo = true;
       },
       true},
      {"a sheet without background", ExportFormat::Png, [](ExportOptions&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOrder order;
    order.setup.options = With(c.format, c.change);
    order.setup.options.indexed = true;
    const ExportPreview preview = PreviewExport(order, cycle, "every.png");
    TempFolder folder;
    std::string exported;
    try {
      ExportCycle(cycle, order.setup.options, folder / "every.png");
    } catch (const ExportOptionError& error) {
      exported = error.what();
    }
    ASSERT_EQ(preview.Refused(), c.refused) << exported;
    EXPECT_EQ(exported.empty(), !c.refused);
    if (!c.refused) continue;
    EXPECT_EQ(preview.refusal->kind, RefusalKind::PaletteFull);
    EXPECT_EQ(preview.refusal->row,
              static_cast<size_t>(&ExportRowOf(&ExportOptions::indexed) - kExportOptionRows));
    EXPECT_EQ(preview.refusal->message, exported);
  }
}

// One picture preview planned for one name after another gives what a
// whole preview for each name gives: a name the metadata cannot hold
// refuses and a good one accepts again, the sheet shown throughout, and the
// pictures' own refusal (an indexed palette with no free entry) kept
// through every name.
TEST(ExportPreview, PicturesPlannedForAnotherNameAreTheWholePreviewOfIt) {
  ExportOptions options = With(ExportFormat::Png);
  options.json = true;
  const ExportOrder order = OrderOf(Roomy(), {}, options);
  Session session;
  const ExportPreview pictures = session.PreviewPictures(order);
  EXPECT_TRUE(pictures.files.empty());
  ASSERT_TRUE(pictures.sheet);
  for (const char* output : {"fire.png", "f\xff.png", "ember.png", ""}) {
    SCOPED_TRACE(output);
    const ExportPreview planned = session.PreviewFiles(pictures, order, output);
    const ExportPreview whole = session.PreviewExport(order, output);
    ASSERT_EQ(planned.files.size(), whole.files.size());
    for (size_t i = 0; i < whole.files.size(); ++i) {
      EXPECT_EQ(planned.files[i].path, whole.files[i].path);
      EXPECT_EQ(planned.files[i].role, whole.files[i].role);
    }
    ASSERT_EQ(planned.Refused(), whole.Refused());
    if (whole.Refused()) {
      EXPECT_EQ(planned.refusal->kind, whole.refusal->kind);
      EXPECT_EQ(planned.refusal->message, whole.refusal->message);
    }
    EXPECT_EQ(planned.frames.size(), whole.frames.size());
    EXPECT_TRUE(planned.sheet);
  }

  CycleFrames cycle;
  HeatField every(16, 16);  // each heat once, on a palette without black
  for (size_t i = 0; i < every.Cells().size(); ++i) every.Cells()[i] = static_cast<uint8_t>(i);
  cycle.fields = {every, every};
  for (size_t i = 0; i < cycle.palette.size(); ++i) {
    cycle.palette[i] = {static_cast<uint8_t>(i), 255, 0};
  }
  ExportOrder indexed;
  indexed.setup.options = With(ExportFormat::Png, [](ExportOptions& o) { o.border = 1; });
  indexed.setup.options.indexed = true;
  const ExportPreview full = PreviewPictures(indexed, cycle);
  for (const char* output : {"a.png", "", "b.png"}) {
    const ExportPreview planned = PreviewFiles(full, indexed, cycle, output);
    ASSERT_TRUE(planned.Refused()) << output;
    EXPECT_EQ(planned.refusal->kind, *output == '\0'
                                         ? PreviewExport(indexed, cycle, output).refusal->kind
                                         : RefusalKind::PaletteFull);
  }
}

// The preview and the export after it share one render.
TEST(ExportPreview, PreviewAndExportRenderOnce) {
  const ExportOrder order = OrderOf(Roomy(), {}, With(ExportFormat::Png));
  Session session;
  int reports = 0;
  const ProgressReport counting = [&reports](std::string_view, int64_t, int64_t) {
    ++reports;
    return true;
  };
  session.PreviewExport(order, "fire.png", {}, counting);
  EXPECT_GT(reports, 0);
  reports = 0;
  const CycleFrames& cycle = session.ExportCycle(order, counting);
  EXPECT_EQ(reports, 0) << "the export rendered the cycle again";
  EXPECT_EQ(cycle.Count(), 6u);
}

}  // namespace
}  // namespace torvelin

namespace torvelin {
namespace {

// Settings within their ranges that the engine cannot run (a field lower
// than the rows it lifts) are a refusal of the preview, in the exporter's
// words, not an exception out of the front end's handler.
TEST(ExportPreview, ACycleTheEngineCannotRenderIsARefusal) {
  EffectSettings settings = Roomy();
  settings.fieldHeight = 4;
  settings.moveUp = true;
  const ExportOrder order = OrderOf(settings, {}, With(ExportFormat::Png));
  Session session;
  const ExportPreview preview = session.PreviewExport(order, "fire.png");
  ASSERT_TRUE(preview.Refused());
  EXPECT_EQ(preview.refusal->kind, RefusalKind::Other);
  EXPECT_TRUE(preview.frames.empty());
  EXPECT_FALSE(preview.files.empty());
  try {
    session.ExportCycle(order);
    ADD_FAILURE() << "the cycle rendered";
  } catch (const EngineError& error) {
    EXPECT_EQ(preview.refusal->message, error.what());
  }
}

}  // namespace
}  // namespace torvelin
