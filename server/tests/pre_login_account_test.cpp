// What the connections that have not logged in hold, by address and in all,
// against a loop's share of the bounds.
#include <gtest/gtest.h>

#include "server/PreLoginAccount.h"

namespace {

PeerAddress Address(unsigned char last) {
  PeerAddress address;
  address.bytes[10] = address.bytes[11] = 0xFF;
  address.bytes[12] = 10;
  address.bytes[15] = last;
  return address;
}

TEST(PreLoginAccountTest, CountsConnectionsAndBytesByAddressUntilTheyAreGone) {
  CPreLoginAccount account(1000, 10);
  CPreLoginAccount::Peer a1(Address(1)), a2(Address(1)), b(Address(2));
  for (auto* peer : {&a1, &a2, &b}) account.Admit(*peer);
  EXPECT_EQ(account.GetCount(), 3u);
  EXPECT_TRUE(a1.IsCounted());

  account.Count(a1, 100, false);
  account.Count(b, 50, false);
  EXPECT_EQ(account.GetBytes(), 150u);
  // By connections address 1 holds the most, by bytes too (100 to 50).
  EXPECT_EQ(account.GetMost(false), 2u);
  EXPECT_EQ(account.GetMost(true), 100u);
  EXPECT_TRUE(account.HoldsAsMuch(a2, 2, false));
  EXPECT_FALSE(account.HoldsAsMuch(b, 2, false));
  EXPECT_TRUE(account.HoldsAsMuch(a2, 100, true));

  // A buffer that shrank counts less; address 2 holds the most bytes then.
  account.Count(a1, 30, false);
  EXPECT_EQ(account.GetBytes(), 80u);
  EXPECT_EQ(account.GetMost(true), 50u);
  EXPECT_TRUE(account.HoldsAsMuch(b, 50, true));

  // Gone (logged in or closing): what it held no longer counts, for good.
  account.Count(a1, 500, true);
  EXPECT_FALSE(a1.IsCounted());
  EXPECT_EQ(account.GetCount(), 2u);
  EXPECT_EQ(account.GetBytes(), 50u);
  account.Count(a1, 700, false);
  account.Count(a1, 0, true);
  EXPECT_EQ(account.GetCount(), 2u);
  EXPECT_EQ(account.GetBytes(), 50u);

  // The last of an address gone: the address holds nothing.
  account.Count(a2, 0, true);
  EXPECT_FALSE(account.HoldsAsMuch(a2, 0, false));
  EXPECT_EQ(account.GetMost(false), 1u);
  account.Count(b, 0, true);
  EXPECT_EQ(account.GetCount(), 0u);
  EXPECT_EQ(account.GetBytes(), 0u);
  EXPECT_EQ(account.GetMost(false), 0u);
}

TEST(PreLoginAccountTest, ABoundIsPassedOnlyBeyondItsShare) {
  CPreLoginAccount account(100, 2);
  CPreLoginAccount::Peer a(Address(1)), b(Address(2)), c(Address(3));
  account.Admit(a);
  account.Admit(b);
  account.Count(a, 100, false);
  EXPECT_FALSE(account.IsOverPeers());
  EXPECT_FALSE(account.IsOverBytes());
  account.Admit(c);
  account.Count(b, 1, false);
  EXPECT_TRUE(account.IsOverPeers());
  EXPECT_TRUE(account.IsOverBytes());
  account.Count(c, 0, true);
  account.Count(a, 99, false);
  EXPECT_FALSE(account.IsOverPeers());
  EXPECT_FALSE(account.IsOverBytes());

  account.Clear();
  EXPECT_EQ(account.GetCount(), 0u);
  EXPECT_EQ(account.GetBytes(), 0u);
  EXPECT_EQ(account.GetMost(true), 0u);
}

}  // namespace
