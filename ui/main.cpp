#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "ui/language.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Torvelin"));
  // Qt has taken its own arguments; the rest may choose the language.
  const torvelin::ui::LanguageChoice language =
      torvelin::ui::SessionLanguage(QCoreApplication::arguments());
  if (!language.language) {
    std::fprintf(stderr, "%s\n", qPrintable(language.error));
    return 2;
  }
  torvelin::ui::InstallLanguage(*language.language);
  torvelin::ui::MainForm form;
  form.show();
  return QApplication::exec();
}
