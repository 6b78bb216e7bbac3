/*
 * Checks the XML reader CXmlDoc and the escaping functions around it, mostly with tables of small
 * documents and the readings expected from them. SetDoc reads the whole document first and either
 * accepts it or fails with a message; a main position and a child position then move over the
 * elements, and reads take their text from there. FindChildElem only searches forward, so what a
 * call finds depends on the moves before it. The first tests walk these moves and read commands,
 * replies and configurations; later ones cover broken input, limits on size, depth and element
 * count, and escaping.
 */
#include "foundation/XmlDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/HexCodec.h"

namespace {

// Runs a navigation script over `doc` and returns what each step gave, joined
// by "|": find and move steps give 1 or 0, reads give their text.
//   E:name FindElem   C:name FindChildElem   I IntoElem   O OutOfElem
//   R ResetChildPos   P ResetPos   D GetChildData   A:name GetChildAttrib
//   T tag name of the current child   M tag name of the current element
std::string RunScript(CXmlDoc& doc, const std::vector<std::string>& script) {
  std::string trace;
  for (const std::string& step : script) {
    // The argument starts behind the letter and the colon, so E:xml gives xml, and C: gives the
    // empty name, which matches any element.
    const std::string arg = step.size() > 2 ? step.substr(2) : std::string();
    std::string out;
    switch (step[0]) {
      case 'E': out = doc.FindElem(arg) ? "1" : "0"; break;
      case 'C': out = doc.FindChildElem(arg) ? "1" : "0"; break;
      case 'I': out = doc.IntoElem() ? "1" : "0"; break;
      case 'O': out = doc.OutOfElem() ? "1" : "0"; break;
      case 'R': doc.ResetChildPos(); out = "-"; break;
      case 'P': doc.ResetPos(); out = "-"; break;
      case 'D': out = doc.GetChildData(); break;
      case 'A': out = doc.GetChildAttrib(arg); break;
      case 'T': out = doc.GetTagNameAt(doc.GetChildPos()); break;
      case 'M': out = doc.GetTagNameAt(doc.GetMainPos()); break;
      default: ADD_FAILURE() << "bad step " << step;
    }
    // A bar is put in only once the trace has text, so a script has to begin with a step that
    // gives some; later empty reads show as two bars in a row.
    if (!trace.empty()) trace += '|';
    trace += out;
  }
  return trace;
}

TEST(XmlDoc, NavigationScripts) {
  struct Case {
    const char* name;
    const char* doc;
    std::vector<std::string> script;
    const char* expected;
  };
  // In the first case b is found and reads x; looking for a then gives 0 because it lies before b.
  // After the reset, shown as a dash, a is found, its data is empty and its tag name is a, which
  // makes 1|1|x|0|-|1||a.
  const Case cases[] = {
      {"children are found after the current child only",
       "<xml><a/><b>x</b></xml>",
       {"E:xml", "C:b", "D", "C:a", "R", "C:a", "D", "T"},
       "1|1|x|0|-|1||a"},
      {"a name matches whole, whatever follows it",
       "<xml><ab>1</ab><a\tk=\"v\">2</a><a/><b >3</b>< c>4</c></xml>",
       {"E:xml", "C:a", "D", "C:a", "T", "C:b", "D", "C:c", "D", "E:xm"},
       "1|1|2|1|a|1|3|1|4|0"},
      {"a failed child lookup leaves the child position",
       "<xml><a>1</a><b>2</b></xml>",
       {"E:xml", "C:a", "C:zz", "D", "C:b", "D"},
       "1|1|0|1|1|2"},
      {"empty name takes any element",
       "<xml><a>1</a><b>2</b></xml>",
       {"E:", "M", "C:", "T", "C:", "T", "C:", "T"},
       "1|xml|1|a|1|b|0|b"},
      {"FindChildElem without a current element takes the root",
       "<xml><a>1</a></xml>",
       {"C:a", "M", "D"},
       "1|xml|1"},
      {"into and out of nested levels; out continues after the element left",
       "<xml><x><y>1</y></x><x><y>2</y><z>3</z></x></xml>",
       {"E:xml", "C:x", "I", "M", "C:y", "D", "O", "M", "T", "C:x", "I", "C:z", "D", "O", "O"},
       "1|1|1|x|1|1|1|xml|x|1|1|1|3|1|0"},
      {"IntoElem takes the first child when none is current",
       "<xml><a><b>v</b></a></xml>",
       {"E:xml", "I", "M", "C:b", "D", "I", "M", "I"},
       "1|1|a|1|v|1|b|0"},
      {"FindElem walks the siblings of the current level",
       "<xml><a>1</a><b>2</b><a>3</a></xml>",
       {"E:xml", "I", "M", "E:a", "M", "P", "E:xml", "E:xml"},
       "1|1|a|1|a|-|1|0"},
      {"a second top-level element is not read",
       "<a/><b/>",
       {"E:b", "E:a", "E:"},
       "0|1|0"},
      {"tag names compare case-sensitively",
       "<xml><Item>1</Item></xml>",
       {"E:XML", "E:xml", "C:item", "C:Item"},
       "0|1|0|1"},
      {"an empty element has no children but its attributes read",
       "<xml><a k=\"v\"/></xml>",
       {"E:xml", "C:a", "A:k", "I", "C:", "D"},
       "1|1|v|1|0|"},
      {"prolog, comments and declarations before the root are skipped",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<!-- a <note> -->"
       "<!DOCTYPE xml><xml><a>1</a></xml>",
       {"E:xml", "C:a", "D"},
       "1|1|1"},
      {"comments between children are skipped",
       "<xml><!-- <b>no</b> --><a>1</a><?pi x?><b>2</b></xml>",
       {"E:xml", "C:", "T", "C:", "T", "C:"},
       "1|1|a|1|b|0"},
      {"an element with children has no data",
       "<xml><a>text<b>1</b>more</a></xml>",
       {"E:xml", "C:a", "D", "I", "C:b", "D"},
       "1|1||1|1|1"},
  };
  // In the nested case, leaving the first x makes xml the main element again with that x as the
  // current child, so the next search finds the second x, where z reads 3. The last O gives 0, as
  // the root cannot be left.
  for (const Case& c : cases) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc(c.doc)) << c.name << ": " << doc.GetError();
    EXPECT_EQ(RunScript(doc, c.script), c.expected) << c.name;
  }
}

