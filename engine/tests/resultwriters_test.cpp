// The result writers: JavaScript rows of search and user-words replies, the
// plain XML form, the marker conversion, and hostile texts in all of them.
#include <gtest/gtest.h>

#include "engine/EntryCoder.h"
#include "engine/ResultWriters.h"
#include "engine/tests/fileset_support.h"
#include "engine/tests/search_support.h"
#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"

using namespace fileset_test;

namespace {

// Fixture for the writers. It keeps the default BuildSet, so the tests run on the compiled fixture
// list, and its helpers assemble reply XML by hand, so a writer can be tested without running a
// search.
class ResultWritersTest : public search_test::SharedSetTest<ResultWritersTest> {
 protected:
  friend SharedSetTest;  // reads kFolderName and BuildSet
  static constexpr const char* kFolderName = "writers";

  // A dictionary result line whose stored text holds `headword` and `translation`.
  std::string DictionaryLine(const std::string& id, const std::string& relation, const std::string& headword,
                             const std::string& translation) const {
    // Encoding uses the loaded engine's own code table and cipher, so the same engine can decode
    // the text when it writes the row.
    const CEntryCoder coder(m_engine->GetEntryCodeTable(), m_engine->GetContentCipher());
    std::string stored;
    // ASSERT_TRUE cannot be used here: it leaves with a plain return, and this method returns a
    // string.
    EXPECT_TRUE(coder.EncodeWordTrans(headword, translation, stored));
    return "<result><id>" + XmlEscape(id) + "</id><searchword>X</searchword><relation>" + XmlEscape(relation) +
           "</relation><translation>" + stored + "</translation></result>";
  }
  // A user result line as the user-entry merge writes it.
  static std::string UserLine(const std::string& id, int status, const std::string& category,
                              const std::string& word, const std::string& word2) {
    // Category and words are hex-coded, each word on its own, so the bar between them stays the
    // only bar whatever the words hold.
    return "<result><id>" + XmlEscape(id) + "</id><status>" + std::to_string(status) +
           "</status><searchword>KEY.</searchword><relation>" + HexEncode(category) + "</relation><translation>" +
           HexEncode(word) + "|" + HexEncode(word2) + "</translation></result>";
  }
  static std::string Reply(const std::string& lines, const std::string& suggestion = {}) {
    // The suggestion belongs inside the search element, while the result lines follow after it.
    // The count stays 0 whatever lines are passed.
    return "<xml><search><language>DE</language><direction>up</direction>" + suggestion +
           "<resultcount>0</resultcount></search>" + lines + "</xml>";
  }
};

// True when `text` is a JavaScript array expression of nested
// "new Array(...)" with numbers and single-quoted texts only, and no quoted
// text holds a quote, a backslash, an angle bracket or a line break.
class InertJs {
 public:
  // Accepts one array, an optional semicolon and then the end of the text. Anything left over
  // fails: in "new Array();alert(1)" the position stops behind the semicolon, short of the end.
  static bool Check(const std::string& text) {
    InertJs parser(text);
    if (!parser.Array()) return false;
    parser.Blank();
    if (parser.m_pos < text.size() && text[parser.m_pos] == ';') ++parser.m_pos;
    return parser.m_pos == text.size();
  }

 private:
  explicit InertJs(const std::string& text) : m_text(text) {}
  // Only space, CR and LF count as blank; a tab between elements makes the check fail.
  void Blank() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\r' || m_text[m_pos] == '\n')) ++m_pos;
  }
  bool Literal(const char* word) {
    Blank();
    const std::size_t n = std::char_traits<char>::length(word);
    // Near the end of the text compare sees fewer than n characters and reports a difference, so
    // no length check is needed. m_pos never passes the end, which is where compare would throw.
    if (m_text.compare(m_pos, n, word) != 0) return false;
    m_pos += n;
    return true;
  }
  bool Array() {
    if (!Literal("new Array(")) return false;
    Blank();
    // The comma operator steps over the bracket and then yields true; this is the empty array.
    if (m_pos < m_text.size() && m_text[m_pos] == ')') return ++m_pos, true;
    // Every comma must be followed by another element: in "new Array(1,)" Element meets the
    // bracket, finds neither quote, digit nor array, and fails.
    for (;;) {
      if (!Element()) return false;
      Blank();
      if (m_pos >= m_text.size()) return false;
      if (m_text[m_pos] == ')') return ++m_pos, true;
      if (m_text[m_pos++] != ',') return false;
    }
  }
  // The first character decides: a quote opens a text, a minus or digit a number, and everything
  // else must be a nested array, which recurses through Array. A bare name or a call therefore
  // fails.
  bool Element() {
    Blank();
    if (m_pos >= m_text.size()) return false;
    const char c = m_text[m_pos];
    if (c == '\'') {
      for (++m_pos; m_pos < m_text.size(); ++m_pos) {
        const char q = m_text[m_pos];
        // The first quote always ends the text, so an unescaped one inside a value leaves
        // characters behind that Array rejects.
        if (q == '\'') return ++m_pos, true;
        if (q == '"' || q == '<' || q == '>' || q == '\r' || q == '\n') return false;
        if (q == '\\') {  // only the escapes the writers emit
          if (m_pos + 1 >= m_text.size() || (m_text[m_pos + 1] != 'r' && m_text[m_pos + 1] != 'n')) return false;
          // Moves onto the escaped letter; the loop's own step then passes it.
          ++m_pos;
        }
      }
      // The text ended before a closing quote.
      return false;
    }
    // Only whole numbers pass: in "1.5" the number ends at the point, and Array then finds neither
    // comma nor bracket.
    if (c == '-' || (c >= '0' && c <= '9')) {
      ++m_pos;
      while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') ++m_pos;
      return true;
    }
    return Array();
  }

