#pragma once

#include <QString>
#include <string_view>
#include <vector>

namespace torvelin::ui {

// Texts the window takes from the tables outside ui/ (the settings, export
// option, format, loop mode and palette file tables). Their captions and help
// texts are English source text, translated by the Russian catalogue. A table
// row is translated where the window shows it, so adding a row takes a
// catalogue entry for each of its texts.

// A table's caption in the window's language.
QString TableCaption(std::string_view caption);
// A table's help text in the window's language.
QString TableHelp(std::string_view help);
// A help text as a tooltip shows it: a sentence with a capital letter.
QString AsTooltip(QString help);

// Every caption and every help text the window shows from those tables,
// each once: what the catalogue must hold.
std::vector<std::string_view> TableCaptions();
std::vector<std::string_view> TableHelpTexts();

// The translation contexts of the two.
inline constexpr char kTableCaptionContext[] = "TableCaption";
inline constexpr char kTableHelpContext[] = "TableHelp";

}  // namespace torvelin::ui
