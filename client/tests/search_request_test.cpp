// Search requests, the history and the search field's word list.
#include <gtest/gtest.h>

#include "client/ClientRegistry.h"
#include "client/SearchHistory.h"
#include "client/SearchRequest.h"
#include "client/SearchWordList.h"
#include "client/tests/client_support.h"

namespace {

// A letter marker such as {u}u loses only its braces and letters, while a digit region goes
// together with its text. "Haus {3veraltet}3 x" therefore keeps the two spaces that stood around
// the region. A brace that is never closed stays as it is.
TEST(SearchRequest, CleaningRemovesDisplayMarkup) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"{uHaus}u", "Haus"},
      {"Haus {3veraltet}3 x", "Haus  x"},
      {"a{b", "a{b"},
      {"a{b}", "a"},  // a "}" at the end takes the rest, not more
      {"{u{1x}1}u", ""},
      {"Kilometer pro Stunde {u}u/km/h", "Kilometer pro Stunde /km/h"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CSearchRequest::CleanSearchWord(c.in), c.out) << c.in;
}

TEST(SearchRequest, ValueConstructorCleansAndIsValidDefaultIsNot) {
  const CSearchRequest r("DE", "{uHaus}u", "", "up", "0", "", 60, REQUEST_LINK);
  EXPECT_TRUE(r.IsValid());
  EXPECT_EQ(r.GetSearchWord(), "Haus");
  EXPECT_EQ(r.GetResultCount(), 60);
  EXPECT_EQ(r.GetKind(), REQUEST_LINK);
  EXPECT_FALSE(CSearchRequest().IsValid());
}

// The kind is REQUEST_NEW, so a test can see when the history hands the request back under another
// kind.
CSearchRequest Request(const std::string& word) {
  return CSearchRequest("DE", word, "", "up", "0", "", 60, REQUEST_NEW);
}

// The words from the oldest entry to the newest.
std::vector<std::string> Words(const CSearchHistory& h) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < h.Size(); ++i) out.push_back(h.At(i).request.GetSearchWord());
  return out;
}

// Two steps back from C lead over B to A, at index 0. Adding D there drops B and C, which leaves A
// and D with D as the current entry at index 1.
TEST(SearchHistory, NewSearchAfterGoingBackDropsWhatWasAhead) {
  CSearchHistory h;
  for (const char* w : {"A", "B", "C"}) h.Add(Request(w), 0, "DE");
  ASSERT_NE(h.Back(), nullptr);
  const CSearchHistory::Entry* a = h.Back();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->request.GetSearchWord(), "A");
  // The entry was added as REQUEST_NEW; going back marks it as a request from the history.
  EXPECT_EQ(a->request.GetKind(), REQUEST_HISTORY);
  EXPECT_EQ(h.Back(), nullptr);  // nothing before the first
  h.Add(Request("D"), 1, "EN");
  EXPECT_EQ(Words(h), (std::vector<std::string>{"A", "D"}));
  EXPECT_EQ(h.CurrentIndex(), 1);
  EXPECT_EQ(h.At(1).mode, 1);
  EXPECT_EQ(h.At(1).language, "EN");
  EXPECT_FALSE(h.CanGoForward());
}

// The 31st entry pushes out "w1", so "w2" moves to index 0 and the newest, "w31", sits at index
// 29. Back and Forward must follow that shift.
TEST(SearchHistory, KeepsThirtyEntriesAndStaysOnTheNewest) {
  CSearchHistory h;
  for (int i = 1; i <= 31; ++i) h.Add(Request("w" + std::to_string(i)), 0, "DE");
  EXPECT_EQ(h.Size(), 30u);
  EXPECT_EQ(h.At(0).request.GetSearchWord(), "w2");
  EXPECT_EQ(h.CurrentIndex(), 29);
  EXPECT_EQ(h.Back()->request.GetSearchWord(), "w30");
  EXPECT_EQ(h.Forward()->request.GetSearchWord(), "w31");
}

// The list keeps its words in twenty numbered values, lastvalue00 to lastvalue19, with the newest
// word first.
class SearchWordListTest : public client_test::ClientTest {};

// The number has two digits, so 3 gives "lastvalue03". The default "<missing>" tells a value that
// was never written from one written as empty.
std::string LastValue(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "lastvalue%02d", i);
  return client::ClientValue("Search\\", name).ReadString("<missing>");
}

TEST_F(SearchWordListTest, SavingMovesTheWordToTheTopAndRewritesAllTwenty) {
  client::ClientValue("Search\\", "lastvalue00").WriteString("Haus");
  client::ClientValue("Search\\", "lastvalue01").WriteString("Baum");
  CSearchWordList list;
  list.Load();
  EXPECT_EQ(list.Words(), (std::vector<std::string>{"Haus", "Baum"}));
  list.Save("Baum");
  EXPECT_EQ(list.Words(), (std::vector<std::string>{"Baum", "Haus"}));
  EXPECT_EQ(LastValue(0), "Baum");
  EXPECT_EQ(LastValue(1), "Haus");
  // Slots without a word are written as empty texts, so no older word can remain in them.
  for (int i = 2; i < 20; ++i) EXPECT_EQ(LastValue(i), "") << i;
  // Saving an empty word changes nothing.
  list.Save("");
  EXPECT_EQ(list.Words().size(), 2u);
}

// After w0 to w20 the list is full and w0, the oldest, is gone. A second list loaded from the
// stored values must show the same words in the same order.
TEST_F(SearchWordListTest, TheTwentyFirstWordFallsOff) {
  CSearchWordList list;
  for (int i = 0; i < 21; ++i) list.Save("w" + std::to_string(i));
  EXPECT_EQ(list.Words().size(), 20u);
  EXPECT_EQ(list.Words().front(), "w20");
  EXPECT_EQ(list.Words().back(), "w1");
  CSearchWordList reread;
  reread.Load();
  EXPECT_EQ(reread.Words(), list.Words());
}

// The two positions count characters of the CP1252 text. Only ß makes the text longer, so a
// position behind it moves by one and a position before it stays; the other umlauts are replaced
// one for one.
TEST(ReplaceUmlauts, LettersAndTheCaret) {
  const struct {
    std::string in;
    int start, end;
    std::string out;
    int outStart, outEnd;
    bool replaced;
  } cases[] = {
      // ß typed at the caret: the caret stays behind "ss".
      {"Stra\xDF", 5, 5, "Strass", 6, 6, true},
      // A pasted word with the caret at its end stays at the end.
      {"Stra\xDF" "e", 6, 6, "Strasse", 7, 7, true},
      // A selection before the ß does not move.
      {"\xDF" "x", 0, 0, "ssx", 0, 0, true},
      {"\xC4pfel", 5, 5, "Apfel", 5, 5, true},
      {"\xD6l \xDC" "ber \xE4\xF6\xFC", 0, 9, "Ol Uber aou", 0, 9, true},
      {"Haus", 2, 4, "Haus", 2, 4, false},
  };
  for (const auto& c : cases) {
    // The text and both positions are changed in place, so each case works on copies.
    std::string text = c.in;
    int start = c.start, end = c.end;
    EXPECT_EQ(ReplaceUmlauts(text, start, end), c.replaced) << c.in;
    EXPECT_EQ(text, c.out);
    EXPECT_EQ(start, c.outStart) << c.in;
    EXPECT_EQ(end, c.outEnd) << c.in;
  }
}

}  // namespace
