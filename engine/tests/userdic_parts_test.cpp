// The parts of the user dictionary store on their own: the lock of its file
// and the counter of new ids.
#include <gtest/gtest.h>

#include <set>

#include "engine/StoreFileLock.h"
#include "engine/UserIdCounter.h"
#include "platform/testing/TempFolder.h"

namespace {

using std::chrono::milliseconds;

TEST(StoreFileLockTest, OneHolderAtATime) {
  platform::testing::TempFolder folder("storefilelock");
  const auto file = folder.Path() / "user.dic";
  CStoreFileLock first, second;
  EXPECT_FALSE(first.Held());
  first.Release();  // nothing held: nothing happens
  ASSERT_TRUE(first.Acquire(file, milliseconds(0)));
  EXPECT_TRUE(first.Held());
  EXPECT_FALSE(second.Acquire(file, milliseconds(20)));
  EXPECT_FALSE(second.Held());
  first.Release();
  EXPECT_FALSE(first.Held());
  ASSERT_TRUE(second.Acquire(file, milliseconds(0)));
  second.Release();
}

// A lock made for one file follows the store to another; the first file's
// lock is free again.
TEST(StoreFileLockTest, FollowsTheFile) {
  platform::testing::TempFolder folder("storefilelock-move");
  const auto one = folder.Path() / "one.dic";
  const auto two = folder.Path() / "two.dic";
  CStoreFileLock lock, other;
  ASSERT_TRUE(lock.Acquire(one, milliseconds(0)));
  lock.Release();
  ASSERT_TRUE(lock.Acquire(two, milliseconds(0)));
  EXPECT_TRUE(other.Acquire(one, milliseconds(0)));
  other.Release();
  EXPECT_FALSE(other.Acquire(two, milliseconds(0)));
  lock.Release();
  EXPECT_TRUE(other.Acquire(two, milliseconds(0)));
  other.Release();
}

TEST(UserIdCounterTest, CountsPerTimeAndSkipsTakenIds) {
  CUserIdCounter counter;
  const auto none = [](const std::string&) { return false; };
  EXPECT_EQ(counter.Next("240102030405", none), "2401020304050001");
  EXPECT_EQ(counter.Next("240102030405", none), "2401020304050002");
  EXPECT_EQ(counter.Next("240102030406", none), "2401020304060001");  // a new second starts again
  const std::set<std::string> taken{"2401020304060002", "2401020304060003"};
  EXPECT_EQ(counter.Next("240102030406", [&](const std::string& id) { return taken.count(id) != 0; }),
            "2401020304060004");
}

// Ids are made as the file keeps them: no line breaks or zero bytes, at
// most 19 bytes; when every id is taken the counter stops.
TEST(UserIdCounterTest, IdsAsTheFileKeepsThem) {
  CUserIdCounter counter;
  const auto none = [](const std::string&) { return false; };
  EXPECT_EQ(counter.Next(std::string("2401\n0203\r04", 12), none), "24010203040001");
  EXPECT_EQ(counter.Next("1234567890123456", none), "1234567890123456000");
  int tries = 0;
  const std::string last = counter.Next("240102030407", [&](const std::string&) {
    ++tries;
    return true;
  });
  EXPECT_EQ(tries, 999999);
  EXPECT_EQ(last, "240102030407999999");
}

}  // namespace
