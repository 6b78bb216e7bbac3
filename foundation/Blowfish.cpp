/*
 * Enciphers and deciphers data in independent 8-byte blocks with Blowfish. SetKey must succeed
 * first: it derives the tables m_p and m_s, which the block operations then only read. The buffer
 * operations load each block as two little-endian halves, run the rounds and store the halves
 * again; the string operations build on them. The text pair uses the cipher the other way round:
 * EncodeString deciphers and DecodeString enciphers, so the two must be changed together.
 */
#include "foundation/Blowfish.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/Base64Coder.h"

namespace {

using blowfish_tables::kRounds;

std::uint32_t LoadLittleEndian(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void StoreLittleEndian(std::uint32_t v, unsigned char* p) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

bool CBlowfish::SetKey(const unsigned char* key, std::size_t length) {
  m_keyed = false;
  if (key == nullptr || length == 0) return false;

  // Each schedule has to start from the constants, because an earlier one has overwritten both
  // tables.
  std::memcpy(m_p.data(), blowfish_tables::kInitialP, sizeof(blowfish_tables::kInitialP));
  for (int box = 0; box < 4; ++box) {
    std::memcpy(m_s[box].data(), blowfish_tables::kInitialS[box], sizeof(blowfish_tables::kInitialS[box]));
  }

  std::size_t j = 0;
  for (int i = 0; i < kRounds + 2; ++i) {
    std::uint32_t word = 0;
    for (int k = 0; k < 4; ++k) {
      // Key bytes enter from the top of the word, unlike the little-endian data blocks. A key 01
      // 02 03 gives 01020301, 02030102, 03010203 and so on; 18 words take in at most 72 key bytes.
      word = (word << 8) | key[j];
      j = (j + 1) % length;
    }
    m_p[i] ^= word;
  }

  // The halves run on from one encryption to the next, through tables already partly replaced, so
  // the order of these loops determines the result. EncryptBlock does not test m_keyed and can
  // therefore be used here.
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  for (int i = 0; i < kRounds + 2; i += 2) {
    EncryptBlock(left, right);
    m_p[i] = left;
    m_p[i + 1] = right;
  }
  for (auto& box : m_s) {
    for (std::size_t i = 0; i < box.size(); i += 2) {
      EncryptBlock(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
  m_keyed = true;
  return true;
}

bool CBlowfish::SetKey(std::string_view key) {
  return SetKey(reinterpret_cast<const unsigned char*>(key.data()), key.size());
}

std::uint32_t CBlowfish::F(std::uint32_t x) const {
  // The additions wrap modulo 2^32, as the cipher requires; the order of sum, exclusive or and sum
  // matters.
  return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 255]) ^ m_s[2][(x >> 8) & 255]) + m_s[3][x & 255];
}

void CBlowfish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const {
  std::uint32_t l = left;
  std::uint32_t r = right;
  for (int i = 0; i < kRounds; ++i) {
    l ^= m_p[i];
    r ^= F(l);
    std::swap(l, r);
  }
  // Undoes the swap of the last round before the two remaining subkeys are applied.
  std::swap(l, r);
  r ^= m_p[kRounds];
  l ^= m_p[kRounds + 1];
  left = l;
  right = r;
}

void CBlowfish::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const {
  std::uint32_t l = left;
  std::uint32_t r = right;
  // The same rounds with the subkeys in reverse: 17 down to 2 here, then 1 and 0 below.
  for (int i = kRounds + 1; i > 1; --i) {
    l ^= m_p[i];
    r ^= F(l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= m_p[1];
  l ^= m_p[0];
  left = l;
  right = r;
}

// 1 and 8 give 8, 9 gives 16.
std::size_t CBlowfish::GetPaddedLength(std::size_t length) { return (length + kBlockSize - 1) / kBlockSize * kBlockSize; }

std::ptrdiff_t CBlowfish::Encrypt(const unsigned char* source, unsigned char* destination, std::size_t length,
                                  std::size_t destinationSize) const {
  const std::size_t padded = GetPaddedLength(length);
  // Null pointers are accepted for length 0, which returns 0.
  if (!m_keyed || destinationSize < padded || (length > 0 && (source == nullptr || destination == nullptr))) {
    return -1;
  }
  for (std::size_t offset = 0; offset < padded; offset += kBlockSize) {
    // The last partial block is completed in a local copy, so a separate
    // source is never read past its end.
    unsigned char block[kBlockSize] = {};
    // With length 11 the second block takes 3 bytes and keeps 5 zeros. Each block is read whole
    // before it is written, so working in place is possible.
    std::memcpy(block, source + offset, std::min(kBlockSize, length - offset));
    std::uint32_t left = LoadLittleEndian(block);
    std::uint32_t right = LoadLittleEndian(block + 4);
    EncryptBlock(left, right);
    StoreLittleEndian(left, destination + offset);
    StoreLittleEndian(right, destination + offset + 4);
  }
  return static_cast<std::ptrdiff_t>(padded);
}

bool CBlowfish::Decrypt(const unsigned char* source, unsigned char* destination, std::size_t length) const {
  if (!m_keyed || length % kBlockSize != 0 || (length > 0 && (source == nullptr || destination == nullptr))) {
    return false;
  }
  for (std::size_t offset = 0; offset < length; offset += kBlockSize) {
    std::uint32_t left = LoadLittleEndian(source + offset);
    std::uint32_t right = LoadLittleEndian(source + offset + 4);
    DecryptBlock(left, right);
    StoreLittleEndian(left, destination + offset);
    StoreLittleEndian(right, destination + offset + 4);
  }
  return true;
}

std::string CBlowfish::Encrypt(std::string_view plain) const {
  if (!m_keyed) return {};
  // The cipher text does not record the original length, so zero padding cannot be told from zero
  // bytes in the data.
  std::string cipher(GetPaddedLength(plain.size()), '\0');
  Encrypt(reinterpret_cast<const unsigned char*>(plain.data()), reinterpret_cast<unsigned char*>(cipher.data()),
          plain.size(), cipher.size());
  return cipher;
}

bool CBlowfish::Decrypt(std::string_view cipher, std::string& plain) const {
  if (!m_keyed || cipher.size() % kBlockSize != 0) return false;
  // This overwrites the output first, so the cipher view must not refer to the same string.
  plain.assign(cipher.size(), '\0');
  return Decrypt(reinterpret_cast<const unsigned char*>(cipher.data()), reinterpret_cast<unsigned char*>(plain.data()),
                 cipher.size());
}

std::string CBlowfish::DecodeString(std::string_view text) const {
  if (!m_keyed) return {};
  CBase64Coder coder;
  coder.Decode(text);
  std::string result = Encrypt(coder.GetDataString());
  // Base64 padding decodes to extra zero bytes: 8 bytes come back as 9 and are enciphered as two
  // blocks. The NUL added by EncodeString lies before that surplus, so cutting here removes it.
  const std::size_t nul = result.find('\0');
  if (nul != std::string::npos) result.resize(nul);
  return result;
}

std::string CBlowfish::EncodeString(std::string_view text) const {
  if (!m_keyed) return {};
  std::string padded(text);
  // Added even when the text already fills its blocks: 8 characters become 16 bytes, so
  // DecodeString finds an end.
  padded.push_back('\0');
  padded.resize(GetPaddedLength(padded.size()), '\0');
  std::string plain;
  Decrypt(padded, plain);
  CBase64Coder coder;
  coder.Encode(plain);
  return coder.GetTextString();
}