  // Refers to the caller's text. The parser lives only inside Check, so the text outlives it.
  const std::string& m_text;
  std::size_t m_pos = 0;
};

TEST(ConvertMarkersTest, Forms) {
  // Marker letters become digits on both sides of a span: g gives 2, u 5, f 4, and b 1 for "GB"
  // but 3 for "obs.". Text behind the slash after a unit span is wrapped in {4 and }4, without the
  // blank before a following marker. Some literals are split after a hex escape because a
  // following a, d or e would be read as part of it.
  const std::pair<const char*, const char*> cases[] = {
      {"it's", "it&#39;s"},
      {"Haus {gn}g", "Haus {2n}2"},
      {"Meter {um}u/metre {gm}g", "Meter {5m}5/{4metre}4 {2m}2"},
      {"km {um}u/ m/s", "km {5m}5/{4 m/s}4"},
      {"a {um}u b", "a {5m}5 b"},  // no "/" after the unit span: no wrap
      {"old {bobs.}b {bGB}b {gpart}g", "old {3obs.}3 {1GB}1 {2part}2"},
      {"{fbold}f", "{4bold}4"},
      {"back\\slash", "back&#92;slash"},
      {"<b>\"q\"</b>", "&lt;b&gt;&quot;q&quot;&lt;/b&gt;"},
      {"two\r\nlines", "two\\r\\nlines"},
      {"bell\x07" "and\x7F" "del\tTab", "bellanddel\tTab"},
      {"Stra\xDF" "e", "Stra\xDF" "e"},
  };
  for (const auto& [in, out] : cases) {
    std::string text = in;
    // Converts in place. Line breaks become the two-character escapes \r and \n, while a backslash
    // in the text becomes an entity, so the two cannot be confused. The control characters 0x07
    // and 0x7F are dropped, a tab stays.
    CRVMediumMemory::ConvertMarkersForOutput(text);
    EXPECT_EQ(text, out) << in;
  }
}

