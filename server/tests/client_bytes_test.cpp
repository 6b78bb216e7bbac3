// The bound of what logged-in clients hold together: clients wait for room in
// the order they came, and one at a time may pass the bound with the message
// it could not read further, until that message was served.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/ClientBytes.h"

namespace {

using Holding = CClientBytes::Holding;

class ClientBytesTest : public ::testing::Test {
 protected:
  // Takes `bytes` for the client `name`, which holds `holding`.
  bool Take(CClientBytes::Share& share, const std::string& name, const Holding& holding, std::size_t bytes) {
    return bytes_.Take(share, holding, bytes, [this, name] {
      ++listed_;
      return [this, name] { woken_.push_back(name); };
    });
  }

  static constexpr std::size_t kBound = 100;
  static constexpr std::size_t kPiece = 10;
  CClientBytes bytes_{kBound, kPiece};
  int listed_ = 0;
  std::vector<std::string> woken_;
};

TEST_F(ClientBytesTest, WaitingClientsGetRoomInTheOrderTheyCame) {
  CClientBytes::Share a, b, c, d, e;
  EXPECT_TRUE(Take(a, "a", {1, 0, 0, 0}, 100));
  EXPECT_EQ(bytes_.GetPooled(), 100u);
  // The bound is full: the first to ask passes it with its message.
  EXPECT_TRUE(Take(b, "b", {1, 0, 7, 0}, 10));
  EXPECT_EQ(bytes_.GetReserved(), 10u);
  EXPECT_EQ(b.GetReserved(), 10u);
  EXPECT_FALSE(bytes_.PassesTheBoundWhileOthersWait(b, 7));  // nobody waits yet
  // Only it: the others wait, each listed once.
  EXPECT_FALSE(Take(c, "c", {1, 0, 0, 0}, 10));
  EXPECT_TRUE(bytes_.PassesTheBoundWhileOthersWait(b, 7));
  EXPECT_FALSE(bytes_.PassesTheBoundWhileOthersWait(b, 8));  // not with another message
  EXPECT_FALSE(bytes_.PassesTheBoundWhileOthersWait(a, 0));
  EXPECT_FALSE(Take(d, "d", {1, 0, 0, 0}, 10));
  EXPECT_FALSE(Take(e, "e", {1, 0, 0, 0}, 10));
  EXPECT_FALSE(Take(c, "c", {1, 0, 0, 0}, 10));
  EXPECT_EQ(listed_, 3);
  EXPECT_TRUE(c.IsListed());
  // The one that passes reads on with its message while the others wait.
  EXPECT_TRUE(Take(b, "b", {21, 0, 7, 0}, 10));
  EXPECT_EQ(bytes_.GetReserved(), 20u);

  // Room for one read: the first waiting gets it.
  bytes_.Settle(a, {85, 0, 0, 0});
  EXPECT_EQ(woken_, std::vector<std::string>{"c"});
  EXPECT_FALSE(c.IsListed());
  EXPECT_EQ(c.GetPooled(), kPiece);
  EXPECT_EQ(bytes_.GetPooled(), 95u);
  // What was kept is taken without counting more.
  EXPECT_TRUE(Take(c, "c", {0, 0, 0, 0}, kPiece));
  EXPECT_EQ(bytes_.GetPooled(), 95u);

  // Its message served, the one that passed the bound makes way: the next
  // waiting one passes it now, as there is no room within.
  bytes_.Settle(b, {0, 0, 8, 0});
  EXPECT_EQ(b.GetReserved(), 0u);
  EXPECT_EQ(woken_, (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(d.GetReserved(), kPiece);
  // A client that closes makes way as well.
  bytes_.Forget(d);
  EXPECT_EQ(woken_, (std::vector<std::string>{"c", "d", "e"}));
  EXPECT_EQ(bytes_.GetReserved(), kPiece);
  EXPECT_EQ(e.GetReserved(), kPiece);
}

TEST_F(ClientBytesTest, AMessageThatPassedTheBoundHoldsItWhileItsReplyIsDeferred) {
  CClientBytes::Share a, b, c;
  EXPECT_TRUE(Take(a, "a", {1, 0, 0, 0}, 100));
  EXPECT_TRUE(Take(b, "b", {1, 0, 3, 0}, 50));
  // Its message 3 ended and waits for its reply; message 4 begun.
  bytes_.Settle(b, {5, 51, 4, 3});
  EXPECT_EQ(b.GetReserved(), 51u);
  EXPECT_EQ(b.GetPooled(), 5u);
  // Its next message does not pass the bound.
  EXPECT_FALSE(Take(b, "b", {5, 51, 4, 3}, 10));
  EXPECT_FALSE(Take(c, "c", {1, 0, 0, 0}, 10));
  EXPECT_EQ(listed_, 2);
  // The reply came: the bound is free to pass again, and b came first.
  bytes_.Settle(b, {5, 0, 4, 3});
  EXPECT_EQ(woken_, std::vector<std::string>{"b"});
  EXPECT_EQ(bytes_.GetReserved(), 5u + kPiece);
  EXPECT_TRUE(c.IsListed());
}

TEST_F(ClientBytesTest, AClosedClientIsUnlistedAndItsBytesFreed) {
  CClientBytes::Share a, b, c;
  EXPECT_TRUE(Take(a, "a", {1, 0, 0, 0}, 100));
  EXPECT_TRUE(Take(b, "b", {1, 0, 0, 0}, 10));  // passes the bound
  EXPECT_FALSE(Take(c, "c", {1, 0, 0, 0}, 10));
  EXPECT_FALSE(Take(a, "a", {101, 0, 0, 0}, 10));
  bytes_.Forget(c);
  EXPECT_FALSE(c.IsListed());
  EXPECT_TRUE(c.IsEmpty());
  // Room freed: c is not told, a is (and passes the bound with all it holds).
  bytes_.Forget(b);
  EXPECT_EQ(woken_, std::vector<std::string>{"a"});
  EXPECT_EQ(bytes_.GetPooled(), 0u);
  EXPECT_EQ(bytes_.GetReserved(), 110u);
  // An administrator (or a closed client) holds nothing that counts.
  bytes_.Settle(a, {});
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(bytes_.GetReserved(), 0u);

  EXPECT_TRUE(Take(a, "a", {1, 0, 0, 0}, 100));
  EXPECT_TRUE(Take(c, "c", {1, 0, 0, 0}, 10));
  EXPECT_FALSE(Take(b, "b", {1, 0, 0, 0}, 200));
  EXPECT_TRUE(b.IsListed());
  bytes_.Clear();
  EXPECT_FALSE(b.IsListed());
  EXPECT_EQ(bytes_.GetPooled(), 0u);
  EXPECT_EQ(bytes_.GetReserved(), 0u);
}

}  // namespace
