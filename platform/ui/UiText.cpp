/*
 * Converts between Windows-1252 and Qt strings, byte by byte through the code table one way and by
 * way of UTF-8 the other.
 */
#include "platform/ui/UiText.h"

#include "platform/text/Cp1252.h"

namespace platform {

QString ToQString(std::string_view text1252) {
  QString out;
  out.reserve(static_cast<qsizetype>(text1252.size()));
  for (const char c : text1252) out.append(QChar(static_cast<char16_t>(CodePointOf1252(static_cast<unsigned char>(c)))));
  return out;
}

std::string FromQString(const QString& text) { return Utf8To1252(text.toStdString()); }

}  // namespace platform
