// The replies a connection's socket has not taken yet.
#include <gtest/gtest.h>

#include <string>

#include "server/OutputQueue.h"

namespace {

using namespace std::string_literals;

// Built from pointer and size because the queued texts keep their NULs, where a plain C string
// would end at the first one.
std::string Unsent(const COutputQueue& queue) { return std::string(queue.GetData(), queue.GetSize()); }

TEST(OutputQueueTest, QueuesWhatTheSocketDidNotTakeInOrder) {
  COutputQueue queue;
  EXPECT_TRUE(queue.IsEmpty());
  queue.Push("hello", 3);  // "hel" went out at once
  EXPECT_EQ(Unsent(queue), "lo\0"s);
  queue.Push("ab");
  EXPECT_EQ(Unsent(queue), "lo\0ab\0"s);
  queue.Taken(2);
  // A take may stop inside a text: "lo" is gone, but its NUL still waits and must go out before
  // "ab".
  EXPECT_EQ(Unsent(queue), "\0ab\0"s);
  queue.Taken(4);
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_EQ(queue.GetSize(), 0u);
  // All of the text went, not its NUL.
  queue.Push("xyz", 3);
  EXPECT_EQ(Unsent(queue), "\0"s);
  queue.Push("next");
  queue.Clear();
  EXPECT_TRUE(queue.IsEmpty());
  queue.Push("again", 1);
  EXPECT_EQ(Unsent(queue), "gain\0"s);
}

TEST(OutputQueueTest, ALargeBufferIsGivenBackOnceAllWentASmallOneKept) {
  COutputQueue queue;
  queue.Push(std::string(2 * COutputQueue::kKeptCapacity, 'r'));
  queue.Taken(COutputQueue::kKeptCapacity);
  EXPECT_GT(queue.GetCapacity(), COutputQueue::kKeptCapacity);  // not while bytes wait
  // The one extra byte is the NUL that Push queued after the 2 * kKeptCapacity characters.
  queue.Taken(COutputQueue::kKeptCapacity + 1);
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_LE(queue.GetCapacity(), COutputQueue::kKeptCapacity);

  queue.Push(std::string(1000, 's'));
  const std::size_t capacity = queue.GetCapacity();
  // 1000 characters and their NUL, so this empties the queue while the capacity has to stay as it
  // was.
  queue.Taken(1001);
  EXPECT_EQ(queue.GetCapacity(), capacity);
}

}  // namespace
