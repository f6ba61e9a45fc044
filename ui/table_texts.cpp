/*
 * Translates texts from the settings, export, loop mode and palette tables for display, and lists
 * the distinct source texts that need a translation. The list functions gather views of the
 * tables' strings, so those strings must outlive the lists.
 */
#include "ui/table_texts.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>

#include "export/export_formats.h"
#include "export/export_options.h"
#include "palettes/palette_files.h"
#include "settings/effect_settings.h"
#include "settings/loop_mode.h"

namespace torvelin::ui {

namespace {

QString Translate(const char* context, std::string_view text) {
  // A string_view need not end in a null character, which translate expects, so the text is copied
  // into a buffer that does.
  const QByteArray source(text.data(), static_cast<qsizetype>(text.size()));
  return QCoreApplication::translate(context, source.constData());
}

// Each text once, in the order first met.
void AddOnce(std::vector<std::string_view>& texts, std::string_view text) {
  if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) {
    texts.push_back(text);
  }
}

}  // namespace

QString TableCaption(std::string_view caption) {
  return Translate(kTableCaptionContext, caption);
}

QString TableHelp(std::string_view help) {
  return Translate(kTableHelpContext, help);
}

QString AsTooltip(QString help) {
  if (!help.isEmpty()) help[0] = help[0].toUpper();
  return help;
}

std::vector<std::string_view> TableCaptions() {
  std::vector<std::string_view> texts;
  for (const FormatInfo& format : kExportFormats) AddOnce(texts, format.caption);
  for (const ExportOptionRow& row : kExportOptionRows) {
    AddOnce(texts, row.caption);
    // The choice pointer is followed for choice rows alone; other rows add just their caption.
    if (row.IsChoice()) {
      for (size_t i = 0; i < row.choice->count; ++i) AddOnce(texts, row.choice->caption(i));
    }
  }
  for (const LoopModeInfo& mode : kLoopModes) AddOnce(texts, mode.caption);
  for (const PaletteFileInfo& file : kPaletteFileFormats) AddOnce(texts, file.caption);
  return texts;
}

std::vector<std::string_view> TableHelpTexts() {
  std::vector<std::string_view> texts;
  for (const SettingRow& row : kSettingRows) AddOnce(texts, row.help);
  for (const ExportOptionRow& row : kExportOptionRows) {
    // A row without a caption adds no help text, even if it has one.
    if (!row.caption.empty()) AddOnce(texts, row.help);
  }
  return texts;
}

}  // namespace torvelin::ui
