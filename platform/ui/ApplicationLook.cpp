/*
 * Sets the shared font and switches Qt's German translation on or off, while a function-local
 * static keeps the last language given.
 */
#include "platform/ui/ApplicationLook.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

bool SetApplicationLook() {
  QFont font(kApplicationFontFamily, kApplicationFontPointSize);
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
  return QFontDatabase::families().contains(kApplicationFontFamily);
}

namespace {

std::string& Language() {
  static std::string language;
  return language;
}

}  // namespace

std::string QtTextsLanguage() { return Language(); }

bool SetQtTextsLanguage(std::string_view language) {
  Language() = std::string(language);
  // One translator for the process; Qt removes it itself when it goes.
  static QTranslator translator;
  // True while the translator is installed, so a repeated "DE" or a change from "EN" to "FR"
  // returns at once. A failed load leaves it false, and the next "DE" tries again.
  static bool german = false;
  const bool wanted = language == "DE";
  if (wanted == german) return true;
  QCoreApplication::removeTranslator(&translator);
  german = false;
  if (!wanted) return true;
  if (!translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  QCoreApplication::installTranslator(&translator);
  german = true;
  return true;
}

}  // namespace platform
