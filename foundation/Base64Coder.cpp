/*
 * Converts between bytes and base64 text in two ways: through a coder object that keeps both forms
 * in its own buffers, and through a free function that writes straight into a caller's string. In
 * the object, the input is first copied into one buffer, then the other is allocated, and the
 * groups are converted from buffer to buffer while the length counter moves along. Allocating
 * clears a buffer and resets its length, so it has to come before any writing. Encoding splits
 * bytes into 6-bit values; decoding looks characters up in a 256-entry table and joins the values
 * again.
 */
#include "foundation/Base64Coder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie above the 6-bit range. JoinSextets drops their top two bits, so 254 decodes as
// 62, just like '+'.
constexpr unsigned char kNotInAlphabet = 254;
constexpr unsigned char kPadding = 255;

// One table for the whole process. Characters with bit 7 set decode like the
// same character without it, so texts that passed through a 7-bit-unclean
// channel still decode.
const std::array<unsigned char, 256>& DecodeTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    t.fill(kNotInAlphabet);
    for (int i = 0; i < 64; ++i) {
      const auto c = static_cast<unsigned char>(kAlphabet[i]);
      t[c] = static_cast<unsigned char>(i);
      // 'A' is 0x41, so 0x41 and 0xC1 both give 0.
      t[c | 0x80] = static_cast<unsigned char>(i);
    }
    t['='] = kPadding;
    t['=' | 0x80] = kPadding;
    return t;
  }();
  return table;
}

}  // namespace

// The result is strictly larger than the count: 0 and 4095 give 4096, while 4096 gives 8192.
std::size_t CBase64Coder::CapacityFor(std::size_t count) { return (count / 4096 + 1) * 4096; }

void CBase64Coder::AllocText(std::size_t count) {
  if (m_text.size() < count) m_text.assign(CapacityFor(count), '\0');
  // A reused buffer is cleared over its full size, so nothing of a longer earlier result remains
  // behind a shorter one.
  std::fill(m_text.begin(), m_text.end(), '\0');
  m_textLength = 0;
}

void CBase64Coder::AllocData(std::size_t count) {
  if (m_data.size() < count) m_data.assign(CapacityFor(count), 0);
  std::fill(m_data.begin(), m_data.end(), 0);
  m_dataLength = 0;
}

// The raw count is an upper bound for the characters kept. The source must not lie in m_text,
// which is cleared before the copying starts.
void CBase64Coder::StoreText(const char* chars, std::size_t count) {
  AllocText(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsWhitespace(chars[i])) m_text[m_textLength++] = chars[i];
  }
}

void CBase64Coder::StoreData(const unsigned char* bytes, std::size_t count) {
  AllocData(count);
  // memcpy must not get a null pointer even for zero bytes, so an empty input skips it.
  if (count > 0) std::memcpy(m_data.data(), bytes, count);
  m_dataLength = count;
}

std::string CBase64Coder::GetDataString() const {
  if (m_dataLength == 0) return {};
  // The explicit length keeps zero bytes inside the data.
  return std::string(reinterpret_cast<const char*>(m_data.data()), m_dataLength);
}

std::string CBase64Coder::GetTextString() const {
  if (m_textLength == 0) return {};
  return std::string(m_text.data(), m_textLength);
}

// Tests the code as it stands: a space with bit 7 set (0xA0) is kept as text and decodes as a
// character outside the alphabet.
bool CBase64Coder::IsWhitespace(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 7 && u <= 13) || u == 32;
}

// The bytes 4D 61 6E give 19, 22, 5, 46, which the alphabet turns into "TWFu".
void CBase64Coder::SplitToSextets(const unsigned char in[3], unsigned char out[4]) {
  out[0] = static_cast<unsigned char>(in[0] >> 2);
  out[1] = static_cast<unsigned char>(((in[0] << 4) | (in[1] >> 4)) & 63);
  out[2] = static_cast<unsigned char>(((in[1] << 2) | (in[2] >> 6)) & 63);
  out[3] = static_cast<unsigned char>(in[2] & 63);
}

// Inverse of SplitToSextets: 19, 22, 5, 46 give 4D 61 6E again. The masks keep surplus high bits
// of one value out of its neighbour's bits.
void CBase64Coder::JoinSextets(const unsigned char in[4], unsigned char out[3]) {
  out[0] = static_cast<unsigned char>((in[0] << 2) | ((in[1] >> 4) & 3));
  out[1] = static_cast<unsigned char>((in[1] << 4) | ((in[2] >> 2) & 15));
  out[2] = static_cast<unsigned char>((in[2] << 6) | (in[3] & 63));
}

void CBase64Coder::EncodeGroup(const unsigned char* group, int count, char out[4]) {
  // Absent bytes count as zero: the single byte 61 gives the values 24, 16, 0, 0, and the last two
  // letters are then overwritten, leaving "YQ==".
  unsigned char bytes[3] = {0, 0, 0};
  for (int i = 0; i < count && i < 3; ++i) bytes[i] = group[i];
  unsigned char sextets[4];
  SplitToSextets(bytes, sextets);
  for (int i = 0; i < 4; ++i) out[i] = kAlphabet[sextets[i]];
  if (count == 1) out[2] = '=';
  if (count <= 2) out[3] = '=';
}

