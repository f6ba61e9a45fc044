#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QWidget>

namespace torvelin::testing {

// The field a form's label names: the field's widget, or the first widget
// of a row of several.
inline const QWidget* FormFieldOf(const QWidget& root, const QWidget* label) {
  for (const QFormLayout* form : root.findChildren<QFormLayout*>()) {
    int row = -1;
    QFormLayout::ItemRole role{};
    form->getWidgetPosition(const_cast<QWidget*>(label), &row, &role);
    if (row < 0 || role != QFormLayout::LabelRole) continue;
    QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
    if (field == nullptr) return nullptr;
    if (field->widget() != nullptr) return field->widget();
    if (field->layout() != nullptr && field->layout()->count() > 0) {
      return field->layout()->itemAt(0)->widget();
    }
  }
  return nullptr;
}

// Every text a user reads in `root` and the widgets in it, keyed by the
// object name that shows it and what it is ("Label5 text", "gb1 title").
// A form's label has no name of its own: it is keyed by the field it names.
// `skipItems` names lists whose entries are data, not captions.
inline QMap<QString, QString> CaptionTable(const QWidget& root, const QStringList& skipItems = {}) {
  QMap<QString, QString> table;
  table.insert(root.objectName() + QStringLiteral(" windowTitle"), root.windowTitle());
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    QString name = widget->objectName();
    if (name.isEmpty()) {
      const QWidget* field = FormFieldOf(root, widget);
      if (field == nullptr) continue;
      name = QStringLiteral("label:") + field->objectName();
    }
    // Qt's own parts of a control (a spin box's line edit) have names
    // starting with "qt_".
    if (name.startsWith(QStringLiteral("qt_"))) continue;
    const auto put = [&](const char* what, const QString& text) {
      if (text.isEmpty()) return;
      table.insert(name + QLatin1Char(' ') + QLatin1String(what), text);
    };
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      put("text", label->text());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      put("text", button->text());
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
      put("title", group->title());
    } else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
      put("placeholder", list->placeholderText());
      if (skipItems.contains(name)) continue;
      for (int i = 0; i < list->count(); ++i) {
        put(qPrintable(QStringLiteral("item%1").arg(i)), list->itemText(i));
      }
    } else if (const auto* box = qobject_cast<const QSpinBox*>(widget)) {
      put("specialValue", box->specialValueText());
      put("suffix", box->suffix());
    }
  }
  return table;
}

// A caption as the table file writes it: \n, \t and \\ stand for a line
// break, a tab and a backslash.
inline QString UnescapeCaption(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const QChar next = text[++i];
    out += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
           : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                      : next;
  }
  return out;
}

// Lines starting with # are comments.
inline QMap<QString, QString> ReadCaptionTable(const QString& path) {
  QMap<QString, QString> table;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return table;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0) continue;
    table.insert(line.left(tab), UnescapeCaption(line.mid(tab + 1)));
  }
  return table;
}

// The captioned controls of `root` whose text does not fit, each with the
// width it needs and the width it has, measured with the controls' own
// fonts. Labels that wrap their text are left out.
inline QStringList CaptionsThatDoNotFit(const QWidget& root) {
  QStringList misfits;
  for (const QWidget* widget : root.findChildren<QWidget*>()) {
    const QFontMetrics metrics = widget->fontMetrics();
    int needed = 0;
    int has = widget->width();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      if (label->wordWrap()) continue;
      text = label->text();
      needed = metrics.horizontalAdvance(text);
      has = label->contentsRect().width();
    } else if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
      text = check->text();
      needed = check->sizeHint().width();
    } else if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
      text = button->text();
      needed = metrics.horizontalAdvance(text) +
               2 * widget->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
      text = group->title();
      needed = metrics.horizontalAdvance(text);
    } else {
      continue;
    }
    if (needed > has) {
      misfits << QStringLiteral("%1 \"%2\": needs %3, has %4")
                     .arg(widget->objectName(), text)
                     .arg(needed)
                     .arg(has);
    }
  }
  return misfits;
}

}  // namespace torvelin::testing
