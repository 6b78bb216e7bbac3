/*
 * Looks up embedded resources by type name and number and checks them against carried.txt, once as
 * plain bytes and once as a one-entry archive opened from memory. Both tests read the expected
 * bytes from the source tree at run time, so that tree must still be there when they run.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/fs/AtomicFile.h"
#include "platform/resources/Resources.h"
#include "platform/zip/ZipReader.h"

namespace platform {
namespace {

std::string CarriedFile() {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(KELMORAD_SOURCE_DIR "/platform/tests/data/carried.txt", bytes));
  return bytes;
}

TEST(Resources, PlainResourceHoldsTheFileByteForByte) {
  const auto bytes = FindResource("Binaries", 7);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, CarriedFile());
  // Type names compare without regard to case, as the programs spell them freely.
  EXPECT_EQ(FindResource("BINARIES", 7), bytes);
}

TEST(Resources, ZippedResourceIsAnArchiveOfTheFile) {
  const auto bytes = FindResource("BinariesZipped", 8);
  ASSERT_TRUE(bytes.has_value());
  ZipReader reader;
  ASSERT_EQ(reader.OpenMemory(*bytes), "");
  ASSERT_EQ(reader.GetEntryCount(), 1u);
  ZipEntryInfo info;
  ASSERT_TRUE(reader.GetEntryInfo(0, info));
  EXPECT_EQ(info.name, "carried.txt");
  std::string entry;
  ASSERT_EQ(reader.ReadEntry(0, entry), "");
  EXPECT_EQ(entry, CarriedFile());
}

TEST(Resources, MissingResourcesAreNotFound) {
  // Number 7 exists under one type and 8 under the other, so a lookup that ignored the type would
  // fail here.
  EXPECT_FALSE(FindResource("Binaries", 8).has_value());
  EXPECT_FALSE(FindResource("BinariesZipped", 7).has_value());
  EXPECT_FALSE(FindResource("Binaries", 9999).has_value());
  EXPECT_FALSE(FindResource("", 7).has_value());
}

}  // namespace
}  // namespace platform
