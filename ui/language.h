#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace torvelin::ui {

// The window's two languages. English is the source text the code is written
// in; Russian comes from a catalogue.
enum class Language { Russian, English };

// "ru", "ru_RU.UTF-8" and "ru-RU" are Russian; every other language, and the
// C and POSIX locales, English.
Language LanguageOfName(QStringView name);

// The language a session asked for, or why its arguments were refused.
struct LanguageChoice {
  std::optional<Language> language;
  QString error;
};

// The window's language: `--lang ru|en` among the program's arguments (the
// first is the program), else the first entry of `languageVariable` (the
// LANGUAGE environment variable, a colon-separated list), else the first of
// the system's UI languages; with none of them, English.
LanguageChoice ChooseLanguage(const QStringList& arguments, const QString& languageVariable,
                              const QStringList& systemLanguages);

// ChooseLanguage with this process's LANGUAGE and the system's UI languages.
LanguageChoice SessionLanguage(const QStringList& arguments);

// The language whose catalogues were installed last; English, the source
// text, before any.
Language InstalledLanguage();

// Loads the catalogues of `language` into the application, replacing those
// of an earlier call: for English none, the source texts; for Russian the
// window's translation and Qt's own Russian texts (dialog buttons, file
// dialogs) where the system has them. Windows created afterwards show it.
void InstallLanguage(Language language);

}  // namespace torvelin::ui