TEST(SplitPartsTest, UnitForms) {
  // Slashes split only behind a unit span, and a blank right after the slash is dropped. Without a
  // slash the text stays one part.
  EXPECT_EQ(SplitUnitParts("Meter {um}u/ m/s/km"), (std::vector<std::string>{"Meter {um}u", "m/s", "km"}));
  EXPECT_EQ(SplitUnitParts("Haus {gn}g"), (std::vector<std::string>{"Haus {gn}g"}));
  EXPECT_EQ(SplitUnitParts("a {u}u/b/c"), (std::vector<std::string>{"a {u}u", "b", "c"}));
  EXPECT_EQ(SplitUnitParts("a {u}u/ b"), (std::vector<std::string>{"a {u}u", "b"}));
  // A closing bar adds no empty line, but an empty line between two bars is kept.
  EXPECT_EQ(SplitTranslationLines("a|b|"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitTranslationLines("a||b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitTranslationLines("").empty());
}

TEST_F(ResultWritersTest, SearchResultToJs) {
  // The values are id, status, user flag, headword, relation, a further flag and the translation
  // lines. Dictionary rows carry 0,0 for status and user flag; user rows carry their own status
  // and 1.
  const std::string row = "new Array('12',0,0,'Haus','noun',0,new Array('house','home'))";
  EXPECT_EQ(m_engine->SearchResultToJs(Reply(DictionaryLine("12", "noun", "Haus", "house|home")), 0),
            "new Array(\r\n" + row + "\r\n);");

  // The suggestion row first; abbreviations get an empty relation and flag 1.
  const std::string suggestion =
      "<noexactmatch><word>H\xE4user</word><baseword>Haus</baseword><descger>Plural von</descger>"
      "<desceng>plural of</desceng></noexactmatch>";
  // The suggestion becomes a row of its own with the id 9999999: both descriptions joined by " - "
  // stand as the relation, and the base word as the only translation.
  const std::string js = m_engine->SearchResultToJs(
      Reply(DictionaryLine("1", "Abk\xFC" "rzung - abbreviation", "AG", "stock corporation {bUS}b"), suggestion),
      3);
  EXPECT_EQ(js,
            "new Array(\r\nnew Array('9999999',0,0,'H\xE4user','Plural von - plural of',1,new Array('Haus')),\r\n"
            "new Array('1',0,0,'AG','',1,new Array('stock corporation {1US}1'))\r\n);");

  // Mode 3 shows user entries only with status bit 0; other modes all.
  const std::string users = Reply(UserLine("1602191530000001", 0, "noun", "Hund", "dog") +
                                  UserLine("1602191530000002", 65535, "", "Katze", "cat"));
  // 65535 has bit 0 set and stays; the entry with status 0 drops out.
  EXPECT_EQ(m_engine->SearchResultToJs(users, 3),
            "new Array(\r\nnew Array('1602191530000002',65535,1,'Katze','',0,new Array('cat'))\r\n);");
  EXPECT_EQ(m_engine->SearchResultToJs(users, 0),
            "new Array(\r\nnew Array('1602191530000001',0,1,'Hund','noun',0,new Array('dog')),\r\n"
            "new Array('1602191530000002',65535,1,'Katze','',0,new Array('cat'))\r\n);");

  // Nothing to show: the empty list.
  for (const std::string& reply : std::vector<std::string>{"", "no xml", "<xml></xml>", Reply(""), Reply("<result><id>3</id></result>"),
                                  Reply("<result><id>3</id><searchword>X</searchword><translation>!!</translation>"
                                        "</result>")})
    EXPECT_EQ(m_engine->SearchResultToJs(reply, 0), "new Array(\r\n\r\n);") << reply;
}

TEST_F(ResultWritersTest, UserWordsToJs) {
  const std::string reply = "<xml><userwords><userword><id>1602191530000001</id><status>-1</status><word>" +
                            HexEncode("Haus") + "</word><cat>" + HexEncode("noun") + "</cat><word2>" +
                            HexEncode("house") + "</word2><cat2></cat2></userword><userword><id>1602191530000002</id>"
                            "<word>" + HexEncode("it's") + "</word></userword></userwords></xml>";
  // Status -1 comes out as 65535, its low 16 bits. The second word has no status, category or
  // second word, which gives 0 and empty texts.
  EXPECT_EQ(m_engine->UserWordsToJs(reply),
            "new Array(new Array('1602191530000001', 65535, 'Haus', 'noun', 'house', '')\r\n,"
            "new Array('1602191530000002', 0, 'it&#39;s', '', '', '')\r\n)");
  // Here the empty list has no line breaks and no semicolon, unlike that of SearchResultToJs, and
  // unreadable input gives the same text.
  EXPECT_EQ(m_engine->UserWordsToJs("<xml><userwords></userwords></xml>"), "new Array()");
  EXPECT_EQ(m_engine->UserWordsToJs("garbage"), "new Array()");
}

TEST_F(ResultWritersTest, SearchResultToXml) {
  // A line shows the gender as plain text, "Haus n", while its part leaves it out.
  EXPECT_EQ(m_engine->SearchResultToXml(Reply(DictionaryLine("12", "noun", "Haus", "Haus {gn}g|home"))),
            "<xml><result><word>Haus</word><relation>noun</relation><trans><line>Haus n</line><part>Haus</part>"
            "</trans><trans><line>home</line><part>home</part></trans></result></xml>");
  // A unit, unlike a gender, stays in the part: "Meter m". The line keeps its slashes, and the
  // units behind them become parts of their own.
  EXPECT_EQ(m_engine->SearchResultToXml(Reply(DictionaryLine("7", "", "Meter {gm}g", "Meter {um}u/ m/s/km"))),
            "<xml><result><word>Meter m</word><relation></relation><trans><line>Meter m/ m/s/km</line>"
            "<part>Meter m</part><part>m/s</part><part>km</part></trans></result></xml>");
  EXPECT_EQ(m_engine->SearchResultToXml(Reply(UserLine("1602191530000001", 0, "noun", "Hund", "dog"))),
            "<xml><result><word>Hund</word><relation>noun</relation><trans><line>dog</line><part>dog</part>"
            "</trans></result></xml>");
  EXPECT_EQ(m_engine->SearchResultToXml(Reply("")), "<xml></xml>");
  // Input that is no XML gives an empty text, while a readable reply without rows still gives the
  // xml element.
  EXPECT_EQ(m_engine->SearchResultToXml("not xml"), "");
}

// Texts from the dictionary, the user's store or the request never end a
// quoted text, add markup or break a line in any writer's output.
TEST_F(ResultWritersTest, HostileTextsStayInert) {
  // The texts below mix quotes, tags, backslashes and line breaks, each of which could end a
  // quoted text or open markup if it were copied as it is.
  const std::string headword = "it's</script><script>alert(\"x\")</script>";
  const std::string translation = "line one\nline two|back\\slash'|\r";
  // This part enters the reply without XmlEscape, so its tag is written with entities here; the
  // XML parser turns them back into real angle brackets.
  const std::string suggestion =
      "<noexactmatch><word>rock 'n' roll&lt;/script&gt;</word><baseword>a\\</baseword>"
      "<descger>x\ny</descger><desceng>'</desceng></noexactmatch>";
  const std::string reply =
      Reply(DictionaryLine("5", "<rel>'\\", headword, translation) +
                UserLine("1234567890123'));alert(1);//", 1, "cat\r\n'", "</script>\n", "w\\'2"),
            suggestion);
  // Mode 3 keeps the user row because its status 1 has bit 0 set.
  const std::string js = m_engine->SearchResultToJs(reply, 3);
  EXPECT_TRUE(InertJs::Check(js)) << js;
  EXPECT_EQ(js.find('<'), std::string::npos) << js;
  // An empty list would also pass the two checks above, so these searches prove that the texts did
  // arrive, in escaped form.
  EXPECT_NE(js.find("it&#39;s&lt;/script&gt;&lt;script&gt;alert(&quot;x&quot;)"), std::string::npos) << js;
  // The bar splits the translation into three lines; the last is a lone CR, written as the escape.
  EXPECT_NE(js.find("'line one\\nline two','back&#92;slash&#39;','\\r'"), std::string::npos) << js;
  EXPECT_NE(js.find("'1234567890123&#39;));alert(1);//'"), std::string::npos) << js;

  // Copied as it is, this id would close its own quotes and put a call between the array elements,
  // which InertJs rejects.
  const std::string users = "<xml><userwords><userword><id>x',alert(1),'</id><status>1</status><word>" +
                            HexEncode("</script>\n'") + "</word><cat>" + HexEncode("\\") +
                            "</cat></userword></userwords></xml>";
  const std::string userJs = m_engine->UserWordsToJs(users);
  EXPECT_TRUE(InertJs::Check(userJs)) << userJs;
  EXPECT_EQ(userJs.find('<'), std::string::npos);

  // The XML form escapes every text: the values read back unchanged.
  const std::string xml = m_engine->SearchResultToXml(Reply(DictionaryLine("5", "<r>&\"'", "a<b>&c", "x</trans>y")));
  CXmlDoc doc;
  // ASSERT is used for the steps that later reads depend on, EXPECT for the values. The children
  // are visited in the order they were written, so the position needs no reset.
  ASSERT_TRUE(doc.SetDoc(xml)) << xml;
  ASSERT_TRUE(doc.FindElem("xml"));
  ASSERT_TRUE(doc.FindChildElem("result"));
  ASSERT_TRUE(doc.IntoElem());
  EXPECT_TRUE(doc.FindChildElem("word"));
  EXPECT_EQ(doc.GetChildData(), "a<b>&c");
  EXPECT_TRUE(doc.FindChildElem("relation"));
  EXPECT_EQ(doc.GetChildData(), "<r>&\"'");
  ASSERT_TRUE(doc.FindChildElem("trans"));
  ASSERT_TRUE(doc.IntoElem());
  EXPECT_TRUE(doc.FindChildElem("line"));
  EXPECT_EQ(doc.GetChildData(), "x</trans>y");
}

TEST_F(ResultWritersTest, GetDicInfo) {
  EXPECT_EQ(m_engine->GetDicInfo("DICNAME"), "Kelmorad 2012 DE");
  // Keys depend on case, and a key without a value gives an empty text, not an error.
  EXPECT_EQ(m_engine->GetDicInfo("dicname"), "");
  EXPECT_EQ(m_engine->GetDicInfo("DICGUID"), "");
}

}  // namespace
