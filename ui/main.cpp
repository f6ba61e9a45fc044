#include <QApplication>

#include "ui/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Torvelin"));
  torvelin::ui::MainForm form;
  form.show();
  return QApplication::exec();
}
