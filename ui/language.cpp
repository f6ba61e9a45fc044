/*
 * Picks the interface language and installs the matching Qt translators. ChooseLanguage decides
 * from the values passed to it, SessionLanguage feeds it the process's environment and system
 * locale, and InstallLanguage applies a result and records it for InstalledLanguage.
 */
#include "ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The catalogues are compiled into the library; a static library needs its
// resources named once before use.
static void InitCatalogues() {
  // Qt's macro declares a global function, so it cannot be used inside a namespace.
  Q_INIT_RESOURCE(torvelin_catalogues);
}

namespace torvelin::ui {

namespace {

Language installed = Language::English;

QString LangUsage(const QString& value) {
  return QStringLiteral("torvelin: --lang takes ru or en, not \"%1\"").arg(value);
}

}  // namespace

// The whole subtag is compared: "ru_RU.UTF-8" is cut to "ru" and matches, while "rus" or an empty
// name gives English.
Language LanguageOfName(QStringView name) {
  // The language subtag ends at the territory, codeset or modifier.
  qsizetype end = 0;
  while (end < name.size() && name[end].isLetter()) ++end;
  return name.left(end).compare(u"ru", Qt::CaseInsensitive) == 0 ? Language::Russian
                                                                 : Language::English;
}

// The command line wins over the variable, and the variable over the system list. An argument
// error returns no language, only a message.
LanguageChoice ChooseLanguage(const QStringList& arguments, const QString& languageVariable,
                              const QStringList& systemLanguages) {
  std::optional<Language> requested;
  // Argument 0 is the program's name.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    QString value;
    if (argument == QLatin1String("--lang")) {
      if (i + 1 == arguments.size()) return {{}, LangUsage(QString())};
      // The increment also consumes the value, so the loop does not take it for another argument.
      value = arguments[++i];
    } else if (argument.startsWith(QLatin1String("--lang="))) {
      value = argument.mid(7);
    } else {
      return {{},
              QStringLiteral("torvelin: unknown argument \"%1\"; the only one is --lang ru|en")
                  .arg(argument)};
    }
    if (value == QLatin1String("ru")) {
      // Parsing goes on, so the last --lang wins.
      requested = Language::Russian;
    } else if (value == QLatin1String("en")) {
      requested = Language::English;
    } else {
      return {{}, LangUsage(value)};
    }
  }
  if (requested) return {requested, {}};
  const QStringList listed = languageVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  // Only the first entry counts: "de:ru" gives English.
  if (!listed.isEmpty()) return {LanguageOfName(listed.front()), {}};
  if (!systemLanguages.isEmpty()) return {LanguageOfName(systemLanguages.front()), {}};
  return {Language::English, {}};
}

LanguageChoice SessionLanguage(const QStringList& arguments) {
  return ChooseLanguage(arguments, qEnvironmentVariable("LANGUAGE"),
                        QLocale::system().uiLanguages());
}

Language InstalledLanguage() {
  return installed;
}

void InstallLanguage(Language language) {
  InitCatalogues();
  // Qt keeps only a pointer to an installed translator, so both must outlive this call.
  static QTranslator own;
  static QTranslator qt;
  // Removing first lets a repeated call switch languages, including back to English.
  QCoreApplication::removeTranslator(&own);
  QCoreApplication::removeTranslator(&qt);
  installed = language;
  // The code's texts, and Qt's own, are English at the source.
  if (language == Language::English) return;
  const QString catalogue = QStringLiteral(":/translations/torvelin_ru.qm");
  if (own.load(catalogue)) {
    QCoreApplication::installTranslator(&own);
  } else {
    qWarning("%s is missing from the build", qPrintable(catalogue));
  }
  // If this catalogue is not found, only Qt's own texts stay English.
  if (qt.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qt);
  }
}

}  // namespace torvelin::ui