TEST(XmlDoc, ReadsACommandInAnyChildOrder) {
  CXmlDoc doc;
  // The literal is split after the byte DF because the e that follows is a hex digit and would be
  // taken into the escape.
  ASSERT_TRUE(doc.SetDoc(
      "<xml><user><accountid>A&amp;B</accountid><userid>u1</userid></user>"
      "<command type=\"search\"><language>DE</language><searchword>Stra\xDF" "e</searchword>"
      "<mode>exact</mode><maxresults>20</maxresults></command></xml>"));
  ASSERT_TRUE(doc.FindElem("xml"));

  doc.ResetChildPos();
  ASSERT_TRUE(doc.FindChildElem("user"));
  ASSERT_TRUE(doc.IntoElem());
  // Read against the document order: GetChildValue searches from the first child each time, so
  // accountid is found although it stands before userid.
  EXPECT_EQ(GetChildValue(doc, "userid", "", false), "u1");
  EXPECT_EQ(GetChildValue(doc, "accountid", "", false), "A&B");
  ASSERT_TRUE(doc.OutOfElem());

  doc.ResetChildPos();
  ASSERT_TRUE(doc.FindChildElem("command"));
  EXPECT_EQ(doc.GetChildAttrib("type"), "search");
  ASSERT_TRUE(doc.IntoElem());
  EXPECT_EQ(GetChildValue(doc, "maxresults", "10", false), "20");
  EXPECT_EQ(GetChildValue(doc, "searchword", "", false), "Stra\xDF" "e");
  EXPECT_EQ(GetChildValue(doc, "language", "", false), "DE");
  EXPECT_EQ(GetChildValue(doc, "dictionary", "Std", false), "Std");
  // Once inside command, its own attributes are reached through the main position, since
  // GetChildAttrib reads the current child.
  EXPECT_EQ(doc.GetAttribAt(doc.GetMainPos(), "type"), "search");
}

