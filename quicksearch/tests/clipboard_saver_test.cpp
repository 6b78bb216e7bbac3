// The clipboard saver on a clipboard in memory (the X11 clipboard itself is
// tested under Xvfb).
#include "quicksearch/ClipboardSaver.h"

#include <gtest/gtest.h>

#include "quicksearch/tests/quicksearch_support.h"

namespace {

// Takes one round trip: Save copies the clipboard into the saver's records, Clear empties the
// clipboard and Restore writes the records back. The index-by-index comparison makes the order of
// the formats part of the contract, not just their content.
TEST(ClipboardSaver, PutsEveryFormatBackInItsOrderWithItsBytes) {
  qs_test::MemoryClipboard clipboard;
  // The length 3 is needed because the first byte is zero: built from the literal alone, the
  // string would be empty. The same bytes later prove that sizes are counted and not found by a
  // terminating zero.
  const std::string binary("\x00\xFF\x10", 3);
  clipboard.m_formats = {{"text/plain", "Haus"}, {"text/html", "<b>Haus</b>"}, {"Rich Text Format", "{\\rtf1 Haus}"},
                         {"image/png", binary}};
  CClipboardSaver saver(clipboard);
  EXPECT_EQ(saver.Save(), 1);
  ASSERT_EQ(saver.GetSaved().size(), 4u);
  EXPECT_EQ(saver.GetSaved()[3].m_nSize, 3u);
  // A copy, since Clear empties the vector it is compared with later.
  const auto saved = clipboard.m_formats;
  EXPECT_EQ(saver.Clear(), 1);
  EXPECT_TRUE(clipboard.GetFormats().empty());
  EXPECT_EQ(saver.Restore(), 1);
  ASSERT_EQ(clipboard.m_formats.size(), 4u);
  for (std::size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(clipboard.m_formats[i].m_strFormat, saved[i].m_strFormat);
    EXPECT_EQ(clipboard.m_formats[i].m_data, saved[i].m_data);
  }
  // Records stay: a second restore works as well.
  clipboard.Clear();
  saver.Restore();
  EXPECT_EQ(clipboard.m_formats.size(), 4u);
}

TEST(ClipboardSaver, RestoreKeepsOtherFormatsAndReplacesSavedOnes) {
  qs_test::MemoryClipboard clipboard;
  clipboard.m_formats = {{"text/html", "<i>user</i>"}};
  CClipboardSaver saver(clipboard);
  saver.Save();
  // Between Save and Restore the clipboard changes to one format that was saved and one that was
  // not. Restore overwrites text/html where it stands, at index 1, and leaves text/plain at index
  // 0.
  clipboard.m_formats = {{"text/plain", "translation"}, {"text/html", "<i>tool</i>"}};
  saver.Restore();
  ASSERT_EQ(clipboard.m_formats.size(), 2u);
  EXPECT_EQ(clipboard.m_formats[0].m_data, "translation");
  EXPECT_EQ(clipboard.m_formats[1].m_data, "<i>user</i>");

  // An empty clipboard keeps no record, and its restore changes nothing.
  qs_test::MemoryClipboard empty;
  CClipboardSaver emptySaver(empty);
  emptySaver.Save();
  EXPECT_TRUE(emptySaver.GetSaved().empty());
  empty.m_formats = {{"text/plain", "later"}};
  emptySaver.Restore();
  EXPECT_EQ(empty.m_formats[0].m_data, "later");
}

TEST(ClipboardSaver, FindsFormatsByNameAndReadsTextOnce) {
  qs_test::MemoryClipboard clipboard;
  // The literal is split after \x9F because "e" is a hex digit too and would be read as part of
  // the escape.
  clipboard.m_formats = {{"Rich Text Format", "{\\rtf1}"}, {"text/plain", "Stra\xC3\x9F" "e"}};
  CClipboardSaver saver(clipboard);
  saver.Save();
  // The result is the index among the saved records, or -1 for no match. The flag set to true
  // ignores case.
  EXPECT_EQ(saver.FindSavedFormat("rich text format", true), 0);
  EXPECT_EQ(saver.FindSavedFormat("rich text format", false), -1);
  const std::string* data = nullptr;
  std::uint32_t size = 0;
  EXPECT_TRUE(saver.GetSavedFormat(1, data, size));
  EXPECT_EQ(*data, "Stra\xC3\x9F" "e");
  // Two formats were saved, so 1 is the last valid index and 2 is refused.
  EXPECT_FALSE(saver.GetSavedFormat(2, data, size));
  std::string bytes, format;
  EXPECT_TRUE(saver.ReadFormatDataByName("RICH TEXT FORMAT", bytes, true));
  EXPECT_EQ(bytes, "{\\rtf1}");
  EXPECT_FALSE(saver.IsFormatAvailableByName("RICH TEXT FORMAT", false));
  EXPECT_TRUE(saver.FindFormatByName("TEXT/PLAIN", format, true));
  EXPECT_EQ(format, "text/plain");
  // The UTF-8 pair C3 9F comes back as the single Windows-1252 byte DF. Reading also empties the
  // clipboard, which is why the second call gives an empty string.
  EXPECT_EQ(saver.GetText(), "Stra\xDF" "e");
  EXPECT_TRUE(clipboard.GetFormats().empty());
  EXPECT_EQ(saver.GetText(), "");
  // The opposite direction: byte FC is stored as the UTF-8 pair C3 BC.
  saver.SetText("M\xFC" "he");
  EXPECT_EQ(clipboard.m_formats.size(), 1u);
  EXPECT_EQ(clipboard.m_formats[0].m_data, "M\xC3\xBC" "he");
}

}  // namespace
