/*
 * Checks an error list that queues pairs of code and text and gives them back oldest first. The
 * fixture fills the shared string table with three German texts before a test and clears it
 * afterwards, so errors added by number meet known texts. The tests add errors as plain text, by
 * format and by table number, then read the front entry and remove it until the list is empty.
 */
#include <string>

#include <gtest/gtest.h>

#include "foundation/ErrorList.h"
#include "platform/strings/StringTable.h"

namespace {

class ErrorListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const platform::StringTableEntry kTable[] = {
        {10100, "Datei %s nicht gefunden (Fehler %d)"},
        {10101, "Verbindung unterbrochen"},
        {10102, "Zwei Texte %s %s"},
    };
    // Entries left registered by an earlier test would otherwise mix with these.
    platform::ClearStringTable();
    platform::RegisterStringTable(kTable);
  }
  void TearDown() override { platform::ClearStringTable(); }

  // Drains the list into (code, text) pairs.
  static std::vector<std::pair<std::uint32_t, std::string>> Drain(CErrorList& list) {
    std::vector<std::pair<std::uint32_t, std::string>> all;
    while (list.HasErrors()) {
      // Code and text both belong to the front entry, so they are read before it is removed.
      all.emplace_back(list.GetFirstErrorCode(), list.GetFirstError());
      list.RemoveFirstError();
    }
    return all;
  }
};

TEST_F(ErrorListTest, EmptyListGivesNothing) {
  CErrorList list;
  EXPECT_FALSE(list.HasErrors());
  EXPECT_EQ(list.GetFirstError(), "");
  EXPECT_EQ(list.GetFirstErrorCode(), 0u);
  list.RemoveFirstError();  // harmless
  EXPECT_FALSE(list.HasErrors());
}

TEST_F(ErrorListTest, ErrorsDrainOldestFirstWithTheirCodes) {
  CErrorList list;
  // Plain text is never treated as a format, so placeholders in received data stay as they are.
  list.AddErrorText("received <text> with %s and %n", 0x102);
  list.AddErrorFormat("Keine Verbindung|No connection\n\nServer=%s\nPort=%d", 0x101, "localhost", 702);
  list.AddErrorId(10100, "a.txt", 2);
  list.AddError(10101);
  list.AddError(7, "given");
  // An unknown number still adds an entry, so the code is not lost although its text is empty.
  list.AddErrorId(10555);                // no such text
  list.AddErrorId(10102, "only one");    // table text that does not fit: kept as it is
  using Pair = std::pair<std::uint32_t, std::string>;
  EXPECT_EQ(Drain(list), (std::vector<Pair>{
                             {0x102, "received <text> with %s and %n"},
                             {0x101, "Keine Verbindung|No connection\n\nServer=localhost\nPort=702"},
                             {10100, "Datei a.txt nicht gefunden (Fehler 2)"},
                             {10101, "Verbindung unterbrochen"},
                             {7, "given"},
                             {10555, ""},
                             {10102, "Zwei Texte %s %s"},
                         }));
  EXPECT_EQ(list.GetFirstErrorCode(), 0u);
}

TEST_F(ErrorListTest, FormattedTextsAreCutTo1023Characters) {
  CErrorList list;
  const std::string longText(2000, 'x');
  // The formatted text would be 2001 characters long, so the cut removes the "!" along with 977 of
  // the x.
  list.AddErrorFormat("%s!", 1, longText);
  list.AddErrorText(longText, 2);  // a plain text is kept whole
  EXPECT_EQ(list.GetFirstError(), std::string(1023, 'x'));
  list.RemoveFirstError();
  EXPECT_EQ(list.GetFirstError().size(), 2000u);
}

// A derived list sees every added error through AddError, as owners that
// log or forward their errors expect.
TEST_F(ErrorListTest, FormattedErrorsGoThroughAddError) {
  struct Counting : CErrorList {
    int calls = 0;
    void AddError(std::uint32_t code, const char* text) override {
      ++calls;
      CErrorList::AddError(code, text);
    }
  } list;
  list.AddErrorId(10101);
  list.AddErrorFormat("x %d", 3, 1);
  // One call for the table text and one for the formatted text: each way of adding reaches the
  // override exactly once.
  EXPECT_EQ(list.calls, 2);
}

}  // namespace