TEST(XmlDoc, ReadsEveryResultOfAReply) {
  const std::string reply =
      "<xml>\r\n <search><language>DE</language><noexactmatch><word>Hause</word></noexactmatch></search>\r\n"
      " <result><id>17</id><searchword>Haus</searchword><relation></relation>"
      "<translation>house</translation></result>\r\n"
      " <result><id>18</id><searchword>Haus</searchword><translation>home</translation></result>\r\n"
      " <result><id>0123456789AB</id><status>1</status><searchword>Haus</searchword>"
      "<translation>" + HexEncode("h\xFC" "tte") + "</translation></result>\r\n"
      "</xml>\r\n";
  CXmlDoc doc;
  ASSERT_TRUE(doc.SetDoc(reply));
  ASSERT_TRUE(doc.FindElem("xml"));
  ASSERT_TRUE(doc.FindChildElem("search"));
  ASSERT_TRUE(doc.IntoElem());
  EXPECT_EQ(GetChildValue(doc, "language", "", false), "DE");
  ASSERT_TRUE(doc.OutOfElem());

  std::vector<std::string> rows;
  // Moves through the results one by one: OutOfElem leaves the result just read as the current
  // child, so the next search starts behind it. Without the way out, the search would look among
  // the children of the result.
  while (doc.FindChildElem("result")) {
    ASSERT_TRUE(doc.IntoElem());
    const std::string id = GetChildValue(doc, "id", "", false);
    // Ids of more than ten characters mark the rows whose translation is sent in hex: 0123456789AB
    // has 12, so its text is decoded, while 17 and 18 have theirs read as plain text.
    const bool user = id.size() > 10;
    rows.push_back(id + "=" + GetChildValue(doc, "translation", "", user) + "/" +
                   GetChildValue(doc, "status", "-", false));
    ASSERT_TRUE(doc.OutOfElem());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"17=house/-", "18=home/-", "0123456789AB=h\xFC" "tte/1"}));
}

TEST(XmlDoc, ReadsAServerConfiguration) {
  // As the server sees its configuration file: lines trimmed and joined.
  const char* config =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?><!-- Server settings -->"
      "<xml><server><fullappname>Kelmorad W\xF6rterbuch Server</fullappname>"
      "<appname>DictHost</appname></server>"
      "<connection><type port=\"702\" server=\"localhost\" maxretry=\"3\"/></connection>"
      "<language id=\"GER_ENG\" file=\"deen.dat\"><dictionary>Std</dictionary></language>"
      "<language id=\"ENG_GER\" file=\"ende.dat\">plain</language>"
      "<userdic file=\"userdeen.txt\">DEEN</userdic></xml>";
  CXmlDoc doc;
  ASSERT_TRUE(doc.SetDoc(config));
  ASSERT_TRUE(doc.FindElem("xml"));

  std::vector<std::string> languages;
  // Reads attributes and data without going into the element. The first language holds a child
  // element, so its data is empty and its entry ends in a comma.
  while (doc.FindChildElem("language"))
    languages.push_back(doc.GetChildAttrib("id") + "," + doc.GetChildAttrib("file") + "," +
                        doc.GetChildData());
  EXPECT_EQ(languages, (std::vector<std::string>{"GER_ENG,deen.dat,", "ENG_GER,ende.dat,plain"}));

  // The child position still stands at the last language, behind server, so it has to go back
  // before the next search.
  doc.ResetChildPos();
  ASSERT_TRUE(doc.FindChildElem("server"));
  ASSERT_TRUE(doc.IntoElem());
  EXPECT_EQ(GetChildValue(doc, "fullappname", "", false), "Kelmorad W\xF6rterbuch Server");
  EXPECT_EQ(GetChildValue(doc, "appname", "", false), "DictHost");
  ASSERT_TRUE(doc.OutOfElem());

  doc.ResetChildPos();
  ASSERT_TRUE(doc.FindChildElem("connection"));
  ASSERT_TRUE(doc.IntoElem());
  ASSERT_TRUE(doc.FindChildElem("type"));
  EXPECT_EQ(doc.GetChildAttrib("port"), "702");
  EXPECT_EQ(doc.GetChildAttrib("server"), "localhost");
  EXPECT_EQ(doc.GetChildAttrib("maxretry"), "3");
  EXPECT_EQ(doc.GetChildAttrib("timeout"), "");
}

