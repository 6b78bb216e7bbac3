#pragma once
// Reads single bits from a byte buffer, least significant bit of each byte
// first: the k-th bit of a map attached at index 0 is bit k mod 8 of byte
// k div 8.
#include <cstddef>

class CBitReader {
 public:
  CBitReader() = default;

  // Reads from `bytes` (not owned; must outlive the reading), which holds
  // `size` bytes, starting at bit `bitIndex` (0..7, taken modulo 8) of the
  // first byte. A null pointer detaches the reader.
  void Attach(const unsigned char* bytes, std::size_t size, int bitIndex = 0);

  // The next bit, 0 or 1. Without a buffer, or past its end, the result is 0
  // and nothing moves.
  int ReadBit();

 private:
  const unsigned char* m_current = nullptr;
  const unsigned char* m_end = nullptr;
  int m_bitIndex = 0;
};
