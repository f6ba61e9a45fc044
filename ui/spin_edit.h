#pragma once

#include <QAbstractSpinBox>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace torvelin::ui {

// The integer a text spells: an optional sign and at least one ASCII digit,
// nothing else, within 32 bits. Anything else has no value.
std::optional<int32_t> ParseInt32(const QString& text);

// An integer box whose value is whatever its text spells, so the text may be
// out of range (or not a number at all) while the user types. Only digits,
// signs and the decimal separator can be typed or pasted. A number typed past
// a limit that more digits could only move further out (above the maximum,
// below the minimum when negative, beyond 32 bits) becomes that limit at
// once; the rest of the range is enforced when the box loses focus and by the
// arrows. A box whose minimum equals its maximum has no limits but 32 bits.
class SpinEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  explicit SpinEdit(QWidget* parent = nullptr);

  // The text's integer, or the minimum when the text is not a 32-bit integer.
  int32_t Value() const;
  void SetValue(int32_t value);
  QString Text() const;
  void SetText(const QString& text);

  int32_t MinValue() const { return min_; }
  int32_t MaxValue() const { return max_; }
  void SetRange(int32_t min, int32_t max);
  bool Unlimited() const { return min_ == max_; }

  int32_t Increment() const { return increment_; }
  void SetIncrement(int32_t increment) { increment_ = increment; }

  // False: the text changes only through the arrows and the up/down keys.
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool enabled);

  void stepBy(int steps) override;

  // The sound of a refused key. Replaceable so tests can count refusals.
  static void SetBeep(std::function<void()> beep);

 signals:
  // Every change of the text, whatever caused it.
  void Change();

 protected:
  StepEnabled stepEnabled() const override;
  QValidator::State validate(QString& input, int& pos) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool IsTypable(const QString& text) const;
  // The limit a typed number has gone past for good, if any.
  std::optional<int32_t> TypedPastLimit(const QString& text) const;
  void OnTextChanged(const QString& text);
  static void Beep();

  int32_t min_ = 0;
  int32_t max_ = 0;
  int32_t increment_ = 1;
  bool editorEnabled_ = true;
};

}  // namespace torvelin::ui