TEST(XmlDoc, Attributes) {
  struct Case {
    const char* tag;
    const char* name;
    const char* expected;
  };
  // Only double-quoted values count. An entity is decoded if it is one of the five standard names
  // or the number 39; number 65 and unknown names stay as written.
  const Case cases[] = {
      {"<a k=\"v\">", "k", "v"},
      {"<a  k = \"v w\" >", "k", "v w"},
      {"<a x=\"1\" k=\"2\">", "k", "2"},
      {"<a k=\"\">", "k", ""},
      {"<a k='v'>", "k", ""},  // single quotes are not read
      {"<a k=v>", "k", ""},    // nor unquoted values
      {"<a k=\"v\">", "x", ""},
      {"<a x=\"k\">", "k", ""},  // a value is no name
      {"<a k=\"a&amp;b&lt;&gt;&quot;&apos;&#39;\">", "k", "a&b<>\"''"},
      {"<a k=\"&#65;&bogus;&\">", "k", "&#65;&bogus;&"},
      {"<a k=\"x>y\">", "k", "x>y"},  // ">" inside the value does not end the tag
      {"<a k=\"x<y\">", "k", "x<y"},
      {"<a k=\"x\"y\">", "k", "x"},  // unbalanced quotes: the first ">" ends the tag
      {"<a k=\"v\"/>", "k", "v"},
      {"<a\tk=\"1\"\r\n m=\"2\">", "m", "2"},
      {"<a first=\"1\" k=\"2\">", "", "1"},  // an empty name takes the first attribute
  };
  for (const Case& c : cases) {
    std::string text = std::string("<xml>") + c.tag;
    if (text.compare(text.size() - 2, 2, "/>") != 0) text += "data</a>";
    text += "</xml>";
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc(text)) << c.tag << ": " << doc.GetError();
    ASSERT_TRUE(doc.FindChildElem("a")) << c.tag;
    EXPECT_EQ(doc.GetChildAttrib(c.name), c.expected) << c.tag;
  }

  // Shows where the opening tag is taken to end: data must begin right behind it, whether the
  // value holds the sign that closes a tag, an odd quote or the sign that opens one.
  for (const char* text : {"<xml><a k=\"x>y\">data</a></xml>", "<xml><a k=\"x\"y\">data</a></xml>",
                           "<xml><a k=\"<\">data</a></xml>"}) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc(text)) << text;
    ASSERT_TRUE(doc.FindChildElem("a")) << text;
    EXPECT_EQ(doc.GetChildData(), "data") << text;
  }
}

TEST(XmlDoc, ElementData) {
  struct Case {
    const char* element;
    const char* expected;
  };
  // A leading CDATA section, with or without blanks before it, is the whole data: it is not
  // decoded, and text after it is left out. A comment inside text is kept as part of that text.
  const Case cases[] = {
      {"<a>plain</a>", "plain"},
      {"<a> keeps  blanks </a>", " keeps  blanks "},
      {"<a></a>", ""},
      {"<a/>", ""},
      {"<a>&lt;b&gt; &amp; &quot;q&quot; &apos;&#39;</a>", "<b> & \"q\" ''"},
      {"<a>&amp;lt;</a>", "&lt;"},  // decoded once here
      {"<a>&#39;</a>", "'"},
      {"<a>R&D &x</a>", "R&D &x"},
      {"<a><![CDATA[<b>&amp;]]></a>", "<b>&amp;"},
      {"<a>  <![CDATA[x]]>tail</a>", "x"},
      {"<a><![CDATA[]]></a>", ""},
      {"<a>x<!-- c -->y</a>", "x<!-- c -->y"},
  };
  for (const Case& c : cases) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc(std::string("<xml>") + c.element + "</xml>")) << c.element << ": " << doc.GetError();
    ASSERT_TRUE(doc.FindChildElem("a")) << c.element;
    EXPECT_EQ(doc.GetChildData(), c.expected) << c.element;
    EXPECT_FALSE(doc.FindChildElem("b")) << c.element;
  }
}

// Two decodings follow each other: reading the child turns the doubly escaped lt into its singly
// escaped form, and GetChildValue turns that into the sign itself. The last argument says the text
// is hex, which can carry any byte, so 00410042 becomes the four bytes NUL, A, NUL, B.
TEST(XmlDoc, GetChildValueDecodesOnceMore) {
  CXmlDoc doc;
  ASSERT_TRUE(doc.SetDoc("<xml><e>&amp;lt;</e><q>&#39;</q><h>" + HexEncode("a<b>\"c'\x80") +
                         "</h><z>00410042</z></xml>"));
  ASSERT_TRUE(doc.FindElem("xml"));
  EXPECT_EQ(GetChildValue(doc, "e", "", false), "<");
  EXPECT_EQ(GetChildValue(doc, "q", "", false), "'");
  EXPECT_EQ(GetChildValue(doc, "h", "", true), "a<b>\"c'\x80");
  EXPECT_EQ(GetChildValue(doc, "z", "", true), std::string("\0A\0B", 4));
  EXPECT_EQ(GetChildValue(doc, "missing", "dflt", true), "dflt");
  // Each lookup starts again from the first child.
  EXPECT_EQ(GetChildValue(doc, "e", "", false), "<");
}

