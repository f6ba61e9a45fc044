#pragma once

#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <variant>

#include "settings/effect_settings.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QStyle;
class QWidget;

namespace torvelin::ui {

class MainForm;
class PaintBox;
class SpinEdit;

// What a row of the layout creates.
enum class ControlKind {
  Label,
  Group,
  Number,
  Toggle,
  Button,
  Bevel,
  PaintArea,
  PaletteStrip,
  List,
};

using GroupSlot = QGroupBox* MainForm::*;
using Handler = void (MainForm::*)();
// The window member that keeps a control the code refers to once built.
using ControlSlot =
    std::variant<std::monostate, QGroupBox * MainForm::*, SpinEdit * MainForm::*,
                 QPushButton * MainForm::*, PaintBox * MainForm::*, QComboBox * MainForm::*>;

// One row of the window's layout table.
struct ControlRow {
  ControlKind kind;
  GroupSlot parent;       // the group it sits in; nullptr for the window itself
  std::string_view name;  // object name
  const char* caption;    // UTF-8 source text, translated in the "WindowLayout" context
  QRect place;
  int tab = 0;  // place in the tab order from 1; 0 leaves it where Qt puts it
  int32_t EffectSettings::*number = nullptr;
  bool EffectSettings::*toggle = nullptr;
  Handler handler = nullptr;  // on a button's click or a box's change
  ControlSlot slot{};
  bool enabled = true;
  bool editable = true;  // a box's text can be typed into
  // A button's or a list's tooltip, source text in the "WindowLayout" context,
  // and its shortcut in portable text ("Ctrl+E"), which the tooltip names.
  const char* tip = nullptr;
  const char* shortcut = nullptr;

  ControlRow Keep(ControlSlot member) const {
    ControlRow row = *this;
    row.slot = member;
    return row;
  }
  ControlRow Disabled() const {
    ControlRow row = *this;
    row.enabled = false;
    return row;
  }
  // Only the arrows change the value.
  ControlRow ArrowsOnly() const {
    ControlRow row = *this;
    row.editable = false;
    return row;
  }
  ControlRow Tip(const char* text, const char* keys = nullptr) const {
    ControlRow row = *this;
    row.tip = text;
    row.shortcut = keys;
    return row;
  }
  ControlRow OnChange(Handler onChange) const {
    ControlRow row = *this;
    row.handler = onChange;
    return row;
  }
};

// Every control of the window, in creation order, which sets how controls
// overlap.
std::span<const ControlRow> WindowLayout();

// The window's object name, title, font, colour, size and place.
void ShapeWindow(QWidget& window);

// The style of the number boxes: holding an arrow repeats the step after
// 400 ms, then every 100 ms. The window keeps it for as long as its boxes.
std::unique_ptr<QStyle> MakeSpinRepeatStyle();

// Gives a control its behaviour once the layout has created it.
using ControlWiring = std::function<void(const ControlRow& row, QWidget* control)>;

// Creates every control of the layout on `window` as its row describes it
// (name, place, caption, range, look), keeps it in the row's member, wires
// it, then sets the tab order.
void CreateControls(MainForm& window, QStyle& spinStyle, const ControlWiring& wire);

}  // namespace torvelin::ui
