/*
 * Pins down the order in which CBitReader hands out bits, its start offset and its answer when no
 * bits are left.
 */
#include <vector>

#include <gtest/gtest.h>

#include "foundation/BitReader.h"

namespace {

std::vector<int> Read(CBitReader& reader, int count) {
  std::vector<int> bits;
  for (int i = 0; i < count; ++i) bits.push_back(reader.ReadBit());
  return bits;
}

// 0x80 has just bit 7 set, so its 1 comes last of eight.
TEST(BitReader, ReadsLeastSignificantBitFirstAcrossBytes) {
  const unsigned char map[] = {0x05, 0x80, 0x01};
  CBitReader reader;
  reader.Attach(map, sizeof map);
  EXPECT_EQ(Read(reader, 8), (std::vector<int>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Read(reader, 8), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(reader.ReadBit(), 1);
}

TEST(BitReader, StartsAtTheGivenBit) {
  const unsigned char map[] = {0x05, 0x01};
  CBitReader reader;
  // Skipping bits 0 and 1 of 0x05 leaves 1,0,0,0,0,0; the seventh bit read is bit 0 of the next
  // byte.
  reader.Attach(map, sizeof map, 2);
  EXPECT_EQ(Read(reader, 7), (std::vector<int>{1, 0, 0, 0, 0, 0, 1}));
}

TEST(BitReader, GivesZeroWithoutABufferOrPastItsEnd) {
  CBitReader reader;
  EXPECT_EQ(Read(reader, 3), (std::vector<int>{0, 0, 0}));
  const unsigned char map[] = {0xFF};
  reader.Attach(map, sizeof map);
  EXPECT_EQ(Read(reader, 10), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
  reader.Attach(nullptr, 0);
  EXPECT_EQ(reader.ReadBit(), 0);
}

}  // namespace