TEST(XmlDoc, EscapedTextsReadBackUnchanged) {
  std::string allBytes;
  for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::string texts[] = {
      "",
      "plain",
      "O'Neil & \"Sons\" <Ltd>",
      "&amp;lt; &#39; &quot;",
      "&&;;&#;&#39",
      allBytes,
  };
  for (const std::string& text : texts) {
    // First the pair of functions alone, then the same text through the parser as element data and
    // as a quoted attribute value, where a bare quote would end the value early.
    EXPECT_EQ(XmlUnescape(XmlEscape(text)), text);
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDoc("<xml><v k=\"" + XmlEscape(text) + "\">" + XmlEscape(text) + "</v></xml>"));
    ASSERT_TRUE(doc.FindChildElem("v"));
    EXPECT_EQ(doc.GetChildData(), text);
    EXPECT_EQ(doc.GetChildAttrib("k"), text);
  }
  EXPECT_EQ(XmlEscape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
  // Replacing "&#39;", "&quot;", "&gt;", "&lt;", then "&amp;" in turn gives this.
  EXPECT_EQ(XmlUnescape("&amp;amp; &amp;#39; &apos; &gt&lt;"), "&amp; &#39; &apos; &gt<");
}

TEST(XmlDoc, MalformedDocumentsFailWithTheirMessage) {
  struct Case {
    const char* doc;
    const char* error;
  };
  // The message tells why reading stopped: no element found, a tag cut off, or an end tag that
  // does not fit. It names the element that is open, so a closed by b is reported for a. Names
  // compare whole and case-sensitively, so a and ab differ in either direction.
  const Case cases[] = {
      {"no tags at all", "Element tag not found"},
      {"<xml><a>", "Element tag not found"},
      {"<", "Abrupt end within tag"},
      {"<xml><   ", "Abrupt end within tag"},
      {"<\"xml\">", "Tag starts with quote"},
      {"<xml", "End of tag not found"},
      {"<xml a=\"1\"", "End of tag not found"},
      {"<xml a=\"1>", "Element tag not found"},  // unbalanced quote: the first ">" ends the tag
      {"<!-- open", "End of tag not found"},
      {"<?xml", "End of tag not found"},
      {"<xml><a>1</b></xml>", "End tag does not correspond to a"},
      {"<xml></xml", "End tag not completed for element xml"},
      {"<xml><a>1</a", "End tag not completed for element a"},
      {"<xml><a>1</a></XML>", "End tag does not correspond to xml"},
      {"<xml><a>1</ab></xml>", "End tag does not correspond to a"},
      {"<xml><ab>1</a></xml>", "End tag does not correspond to ab"},
      {"<xml><a>1</a", "End tag not completed for element a"},
  };
  for (const Case& c : cases) {
    CXmlDoc doc;
    EXPECT_FALSE(doc.SetDoc(c.doc)) << c.doc;
    EXPECT_EQ(doc.GetError(), c.error) << c.doc;
    // Some of these documents break only after good elements, yet nothing of them may be found: a
    // failed SetDoc leaves nothing to navigate.
    EXPECT_FALSE(doc.FindElem("xml")) << c.doc;
    EXPECT_FALSE(doc.FindChildElem()) << c.doc;
    EXPECT_FALSE(doc.IntoElem()) << c.doc;
    EXPECT_EQ(doc.GetChildData(), "") << c.doc;
    EXPECT_EQ(doc.GetDataAt(1), "") << c.doc;
    EXPECT_EQ(doc.GetTagNameAt(1), "") << c.doc;
  }
}

// End tags with blanks (or a quoted text) between their tokens read as the
// plain form does.
TEST(XmlDoc, EndTagsWithBlanksReadAsThePlainForm) {
  for (const char* text : {"<xml><a>1</a><b>2</b></xml>", "<xml><a>1</a ><b>2</ b></xml >",
                           "<xml><a>1</\ta\n><b>2</b \"x\"></xml>"}) {
    const std::string doc = text;
    CXmlDoc xml;
    ASSERT_TRUE(xml.SetDoc(doc)) << doc << ": " << xml.GetError();
    ASSERT_TRUE(xml.FindElem("xml"));
    ASSERT_TRUE(xml.FindChildElem("a"));
    EXPECT_EQ(xml.GetChildData(), "1");
    ASSERT_TRUE(xml.FindChildElem("b"));
    EXPECT_EQ(xml.GetChildData(), "2");
  }
}

