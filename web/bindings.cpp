// The page's view of the session: JavaScript names for WebSession and the
// tables, with bytes passed as Uint8Array.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>
#include <vector>

#include "export/export_formats.h"
#include "web/web_session.h"
#include "web/zip_download.h"

namespace torvelin::web {
namespace {

using emscripten::val;

// A copy the page may keep: the session's own buffers change every frame.
val CopiedBytes(const std::vector<uint8_t>& bytes) {
  // The typed view only points into WebAssembly memory, so handing it to the Uint8Array
  // constructor is what makes the copy. Returning the view alone would leave the page reading a
  // vector that may already be destroyed.
  return val::global("Uint8Array")
      .new_(val(emscripten::typed_memory_view(bytes.size(), bytes.data())));
}

std::vector<uint8_t> BytesFrom(const val& array) {
  return emscripten::convertJSArrayToNumberVector<uint8_t>(array);
}

// The bytes are copied rather than viewed because the file usually belongs to a result that is
// destroyed as soon as the binding returns.
val FileObject(const DownloadFile& file) {
  val out = val::object();
  out.set("name", file.name);
  out.set("mimeType", file.mimeType);
  out.set("bytes", CopiedBytes(file.bytes));
  return out;
}

// {error} when it failed, else the file.
val FileOrError(const std::optional<DownloadFile>& file, const std::string& error) {
  // The missing file decides, not the text: `error` means something only when no file came back.
  // On success the object has no `error` key at all, so the page can test for the key.
  if (!file) {
    val out = val::object();
    out.set("error", error);
    return out;
  }
  return FileObject(*file);
}

val ResultObject(const ExportResult& result) {
  val out = val::object();
  // Unlike FileOrError, this object has an `error` key on success too, holding empty text, so the
  // page must test the text and not the key.
  out.set("error", result.error);
  out.set("loopText", result.loopText);
  out.set("frameCount", result.frameCount);
  val files = val::array();
  // JavaScript's push returns the new length; call<void> drops it.
  for (const DownloadFile& file : result.files) files.call<void>("push", FileObject(file));
  out.set("files", files);
  return out;
}

std::string SetSetting(WebSession& session, const std::string& key, double value) {
  return session.SetSetting(key, value);
}
// The frame on show without a copy: valid until the next call into the
// session, long enough to put it on the canvas.
val FrameRgba(WebSession& session) {
  const std::vector<uint8_t>& rgba = session.FrameRgba();
  return val(emscripten::typed_memory_view(rgba.size(), rgba.data()));
}
std::string ChoosePalette(WebSession& session, const std::string& name) {
  return session.ChoosePalette(name);
}
std::string LoadPaletteFile(WebSession& session, const std::string& name, const val& bytes) {
  return session.LoadPaletteFile(name, BytesFrom(bytes));
}
std::string SetColorStops(WebSession& session, const std::string& text) {
  return session.SetColorStops(text);
}
val PaletteRgba(const WebSession& session) {
  return CopiedBytes(session.PaletteRgba());
}
val PaletteFile(const WebSession& session, const std::string& extension) {
  std::string error;
  const std::optional<DownloadFile> file = session.PaletteFile(extension, error);
  return FileOrError(file, error);
}
std::string ApplyBuiltinPreset(WebSession& session, const std::string& name) {
  return session.ApplyBuiltinPreset(name);
}
std::string LoadPresetFile(WebSession& session, const std::string& name, const val& bytes) {
  const std::vector<uint8_t> data = BytesFrom(bytes);
  return session.LoadPresetFile(name, std::string(data.begin(), data.end()));
}
val PresetFile(const WebSession& session, const std::string& name) {
  std::string error;
  const std::optional<DownloadFile> file = session.PresetFile(name, error);
  return FileOrError(file, error);
}
val ImageObject(const RgbImage& image) {
  val out = val::object();
  out.set("width", image.width);
  out.set("height", image.height);
  out.set("rgba", CopiedBytes(image.bytes));
  return out;
}

// The preview as the page draws it: every frame's RGBA one after another
// in `frames`, the sheet and the files' names.
val ShowExport(WebSession& session, const std::string& request, int32_t fitWidth,
               int32_t fitHeight) {
  const PagePreview shown = session.ShowExport(request, {fitWidth, fitHeight});
  const ExportPreview& preview = shown.preview;
  val out = val::object();
  out.set("error", shown.error);
  out.set("loopText", shown.loopText);
  out.set("count", static_cast<int32_t>(preview.frames.size()));
  out.set("width", preview.frames.empty() ? 0 : preview.frames[0].width);
  out.set("height", preview.frames.empty() ? 0 : preview.frames[0].height);
  out.set("framesPerSecond", preview.framesPerSecond);
  out.set("playsOnce", preview.playsOnce);
  out.set("tiles", preview.tiles);
  val crop = val::object();
  crop.set("x", preview.crop.x);
  crop.set("y", preview.crop.y);
  crop.set("w", preview.crop.w);
  crop.set("h", preview.crop.h);
  out.set("crop", crop);
  out.set("sourceWidth", preview.sourceWidth);
  out.set("sourceHeight", preview.sourceHeight);
  std::vector<uint8_t> frames;
  for (const RgbImage& frame : preview.frames) {
    frames.insert(frames.end(), frame.bytes.begin(), frame.bytes.end());
  }
  out.set("frames", CopiedBytes(frames));
  if (preview.sheet) {
    val sheet = ImageObject(*preview.sheet);
    sheet.set("reduction", preview.sheetReduction);
    sheet.set("fullWidth", preview.sheetWidth);
    sheet.set("fullHeight", preview.sheetHeight);
    out.set("sheet", sheet);
  }
  val files = val::array();
  for (const PlannedFile& file : preview.files) {
    files.call<void>("push", file.path.filename().string());
  }
  out.set("files", files);
  return out;
}

std::string UseExport(WebSession& session, const std::string& request) {
  return session.UseExport(request);
}
// The export, its progress told to `progress(what, done, total)`; a
// sequence of frames comes as one zip.
val Export(WebSession& session, const std::string& request, const val& progress) {
  const ProgressReport report = [&progress](std::string_view what, int64_t done, int64_t total) {
    if (progress.typeOf().as<std::string>() == "function") {
      progress(std::string(what), static_cast<double>(done), static_cast<double>(total));
    }
    return true;
  };
  ExportResult result = session.Export(request, report);
  if (result.error.empty() && !result.zipName.empty()) {
    try {
      result.files = {ZipOfFiles(result.zipName, result.files)};
    } catch (const std::exception& error) {
      result.error = error.what();
      result.files.clear();
    }
  }
  return ResultObject(result);
}

}  // namespace

EMSCRIPTEN_BINDINGS(torvelin) {
  emscripten::function("settingsTableJson", &SettingsTableJson);
  emscripten::function("exportTableJson", &ExportTableJson);
  emscripten::class_<WebSession>("Session")
      .constructor<>()
      .function("presetJson", &WebSession::CurrentPresetJson)
      .function("setSetting", &SetSetting)
      .function("restart", &WebSession::Restart)
      .function("advanceFrame", &WebSession::AdvanceFrame)
      .function("frameWidth", &WebSession::FrameWidth)
      .function("frameHeight", &WebSession::FrameHeight)
      .function("frameRgba", &FrameRgba)
      .function("frameDurationMs", &WebSession::FrameDurationMs)
      .function("cycleFrame", &WebSession::CycleFrame)
      .function("cycleFrames", &WebSession::CycleFrames)
      .function("choosePalette", &ChoosePalette)
      .function("loadPaletteFile", &LoadPaletteFile)
      .function("setColorStops", &SetColorStops)
      .function("paletteRgba", &PaletteRgba)
      .function("paletteName", &WebSession::PaletteName)
      .function("paletteStopsText", &WebSession::PaletteStopsText)
      .function("paletteFile", &PaletteFile)
      .function("applyBuiltinPreset", &ApplyBuiltinPreset)
      .function("loadPresetFile", &LoadPresetFile)
      .function("presetFile", &PresetFile)
      .function("linkProblem", &WebSession::LinkProblem)
      .function("useExport", &UseExport)
      .function("showExport", &ShowExport)
      .function("exportFiles", &Export);
  emscripten::class_<EngineBenchmark>("EngineBenchmark")
      .constructor<std::string>()
      .function("valid", &EngineBenchmark::Valid)
      .function("runEngine", &EngineBenchmark::RunEngine)
      .function("runFrames", &EngineBenchmark::RunFrames);
}

}  // namespace torvelin::web
