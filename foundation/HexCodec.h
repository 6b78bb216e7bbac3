#pragma once
// Hexadecimal coding of texts and bytes, and colour texts of the form #RRGGBB.
// Texts that must pass through XML unharmed (user words, contact data) travel
// as hex text: two upper-case digits per byte, high nibble first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Stateless coder; any number of threads may share one instance.
class CHexCodec {
 public:
  // The value of the first two hex digits of `text` (upper-cased first; a
  // single digit is taken alone). Reading stops at the first character that
  // is no hex digit; an empty text gives 0.
  unsigned char HexToByte(std::string_view text) const;

  // Two upper-case hex digits for `value`.
  std::string ByteToHex(unsigned char value) const;

  // For each of the `count` bytes at `bytes` its two hex digits followed by
  // `separator` (so a non-empty separator also ends the text).
  std::string EncodeBytes(const unsigned char* bytes, std::size_t count,
                          std::string_view separator) const;

  // Each byte of `text` as two upper-case hex digits, no separator:
  // "abc" gives "616263". EncodeText is the same operation.
  std::string HexEncode(std::string_view text) const;
  std::string EncodeText(std::string_view text) const { return HexEncode(text); }

  // Colours are red + green * 256 + blue * 65536.
  // Reads "#RRGGBB", "RRGGBB", "#RGB" or "RGB" (each short digit doubled:
  // "#F80" is FF, 88, 00); anything shorter gives black (0).
  std::uint32_t ParseColor(std::string_view text) const;

  // "#" followed by the two hex digits of red, green and blue.
  std::string FormatColor(std::uint32_t color) const;
};

// The same as CHexCodec::HexEncode.
std::string HexEncode(std::string_view text);

// Turns pairs of hex digits back into bytes (a zero byte included); a final
// odd character is ignored. Lenient by design, as peers rely on it: a high
// digit outside 0-9 counts as the low four bits of its code + 9 (so "a"-"f"
// and "A"-"F" both work), a low digit outside 0-9 as its code - 55 (only
// "A"-"F" are meaningful there). Text from HexEncode always decodes exactly.
std::string HexDecode(std::string_view text);

// Turns pairs of hex digits (0-9, A-F or a-f) back into bytes, as a
// receiver must that stores exactly what was sent: false (and `out` left
// empty) when `text` has an odd length or a character that is no hex digit.
bool HexDecodeExact(std::string_view text, std::string& out);