TEST(XmlDoc, EmptyAndEndTagOnlyDocuments) {
  CXmlDoc doc;
  EXPECT_FALSE(doc.FindElem("xml"));
  EXPECT_FALSE(doc.SetDoc(""));
  EXPECT_FALSE(doc.FindElem("xml"));
  EXPECT_FALSE(doc.SetDoc("</xml>"));  // an end tag where the root should be
  // Position 0 stands for no element, and a negative one is refused as well, so both give empty
  // text.
  EXPECT_EQ(doc.GetTagNameAt(0), "");
  EXPECT_EQ(doc.GetAttribAt(0, "k"), "");
  EXPECT_EQ(doc.GetDataAt(-5), "");
}

TEST(XmlDoc, ReusedForAnotherDocumentStartsAfresh) {
  CXmlDoc doc;
  ASSERT_TRUE(doc.SetDoc("<xml><a>1</a></xml>"));
  ASSERT_TRUE(doc.FindElem("xml"));
  ASSERT_TRUE(doc.IntoElem());
  // The failure also forgets the level entered before, so the positions are 0 and there is nothing
  // to leave.
  EXPECT_FALSE(doc.SetDoc("<xml><a>1</b></xml>"));
  EXPECT_EQ(doc.GetMainPos(), 0);
  EXPECT_EQ(doc.GetChildPos(), 0);
  EXPECT_FALSE(doc.OutOfElem());
  ASSERT_TRUE(doc.SetDoc("<xml><b>2</b></xml>"));
  EXPECT_EQ(doc.GetError(), "End tag does not correspond to a");  // kept until the next failure
  ASSERT_TRUE(doc.FindElem("xml"));
  ASSERT_TRUE(doc.FindChildElem("b"));
  EXPECT_EQ(doc.GetChildData(), "2");
}

std::string Nested(int depth) {
  std::string text;
  // Each level adds 7 bytes, 3 for the opening and 4 for the end tag, so 8 per level also leave
  // room for the single x.
  text.reserve(static_cast<std::size_t>(depth) * 8);
  for (int i = 0; i < depth; ++i) text += "<e>";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "</e>";
  return text;
}

TEST(XmlDoc, NestingIsBounded) {
  CXmlDoc doc;
  ASSERT_TRUE(doc.SetDoc(Nested(kXmlMaxDepth)));
  ASSERT_TRUE(doc.FindElem("e"));
  // FindElem has already reached level 1, so one step fewer than the depth leads to the innermost
  // element.
  for (int i = 1; i < kXmlMaxDepth; ++i) ASSERT_TRUE(doc.IntoElem());
  EXPECT_EQ(doc.GetDataAt(doc.GetMainPos()), "x");

  EXPECT_FALSE(doc.SetDoc(Nested(kXmlMaxDepth + 1)));
  EXPECT_EQ(doc.GetError(), "Element e nested too deeply");

  // A hostile peer's document: deep, unclosed, or both.
  EXPECT_FALSE(doc.SetDoc(Nested(100000)));
  std::string open;
  for (int i = 0; i < 100000; ++i) open += "<a b=\"1\">";
  EXPECT_FALSE(doc.SetDoc(open));
  EXPECT_FALSE(doc.FindElem());
}

