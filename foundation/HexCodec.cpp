/*
 * Converts between bytes and hex text, and between hex text and packed colour numbers. Encoding
 * draws on one digit table, so its output is upper-case. Decoding comes in three strengths:
 * HexToByte stops at the first bad character, HexDecode computes a byte from whatever it is given,
 * and HexDecodeExact rejects the whole text. The colour methods build on HexToByte and AppendHex.
 * Nothing here keeps state between calls.
 */
#include "foundation/HexCodec.h"

#include "platform/text/Cp1252.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// -1 for a character that is no hex digit (after upper-casing).
int HexDigitValue(unsigned char c) {
  // Upper-casing first lets one range test serve both cases: 'f' becomes 'F', and 70 - 65 + 10 =
  // 15.
  c = platform::ToUpper1252(c);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendHex(std::string& out, unsigned char value) {
  out += kDigits[value >> 4];
  out += kDigits[value & 0x0F];
}

}  // namespace

unsigned char CHexCodec::HexToByte(std::string_view text) const {
  int value = 0;
  for (std::size_t i = 0; i < text.size() && i < 2; ++i) {
    const int digit = HexDigitValue(static_cast<unsigned char>(text[i]));
    if (digit < 0) break;
    // Each further digit moves the value up one nibble: "2F" gives 2, then 2 * 16 + 15 = 47. Two
    // digits cannot exceed 255, so the cast below loses nothing. "G1" gives 0 and "1G" gives 1, so
    // the result alone does not tell bad text from a real value.
    value = value * 16 + digit;
  }
  return static_cast<unsigned char>(value);
}

std::string CHexCodec::ByteToHex(unsigned char value) const {
  std::string out;
  AppendHex(out, value);
  return out;
}

std::string CHexCodec::EncodeBytes(const unsigned char* bytes, std::size_t count,
                                   std::string_view separator) const {
  std::string out;
  out.reserve(count * (2 + separator.size()));
  for (std::size_t i = 0; i < count; ++i) {
    AppendHex(out, bytes[i]);
    out += separator;
  }
  return out;
}

std::string CHexCodec::HexEncode(std::string_view text) const {
  // Sized in advance because the loop writes through a raw pointer, exactly two characters per
  // byte.
  std::string out(text.size() * 2, '\0');
  char* to = out.data();
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    *to++ = kDigits[b >> 4];
    *to++ = kDigits[b & 0x0F];
  }
  return out;
}

std::uint32_t CHexCodec::ParseColor(std::string_view text) const {
  const std::size_t n = text.size();
  unsigned char red = 0, green = 0, blue = 0;
  // A short digit is paired with itself, which multiplies it by 17: '8' gives 0x88 = 136.
  const auto doubled = [&](char c) { return HexToByte(std::string{c, c}); };
  // The longer forms are tested first, since a long text would also pass the shorter length tests.
  // Each length test keeps the fixed positions below it inside the text; characters after the form
  // are ignored.
  if (n > 6 && text[0] == '#') {
    red = HexToByte(text.substr(1, 2));
    green = HexToByte(text.substr(3, 2));
    blue = HexToByte(text.substr(5, 2));
  } else if (n >= 6) {
    red = HexToByte(text.substr(0, 2));
    green = HexToByte(text.substr(2, 2));
    blue = HexToByte(text.substr(4, 2));
  } else if (n >= 4 && text[0] == '#') {
    red = doubled(text[1]);
    green = doubled(text[2]);
    blue = doubled(text[3]);
  } else if (n >= 3) {
    red = doubled(text[0]);
    green = doubled(text[1]);
    blue = doubled(text[2]);
  }
  // Red takes the lowest byte: "#FF8000" gives 255 + 128 * 256 + 0 = 33023.
  return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
         static_cast<std::uint32_t>(blue) << 16;
}

std::string CHexCodec::FormatColor(std::uint32_t color) const {
  std::string out = "#";
  AppendHex(out, static_cast<unsigned char>(color & 0xFF));
  AppendHex(out, static_cast<unsigned char>((color >> 8) & 0xFF));
  AppendHex(out, static_cast<unsigned char>((color >> 16) & 0xFF));
  return out;
}

std::string HexEncode(std::string_view text) { return CHexCodec().HexEncode(text); }

std::string HexDecode(std::string_view text) {
  std::string out(text.size() / 2, '\0');
  char* to = out.data();
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const unsigned char high = static_cast<unsigned char>(text[i]);
    const unsigned char low = static_cast<unsigned char>(text[i + 1]);
    // The low four bits of 'a' (0x61) and 'A' (0x41) are both 1, and 1 + 9 = 10.
    const unsigned highValue = (high >= '0' && high <= '9') ? high - '0' : (high & 0x0F) + 9u;
    // The arithmetic is unsigned, so a code below 55 that is no digit wraps round; the mask in the
    // next step keeps the low eight bits.
    const unsigned lowValue = (low >= '0' && low <= '9') ? low - '0' : low - 55u;
    *to++ = static_cast<char>(((highValue << 4) + lowValue) & 0xFF);
  }
  return out;
}

namespace {

// The value of one hex digit; -1 for any other character.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// `out` is cleared before `text` is read, so `text` must not be a view into `out`.
bool HexDecodeExact(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() % 2 != 0) return false;
  // Decoding goes into a local string, so a bad digit near the end still leaves `out` empty.
  std::string bytes(text.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<char>((high << 4) | low);
  }
  out = std::move(bytes);
  return true;
}
