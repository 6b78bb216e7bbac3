#pragma once
// The one place where the system's Windows-1252 texts meet Qt's UTF-16
// strings: every text a widget shows or returns passes these two helpers.
#include <QString>
#include <string>
#include <string_view>

namespace platform {

// The widget form of a Windows-1252 text (each byte through the 1252 table;
// the five unassigned bytes become U+FFFD).
QString ToQString(std::string_view text1252);

// The Windows-1252 form of a widget's text; characters 1252 cannot hold
// become "?".
std::string FromQString(const QString& text);

}  // namespace platform