std::string Repeat(std::string_view part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

TEST(XmlDoc, ADocumentOfMoreElementsThanAllowedFailsAtTheOneTooMany) {
  // The root and three children: four elements, comments and end tags not counted.
  const std::string text = "<xml><!-- a note --><a/><b>x</b><c><![CDATA[<d/>]]></c></xml>";
  struct Case {
    std::size_t maxElements;
    bool parsed;
  };
  // Four elements pass a limit of 4 and fail one of 3. A limit of 0 allows none; it does not mean
  // unlimited.
  for (const Case& c : {Case{4, true}, Case{3, false}, Case{1, false}, Case{0, false}}) {
    CXmlDoc doc;
    EXPECT_EQ(doc.SetDoc(text, c.maxElements), c.parsed) << c.maxElements;
    if (!c.parsed) {
      EXPECT_EQ(doc.GetError().rfind("More elements than allowed", 0), 0u) << doc.GetError();
      EXPECT_FALSE(doc.FindElem());
    }
  }
  // The limit is the document's own: the next one is read without it.
  CXmlDoc doc;
  // 2001 elements with the root, against a limit of 1000; the same text passes on the second call,
  // which gives no limit.
  EXPECT_FALSE(doc.SetDoc("<xml>" + Repeat("<e/>", 2000) + "</xml>", 1000));
  EXPECT_TRUE(doc.SetDoc("<xml>" + Repeat("<e/>", 2000) + "</xml>"));
}

TEST(XmlDoc, LongHostileRunsFailCleanly) {
  // Each of these makes the parser scan far; none may loop back over the text.
  const std::string texts[] = {
      "<xml>" + Repeat("<!--", 100000),
      "<xml>" + Repeat("<?", 100000),
      Repeat("<x", 100000),
      Repeat("<x a=\"", 100000),
      "<a>" + Repeat("</a x", 100000),
      "<xml>" + Repeat("<a>", 100000) + Repeat("</b>", 100000),
  };
  for (const std::string& text : texts) {
    CXmlDoc doc;
    EXPECT_FALSE(doc.SetDoc(text)) << text.substr(0, 20);
    EXPECT_FALSE(doc.GetError().empty()) << text.substr(0, 20);
  }
}

TEST(XmlDoc, LargeDocuments) {
  // A huge attribute value and a huge element text read back whole.
  const std::string big(8 << 20, 'v');
  CXmlDoc doc;
  ASSERT_TRUE(doc.SetDoc("<xml><a k=\"" + big + "\">" + big + "</a></xml>"));
  ASSERT_TRUE(doc.FindChildElem("a"));
  EXPECT_EQ(doc.GetChildAttrib("k"), big);
  EXPECT_EQ(doc.GetChildData(), big);

  // Many siblings: far more than the table's first guess of one per 64 bytes.
  std::string many = "<xml>";
  // 200000 elements of 4 bytes make about 800000 bytes, for which one entry per 64 bytes would be
  // only 12500, so the table has to grow many times over.
  for (int i = 0; i < 200000; ++i) many += "<r/>";
  many += "</xml>";
  ASSERT_TRUE(doc.SetDoc(std::move(many)));
  ASSERT_TRUE(doc.FindElem("xml"));
  int count = 0;
  while (doc.FindChildElem("r")) ++count;
  EXPECT_EQ(count, 200000);

  // Beyond the size limit the document is refused without being read.
  EXPECT_FALSE(doc.SetDoc(std::string(kXmlMaxDocSize + 1, ' ')));
  EXPECT_EQ(doc.GetError(), "Document too large");
  EXPECT_FALSE(doc.FindElem());
}

}  // namespace

// Markup escaping against the plain rule, byte by byte: every byte value at
// every place of texts longer and shorter than a machine word, and texts
// made only of the three characters.
TEST(XmlDoc, MarkupEscapingTakesExactlyTheThreeCharacters) {
  // The reference that the tested functions have to equal. It takes one character at a time and
  // never looks at its own output, so an ampersand it writes is not escaped again. Quotes stay,
  // unlike in XmlEscape.
  auto plain = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '&') out += "&amp;";
      else if (c == '<') out += "&lt;";
      else if (c == '>') out += "&gt;";
      else out += c;
    }
    return out;
  };
  // Lengths just below, at and above a word of 8 bytes, and 17 for two words and a byte over. With
  // each place and value that makes 42 times 256, or 10752, texts.
  for (std::size_t length : {1u, 7u, 8u, 9u, 17u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int value = 0; value < 256; ++value) {
        std::string text(length, 'a');
        text[at] = static_cast<char>(value);
        ASSERT_EQ(MarkupEscaped(text), plain(text)) << "length " << length << " at " << at << " byte " << value;
      }
    }
  }
  for (const std::string text : {"", "&<>", "&&&&&&&&&&&&&&&&&", "<<<<<<<<>>>>>>>>", "ab&cd<ef>gh&ij<kl>mn",
                                 "\xFF\x80\x3E\x3C\x26\x3F\x3D\x24\x7E\x24\x2E"}) {
    EXPECT_EQ(MarkupEscaped(text), plain(text)) << text;
    std::string appended = "x";
    AppendMarkupEscaped(appended, text);
    EXPECT_EQ(appended, "x" + plain(text));
  }
}
