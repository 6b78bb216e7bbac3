/*
 * Steps through a borrowed byte buffer bit by bit, moving to the next byte after bit 7 and
 * stopping at the end.
 */
#include "foundation/BitReader.h"

void CBitReader::Attach(const unsigned char* bytes, std::size_t size, int bitIndex) {
  m_current = bytes;
  m_end = bytes == nullptr ? nullptr : bytes + size;
  m_bitIndex = bitIndex & 7;
}

int CBitReader::ReadBit() {
  if (m_current == nullptr || m_current == m_end) return 0;
  const int bit = (*m_current >> m_bitIndex) & 1;
  if (++m_bitIndex == 8) {
    m_bitIndex = 0;
    ++m_current;
  }
  return bit;
}
