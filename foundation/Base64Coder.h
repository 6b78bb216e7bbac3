#pragma once
// Base64 coding of bytes (standard alphabet, "=" padding, no line breaks).
//
// Encoding is the standard one. Decoding is deliberately lenient, because the
// stored texts rely on it: white space (codes 7 to 13 and 32) is dropped
// wherever it stands, a character with bit 7 set decodes like the same
// character without it, characters outside the alphabet are not rejected, and
// a group ending in padding still yields three bytes (so "YQ==" decodes to the
// three bytes 61 00 00).
//
// The coder owns a binary and a text buffer; each Encode or Decode replaces
// both. Buffers grow in whole multiples of 4096 bytes and are zero-filled on
// every allocation, so the text result is always NUL-terminated.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CBase64Coder {
 public:
  CBase64Coder() = default;

  // Encodes the bytes of a NUL-terminated text (without the NUL). Does
  // nothing for a null pointer.
  void EncodeString(const char* text);

  // Encodes `count` bytes: they become the binary buffer, their base64 text
  // the text buffer.
  void Encode(const unsigned char* bytes, std::size_t count);
  void Encode(std::string_view bytes);

  // Decodes the characters of a NUL-terminated text. Does nothing for a null
  // pointer.
  void DecodeString(const char* text);

  // Decodes `count` characters: the characters other than white space become
  // the text buffer, the decoded bytes the binary buffer.
  void Decode(const char* chars, std::size_t count);
  void Decode(std::string_view chars);

  // The binary buffer (null before the first allocation) and its length. The
  // pointer stays valid until the next operation that allocates.
  const unsigned char* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
  std::size_t GetDataLength() const { return m_dataLength; }
  // The binary result as a byte string.
  std::string GetDataString() const;

  // The text buffer (NUL-terminated; null before the first allocation) and
  // the text length.
  const char* GetText() const { return m_text.empty() ? nullptr : m_text.data(); }
  std::size_t GetTextLength() const { return m_textLength; }
  // The text result as a string.
  std::string GetTextString() const;

  // Make the text (or binary) buffer hold at least `count` bytes, zero-filled,
  // with length 0.
  void AllocText(std::size_t count);
  void AllocData(std::size_t count);

  // Allocates the text buffer for `count` bytes and appends every character
  // that is not white space.
  void StoreText(const char* chars, std::size_t count);
  // Allocates the binary buffer for `count` bytes and copies them in.
  void StoreData(const unsigned char* bytes, std::size_t count);

  // The four alphabet characters of a group of `count` (1 to 3) bytes; a
  // count of 1 ends in "==", a count of 2 in "=".
  static void EncodeGroup(const unsigned char* group, int count, char out[4]);
  // Joins four decode-table values into three bytes; returns how many of the
  // three differ from 255.
  static int DecodeGroup(const unsigned char values[4], unsigned char out[3]);
  // Three bytes into four 6-bit values.
  static void SplitToSextets(const unsigned char in[3], unsigned char out[4]);
  // Four values into three bytes, each cut to 8 bits.
  static void JoinSextets(const unsigned char in[4], unsigned char out[3]);
  // True for the codes 7 to 13 and 32.
  static bool IsWhitespace(char c);

 private:
  // Capacity for `count` bytes: the next whole multiple of 4096 above it.
  static std::size_t CapacityFor(std::size_t count);

  std::vector<unsigned char> m_data;  // size() is the capacity
  std::vector<char> m_text;
  std::size_t m_dataLength = 0;
  std::size_t m_textLength = 0;
};

// Appends the base64 text of `count` bytes to `out` (the standard encoding,
// as CBase64Coder::Encode writes it), for writers that build a text in place.
void AppendBase64(std::string& out, const unsigned char* bytes, std::size_t count);
