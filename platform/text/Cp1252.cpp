/*
 * Converts between Windows-1252 and UTF-8 and changes the case of Windows-1252 text. Both
 * directions share the table kHigh for the bytes 0x80 to 0x9F; all other bytes equal their code
 * points. Unassigned bytes become U+FFFD on the way to UTF-8, and the way back yields the
 * replacement character, so they do not survive a round trip.
 */
#include "platform/text/Cp1252.h"

#include <array>

namespace platform {
namespace {

// Code points of 0x80..0x9F; 0xA0..0xFF equal their Latin-1 code points.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Returns -1 for code points without a byte, among them 0x80 to 0x9F themselves. U+FFFD is
// excluded because it fills several slots of the table and stands for no byte.
int ByteOfCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp && cp != 0xFFFD) return 0x80 + i;
  return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For the euro sign 0x20AC the three parts are 2, 0x02 and 0x2C, giving E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t CodePointOf1252(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
  return c;
}

unsigned char ToUpper1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 0x10;  // š œ ž
  // Handled apart, since subtracting 0x20 would give 0xDF, the letter ß. That letter has no
  // capital here and stays as it is.
  if (c == 0xFF) return 0x9F;                                 // ÿ -> Ÿ
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;   // à..þ but ÷
  return c;
}

unsigned char ToLower1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 0x10;  // Š Œ Ž
  if (c == 0x9F) return 0xFF;                                 // Ÿ -> ÿ
  // × at 0xD7 and ÷ at 0xF7 are 0x20 apart like a pair of letters, but are signs and must not turn
  // into each other.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;   // À..Þ but ×
  return c;
}

std::string MakeUpper1252(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(ToUpper1252(static_cast<unsigned char>(ch)));
  return out;
}

std::string MakeLower1252(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(ToLower1252(static_cast<unsigned char>(ch)));
  return out;
}

std::string Utf8To1252(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The leading bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte or 0xFF
    // gives 0.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Checked before the loop, so a sequence cut off at the end is not read past the text.
    bool ok = len > 0 && i + len <= utf8.size();
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; ok && k < len; ++k) {
      const auto cb = static_cast<unsigned char>(utf8[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cb & 0x3F);
    }
    if (!ok) {  // not UTF-8: keep the byte as it is
      out += static_cast<char>(b);
      // Only one byte is skipped, so the next one is tried as a new start.
      ++i;
      continue;
    }
    const int mapped = ByteOfCodePoint(cp);
    out += mapped >= 0 ? static_cast<char>(mapped) : replacement;
    i += len;
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  // Only a first estimate; the string grows further if many characters need two or three bytes.
  out.reserve(text.size() + text.size() / 4);
  for (char ch : text) AppendUtf8(out, CodePointOf1252(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace platform
