#pragma once
// The Blowfish block cipher as the dictionary data uses it: standard constants,
// key schedule and rounds, ECB over 8-byte blocks, but each 32-bit half of a
// block is read and written little-endian (bytes 0-3 form the left half, least
// significant byte first; bytes 4-7 the right half).
//
// Key a CBlowfish once with SetKey and then encipher or decipher as many
// buffers as needed; the block operations do not change the object, so a keyed
// object may be shared by threads that only encipher and decipher.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/BlowfishTables.h"

class CBlowfish {
 public:
  static constexpr std::size_t kBlockSize = 8;

  // A new object has no key: every coding operation fails until SetKey succeeds.
  CBlowfish() = default;

  // Runs the key schedule over `length` key bytes (used cyclically), replacing
  // any earlier key. Returns false, leaving the object without a key, when the
  // key is empty (or `key` is null).
  bool SetKey(const unsigned char* key, std::size_t length);
  bool SetKey(std::string_view key);

  // True once a key schedule has run.
  bool IsKeyed() const { return m_keyed; }

  // One block, standard 16-round encryption or decryption of the two halves
  // in place. Only meaningful on a keyed object.
  void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const;
  void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const;

  // `length` rounded up to a multiple of 8 (0 stays 0).
  static std::size_t GetPaddedLength(std::size_t length);

  // Enciphers the `length` bytes at `source` block by block into
  // `destination`, the last block completed with zero bytes. `destination`
  // holds `destinationSize` bytes and may be `source` itself. Returns the
  // padded length, or -1 (nothing written) when the object has no key or
  // `destinationSize` is smaller than the padded length. Reads only `length`
  // bytes of `source`.
  std::ptrdiff_t Encrypt(const unsigned char* source, unsigned char* destination, std::size_t length,
                         std::size_t destinationSize) const;

  // Deciphers the `length` bytes at `source` into `destination` (which holds
  // at least `length` bytes and may be `source` itself). Returns false
  // (nothing written) when the object has no key or `length` is not a whole
  // number of blocks.
  bool Decrypt(const unsigned char* source, unsigned char* destination, std::size_t length) const;

  // The same on byte strings: Encrypt gives the zero-padded cipher text (empty
  // when not keyed); Decrypt gives false for a partial block or no key.
  std::string Encrypt(std::string_view plain) const;
  bool Decrypt(std::string_view cipher, std::string& plain) const;

  // Base64-decodes `text`, enciphers the decoded bytes and returns them up to
  // the first NUL. Empty when not keyed.
  std::string DecodeString(std::string_view text) const;

  // Deciphers `text` with a terminating NUL, zero-padded to whole blocks, and
  // returns the base64 text of the result. Empty when not keyed.
  std::string EncodeString(std::string_view text) const;

 private:
  std::uint32_t F(std::uint32_t x) const;

  std::array<std::uint32_t, blowfish_tables::kRounds + 2> m_p{};
  std::array<std::array<std::uint32_t, 256>, 4> m_s{};
  bool m_keyed = false;
};
