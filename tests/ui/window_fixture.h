#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "main_form.h"

namespace torvelin::testing {

// A window whose passes the test runs itself and whose error and
// information boxes it collects instead of showing.
struct WindowFixture {
  std::unique_ptr<ui::MainForm> form = std::make_unique<ui::MainForm>();
  QStringList errors;
  QStringList notes;

  WindowFixture() {
    form->SetPassTimerEnabled(false);
    form->SetErrorReporter([this](const QString& text) { errors << text; });
    form->SetInfoReporter([this](const QString& text) { notes << text; });
  }
  void RunPasses(int count) {
    for (int i = 0; i < count; ++i) form->RunPass();
  }
};

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace torvelin::testing