int CBase64Coder::DecodeGroup(const unsigned char values[4], unsigned char out[3]) {
  JoinSextets(values, out);
  // A genuine 0xFF byte is not counted either, so this is no length; Decode advances m_dataLength
  // by its own reckoning.
  return (out[0] != 255) + (out[1] != 255) + (out[2] != 255);
}

void CBase64Coder::Encode(const unsigned char* bytes, std::size_t count) {
  StoreData(bytes, count);
  // Room for the text and its NUL even where twice the input would be short.
  const std::size_t textLength = (count + 2) / 3 * 4;
  // For one byte the text needs 4 + 1 places, more than twice the input; from five bytes on,
  // doubling is enough.
  AllocText(std::max(2 * count, textLength + 1));
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    EncodeGroup(m_data.data() + i, 3, m_text.data() + m_textLength);
    m_textLength += 4;
  }
  if (i < count) {
    EncodeGroup(m_data.data() + i, static_cast<int>(count - i), m_text.data() + m_textLength);
    m_textLength += 4;
  }
}

void CBase64Coder::Encode(std::string_view bytes) {
  Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void CBase64Coder::EncodeString(const char* text) {
  // Returning here leaves the previous result in both buffers.
  if (text == nullptr) return;
  Encode(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

void CBase64Coder::Decode(const char* chars, std::size_t count) {
  const auto& table = DecodeTable();
  StoreText(chars, count);
  // Every group of up to four characters gives three bytes; make sure they fit
  // whatever the input (the allocation for `count` bytes already does in
  // practice).
  AllocData(std::max(count, (m_textLength + 3) / 4 * 3));
  // Unsigned characters keep the table index within 0 to 255 where plain char is signed.
  const auto* text = reinterpret_cast<const unsigned char*>(m_text.data());
  std::size_t i = 0;
  for (; i + 4 <= m_textLength; i += 4) {
    unsigned char values[4];
    for (int k = 0; k < 4; ++k) values[k] = table[text[i + k]];
    // Padding counts as zero bits in the last two places only, and does not end the decoding:
    // "YQ==YQ==" gives six bytes.
    if (values[2] == kPadding) values[2] = 0;
    if (values[3] == kPadding) values[3] = 0;
    DecodeGroup(values, m_data.data() + m_dataLength);
    m_dataLength += 3;
  }
  // An incomplete last group gives as many bytes as it has characters: "YQ" gives 61 00.
  // DecodeGroup still writes three bytes, which is why the buffer is sized for whole groups.
  if (i < m_textLength) {
    const std::size_t rest = m_textLength - i;
    unsigned char values[4] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < rest; ++k) {
      values[k] = table[text[i + k]];
      if (values[k] == kPadding) values[k] = 0;
    }
    DecodeGroup(values, m_data.data() + m_dataLength);
    m_dataLength += rest;
  }
}

void CBase64Coder::Decode(std::string_view chars) { Decode(chars.data(), chars.size()); }

void CBase64Coder::DecodeString(const char* text) {
  if (text == nullptr) return;
  Decode(text, std::strlen(text));
}

namespace {

// The two letters of every 12-bit value: three bytes are written as two
// look-ups.
struct Base64PairTable {
  // Entry 0x4D6 splits into 19 and 22 and so holds "TW".
  char pairs[4096][2];
  constexpr Base64PairTable() : pairs() {
    for (int v = 0; v < 4096; ++v) {
      pairs[v][0] = kAlphabet[v >> 6];
      pairs[v][1] = kAlphabet[v & 63];
    }
  }
};
constexpr Base64PairTable kBase64Pairs;

}  // namespace

void AppendBase64(std::string& out, const unsigned char* bytes, std::size_t count) {
  const std::size_t start = out.size();
  // Resizing may move the string's storage, so the write pointer is taken afterwards and the input
  // must not lie inside the string.
  out.resize(start + (count + 2) / 3 * 4);
  char* p = out.data() + start;
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3, p += 4) {
    const std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16 | static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
                            bytes[i + 2];
    // For 4D 61 6E the upper 12 bits, 0x4D6, give "TW" and the lower, 0x16E, give "Fu".
    std::memcpy(p, kBase64Pairs.pairs[v >> 12], 2);
    std::memcpy(p + 2, kBase64Pairs.pairs[v & 0xFFF], 2);
  }
  // One or two bytes are left, with zero bits filling the gap: 61 62 becomes "YWI=".
  if (i < count) {
    const std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16 |
                            (i + 1 < count ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0);
    p[0] = kAlphabet[v >> 18];
    p[1] = kAlphabet[(v >> 12) & 63];
    p[2] = i + 1 < count ? kAlphabet[(v >> 6) & 63] : '=';
    p[3] = '=';
  }
}
