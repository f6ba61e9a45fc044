#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "ui/main_form.h"

namespace torvelin::testing {

// Thrown after the failure is recorded: the rest of a test needs the control.
struct MissingControl : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The child of `parent` with this object name and type. A missing one fails
// the test with its name and type, then ends the run.
template <class T>
T* Control(const QObject& parent, const QString& name) {
  const QList<T*> found = parent.findChildren<T*>(name);
  if (found.size() == 1) return found.front();
  const QString message =
      QStringLiteral("%1 controls of type %2 named \"%3\" in %4, expected one")
          .arg(found.size())
          .arg(QString::fromLatin1(T::staticMetaObject.className()), name, parent.objectName());
  QTest::qFail(qPrintable(message), __FILE__, __LINE__);
  throw MissingControl(message.toStdString());
}

template <class T>
T* Control(const QObject& parent, std::string_view name) {
  return Control<T>(parent, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

template <class T>
T* Control(const QObject& parent, const char* name) {
  return Control<T>(parent, QString::fromLatin1(name));
}

// A window whose passes the test runs itself and whose error and
// information boxes it collects instead of showing.
struct WindowFixture {
  std::unique_ptr<ui::MainForm> form = std::make_unique<ui::MainForm>();
  QStringList errors;
  // The detail of each error, empty where it has none.
  QStringList errorDetails;
  QStringList notes;
  // The questions the window asked (replace files? create a folder?), and
  // the answer each gets: no, unless a test says yes.
  QStringList questions;
  bool answer = false;

  WindowFixture() {
    form->SetQuestionAsker([this](const QString& text) {
      questions << text;
      return answer;
    });
    form->SetPassTimerEnabled(false);
    form->SetErrorReporter([this](const QString& text, const QString& detail) {
      errors << text;
      errorDetails << detail;
    });
    form->SetInfoReporter([this](const QString& text) { notes << text; });
  }
  void RunPasses(int count) {
    for (int i = 0; i < count; ++i) form->RunPass();
  }
  template <class T>
  T* Get(const char* name) const {
    return Control<T>(*form, name);
  }
  // Clicks the push button with this object name.
  void Click(const char* name) const { Get<QPushButton>(name)->click(); }
};

// A message in the window's language that names `file` as the user sees
// it: the rest of its text has Cyrillic words and no Latin letters.
inline bool NamesFileInWindowLanguage(const QString& message, const QString& file) {
  const QString shown = QDir::toNativeSeparators(file);
  if (!message.contains(shown)) return false;
  QString rest = message;
  rest.remove(shown);
  return rest.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))) &&
         !rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace torvelin::testing
