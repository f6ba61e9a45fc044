#include "ui/spin_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <algorithm>
#include <limits>

namespace torvelin::ui {

namespace {

std::function<void()>& BeepHandler() {
  static std::function<void()> handler = [] { QApplication::beep(); };
  return handler;
}

bool IsModifiedShortcut(const QKeyEvent* event) {
  return (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

}  // namespace

std::optional<int32_t> ParseInt32(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // Accumulate as a negative number so that the minimum of int32 fits.
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 - (c - u'0');
    if (value < std::numeric_limits<int32_t>::min()) return std::nullopt;
  }
  if (!negative) {
    value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::OnTextChanged);
  SetValue(0);
}

std::optional<int32_t> SpinEdit::TypedPastLimit(const QString& text) const {
  qsizetype i = 0;
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  if (i == text.size()) return std::nullopt;
  // Saturates instead of overflowing: only the side of the limit matters.
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    magnitude = std::min<int64_t>(magnitude * 10 + (c - u'0'), int64_t{1} << 40);
  }
  const int64_t value = negative ? -magnitude : magnitude;
  const int64_t low = Unlimited() ? std::numeric_limits<int32_t>::min() : min_;
  const int64_t high = Unlimited() ? std::numeric_limits<int32_t>::max() : max_;
  // More digits only move such a number further out, so it is clamped at
  // once; a number that more digits can still bring into range is left.
  if (!negative && value > high) return static_cast<int32_t>(high);
  if (negative && value < low) return static_cast<int32_t>(low);
  return std::nullopt;
}

void SpinEdit::OnTextChanged(const QString& text) {
  if (const std::optional<int32_t> limit = TypedPastLimit(text)) {
    SetValue(*limit);  // comes back here with the limit's text
    return;
  }
  emit Change();
}

int32_t SpinEdit::Value() const {
  return ParseInt32(Text()).value_or(min_);
}

void SpinEdit::SetValue(int32_t value) {
  lineEdit()->setText(QString::number(value));
}

QString SpinEdit::Text() const {
  return lineEdit()->text();
}

void SpinEdit::SetText(const QString& text) {
  lineEdit()->setText(text);
}

void SpinEdit::SetRange(int32_t min, int32_t max) {
  min_ = min;
  max_ = std::max(min, max);
}

void SpinEdit::SetEditorEnabled(bool enabled) {
  editorEnabled_ = enabled;
  // Read-only also takes paste and cut out of the context menu and stops
  // middle-click paste.
  lineEdit()->setReadOnly(!enabled);
}

void SpinEdit::stepBy(int steps) {
  int64_t value = int64_t{Value()} + int64_t{steps} * increment_;
  const int64_t low = Unlimited() ? std::numeric_limits<int32_t>::min() : min_;
  const int64_t high = Unlimited() ? std::numeric_limits<int32_t>::max() : max_;
  SetValue(static_cast<int32_t>(std::clamp(value, low, high)));
}

void SpinEdit::SetBeep(std::function<void()> beep) {
  BeepHandler() = beep ? std::move(beep) : [] { QApplication::beep(); };
}

void SpinEdit::Beep() {
  BeepHandler()();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
  return StepUpEnabled | StepDownEnabled;
}

// Typed keys are filtered one by one; this stops pasted text with anything
// but what can be typed. The value itself is judged by Value().
QValidator::State SpinEdit::validate(QString& input, int&) const {
  const QString decimalPoint = locale().decimalPoint();
  for (const QChar c : input) {
    const char16_t u = c.unicode();
    if (!((u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || decimalPoint.contains(c))) {
      return QValidator::Invalid;
    }
  }
  return QValidator::Acceptable;
}

bool SpinEdit::IsTypable(const QString& text) const {
  const QString decimalPoint = locale().decimalPoint();
  if (text == decimalPoint) return true;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (!((u >= u'0' && u <= u'9') || u == u'+' || u == u'-')) return false;
  }
  return true;
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      stepBy(event->key() == Qt::Key_Up ? 1 : -1);
      event->accept();
      return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      event->ignore();
      return;
    default:
      break;
  }
  const bool edits = event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                     event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  const bool typesText = !event->text().isEmpty() && !IsModifiedShortcut(event) &&
                         event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete;
  if (!editorEnabled_ && (edits || typesText)) {
    Beep();
    event->accept();
    return;
  }
  if (typesText && !IsTypable(event->text())) {
    Beep();
    event->accept();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  if (Unlimited()) return;
  // Text that is not a number is left alone: it keeps reading as the minimum.
  if (const std::optional<int32_t> value = ParseInt32(Text())) {
    const int32_t clamped = std::clamp(*value, min_, max_);
    if (clamped != *value) SetValue(clamped);
  }
}

}  // namespace torvelin::ui
