#pragma once
// The look every windowed program shares, set once after the QApplication is
// made: the application font "Liberation Sans" (installed with the system;
// metric-compatible with the fonts the layouts were drawn for), so dialogs
// and screenshots look the same on every machine.
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kApplicationFontFamily = "Liberation Sans";
inline constexpr int kApplicationFontPointSize = 9;

// Sets the application font. Returns false when the family is not installed
// (Qt then substitutes a similar font).
bool SetApplicationLook();

// Qt's own texts (file dialogs, standard buttons, the edit fields' menus)
// in the interface language: "DE" takes Qt's German translation from the
// system's Qt translations (Debian's qt6-translations-l10n); every other
// code leaves them English. The buttons of the message boxes
// (platform/ui/MessageBox.h) take their texts in the language given from
// the program's own table, so they speak German, English or French whether
// the translations are installed or not. A program that shows them or
// Qt's own dialogs calls it when its language is known, and again when the
// language changes. False
// when the German translation is not installed (Qt's texts stay English).
bool SetQtTextsLanguage(std::string_view language);

// The language last given to SetQtTextsLanguage; "" before.
std::string QtTextsLanguage();

}  // namespace platform
