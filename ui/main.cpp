#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "ui/language.h"
#include "ui/main_form.h"
#include "version.h"

int main(int argc, char** argv) {
  // The window keeps its caption; the version is asked for, as of the
  // renderer, and needs no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("torvelin %s\n", torvelin::kVersion);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Torvelin"));
  QApplication::setApplicationVersion(QString::fromLatin1(torvelin::kVersion));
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
