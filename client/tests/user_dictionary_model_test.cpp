// The user dictionary dialog's logic: sequences of what the user does,
// compared byte for byte with the change text the dialog collects, and the
// loading of the user words with its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/UserDicTexts.h"
#include "client/UserDictionaryModel.h"
#include "client/tests/userdic_support.h"
#include "foundation/HexCodec.h"

namespace {

using userdic_test::ErrorXml;
using userdic_test::FakeAccess;
using userdic_test::RecordingPrompts;
using userdic_test::ReplyEntry;
using userdic_test::UserWordsReply;

constexpr const char* kHausId = "1207311545000001";
constexpr const char* kBaumId = "1207311545000002";

// Haus comes first here and so becomes row 0, while the sorted list shows Baum first; the tests
// below rely on the two orders being different.
const std::vector<ReplyEntry> kLoaded = {{kHausId, "Haus", "n", "house", "n"}, {kBaumId, "Baum", "m", "tree", "n"}};

CUserWordFields F(std::string word, std::string cat, std::string word2, std::string cat2) {
  return {std::move(word), std::move(cat), std::move(word2), std::move(cat2)};
}

// The expected items come from the client's own builders, so the table below checks which items
// are sent and in what order; the row with markup and 8-bit characters spells its item out and
// pins the format itself.
std::string Insert(const CUserWordFields& f) { return MakeInsertItem(f); }
std::string Update(const std::string& id, const CUserWordFields& f) { return MakeUpdateItem(id, f); }
std::string Delete(const std::string& id) { return MakeDeleteItem(id); }

// One thing the user does.
struct Step {
  enum Op { kSelect, kType, kNew, kCopy, kApply, kDelete, kSave, kCancel } op;
  std::string word{};       // kSelect: the listed word to click ("" = click beside the items)
  CUserWordFields fields{};  // kType: what the four edits hold afterwards
};
Step Select(std::string word) { return {Step::kSelect, std::move(word)}; }
Step Type(CUserWordFields fields) { return {Step::kType, "", std::move(fields)}; }
// The constant has the name of the enumerator, which stays reachable as Step::kNew; a bare kNew in
// the tables below is a whole step.
const Step kNew{Step::kNew};
const Step kCopy{Step::kCopy};
const Step kApply{Step::kApply};
const Step kDelete{Step::kDelete};
const Step kSave{Step::kSave};
const Step kCancel{Step::kCancel};

// Holds the access that replies with two words. The model works on this object and not on a copy,
// so a test may change the reply or the connection between two loads and the next load sees it.
class UserDictionaryModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUserDicTexts();
    m_access.m_reply = UserWordsReply(kLoaded);
  }

  // Runs `steps` on a freshly loaded model; the dialog's end (0 while open).
  int Run(CUserDictionaryModel& model, const std::vector<Step>& steps) {
    model.SetPollWait(userdic_test::ImmediateWait());
    model.LoadUserWords();
    int end = 0;
    for (const Step& step : steps) {
      switch (step.op) {
        case Step::kSelect: {
          // Stays -1 for an empty word, which is the click beside the items. Of several items with
          // the same text the last is taken, and an unknown word is reported before -1 is passed
          // on.
          int index = -1;
          const auto& items = model.GetListItems();
          for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].m_text == step.word) index = static_cast<int>(i);
          }
          EXPECT_TRUE(step.word.empty() || index >= 0) << step.word;
          model.SelectListItem(index);
          break;
        }
        case Step::kType:
          model.SetFields(step.fields);
          break;
        case Step::kNew:
          model.OnNew();
          break;
        case Step::kCopy:
          model.OnCopy();
          break;
        case Step::kApply:
          model.OnApply();
          break;
        case Step::kDelete:
          model.OnDelete();
          break;
        case Step::kSave:
          end = model.OnSave();
          break;
        case Step::kCancel:
          end = model.OnCancelButton();
          break;
      }
    }
    return end;
  }

  static std::string Selected(const CUserDictionaryModel& model) {
    // -1 means no selection and has to be caught before the cast, which would turn it into a huge
    // index.
    const int sel = model.GetCurSel();
    return sel < 0 ? std::string() : model.GetListItems()[static_cast<std::size_t>(sel)].m_text;
  }

  FakeAccess m_access;
  RecordingPrompts m_prompts;
};

// Each row runs on a model and prompts of its own; an answer left over at the end means that an
// expected question was not asked. What is sent is the net effect for an entry and not a log of
// the steps: Maus applied first with mouse and then with mice gives one insert with mice, and an
// added entry deleted before the save gives nothing.
TEST_F(UserDictionaryModelTest, SequencesCollectExactlyTheirChangeItems) {
  const CUserWordFields haus = F("Haus", "n", "house", "n");
  const CUserWordFields hausNew = F("Haus", "n", "home", "n");
  const CUserWordFields maus = F("Maus", "f", "mouse", "n");
  const CUserWordFields mice = F("Maus", "f", "mice", "n");
  const CUserWordFields empty{};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // Taken in order, one for each question. In the row that edits Haus and then clicks Baum, the
    // first Yes keeps the edit and the second answers the question of the cancel, which finds the
    // applied change still unsent.
    std::deque<bool> answers;
    // 1 after a save or after a cancel answered Yes, 2 after a cancel that sends nothing.
    int end;
    // The order is not that of the user's steps: with Maus applied first and Baum edited
    // afterwards, the update of Baum still stands before the insert.
    std::string changes;
    std::vector<std::string> shown;  // questions and messages, in order
  };
  const Case cases[] = {
      {"apply of a selected entry without change still updates it",
       {Select("Haus"), kApply, kSave}, {}, 1, Update(kHausId, haus), {}},
      {"apply of an edit updates the row; save applies the selection once more",
       {Select("Haus"), Type(hausNew), kApply, kSave}, {}, 1, Update(kHausId, hausNew), {}},
      {"an entry added in this run stays one insert with its last texts",
       {kNew, Type(maus), kApply, Type(mice), kApply, kNew, kSave}, {}, 1, Insert(mice), {}},
      {"deleting an entry added in this run sends nothing for it",
       {kNew, Type(maus), kApply, kDelete, kSave}, {true}, 1, "", {"ask: Datensatz l\xF6schen"}},
      {"deleting an edited loaded entry sends only the delete",
       {Select("Haus"), Type(hausNew), kApply, kDelete, kSave}, {true}, 1, Delete(kHausId),
       {"ask: Datensatz l\xF6schen"}},
      {"delete answered No changes nothing",
       {Select("Baum"), kDelete, kNew, kSave}, {false}, 1, "", {"ask: Datensatz l\xF6schen"}},
      {"save with empty fields and nothing selected adds nothing and says nothing",
       {kSave}, {}, 1, "", {}},
      {"New after editing a selected entry, Yes: a new entry, the selected one unchanged",
       {Select("Haus"), Type(hausNew), kNew, kSave}, {true}, 1, Insert(hausNew),
       {"ask: Ungesicherte \xC4nderungen"}},
      {"New after editing, No: the edit is dropped",
       {Select("Haus"), Type(hausNew), kNew, kSave}, {false}, 1, "", {"ask: Ungesicherte \xC4nderungen"}},
      {"selecting another entry after editing, Yes: the edit goes to the previous entry",
       {Select("Haus"), Type(hausNew), Select("Baum"), kCancel}, {true, true}, 1, Update(kHausId, hausNew),
       {"ask: Ungesicherte \xC4nderungen", "ask: Ungesicherte \xC4nderungen"}},
      {"cancel after an unapplied edit, Yes: the edit is sent with every other item",
       {kNew, Type(maus), kApply, Select("Baum"), Type(F("Baum", "m", "shrub", "n")), kCancel}, {true}, 1,
       Update(kBaumId, F("Baum", "m", "shrub", "n")) + Insert(maus), {"ask: Ungesicherte \xC4nderungen"}},
      {"cancel after an unapplied edit, No: nothing is sent",
       {kNew, Type(maus), kApply, Select("Baum"), Type(F("Baum", "m", "shrub", "n")), kCancel}, {false}, 2, "",
       {"ask: Ungesicherte \xC4nderungen"}},
      {"cancel with nothing changed asks nothing",
       {Select("Haus"), Select("Baum"), kCancel}, {}, 2, "", {}},
      {"copy keeps the texts and the next apply inserts them as a new entry",
       {Select("Haus"), kCopy, Type(F("Haus", "n", "building", "n")), kApply, kSave}, {}, 1,
       Insert(F("Haus", "n", "building", "n")), {}},
      {"copy then save inserts a duplicate of the copied entry",
       {Select("Haus"), kCopy, kSave}, {}, 1, Insert(haus), {}},
      {"apply without word2 reports the missing data and changes nothing",
       {kNew, Type(F("Maus", "f", "", "")), kApply, kSave}, {}, 1, "",
       {"info: Bitte geben Sie das Wort und die \xDC" "bersetzung ein! | Fehlende Daten"}},
      {"save drops an edit without word2 silently",
       {Select("Haus"), Type(F("Haus", "n", "", "n")), kSave}, {}, 1, "", {}},
      {"delete without a selection asks to select first",
       {kDelete, kSave}, {}, 1, "",
       {"info: Bitte zuerst einen Datensatz selektieren! | Kein Datensatz selektiert"}},
      {"texts with markup, semicolons and 8-bit characters travel hex-coded",
       {kNew, Type(F("<&>;", "\xE4", "x\"y", "")), kApply, kSave}, {}, 1,
       "<userword type=\"insert\"><word>3C263E3B</word><cat>E4</cat><word2>782279</word2><cat2></cat2>"
       "</userword>",
       {}},
      {"empty edit after New with a selection: new entry is none, nothing asked",
       {Select("Haus"), kNew, Type(empty), kSave}, {}, 1, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrompts prompts;
    prompts.m_answers = c.answers;
    CUserDictionaryModel model(m_access, prompts);
    const int end = Run(model, c.steps);
    EXPECT_EQ(end, c.end);
    // The change text counts when the dialog ended with 1; for a cancelled dialog an empty text is
    // compared instead, whatever the model holds.
    EXPECT_EQ(end == 1 ? model.GetCollectedChanges() : std::string(), c.changes);
    EXPECT_EQ(prompts.m_shown, c.shown);
    EXPECT_TRUE(prompts.m_answers.empty());
    EXPECT_EQ(prompts.m_waitCursor, 0);
  }
}

TEST_F(UserDictionaryModelTest, TheListStaysSortedAndFollowsTheAppliedEntry) {
  RecordingPrompts prompts;
  // The one question of this test comes from the click on Apfel near the end; the steps before it
  // ask nothing.
  prompts.m_answers = {true};
  CUserDictionaryModel model(m_access, prompts);
  Run(model, {});
  using Item = CUserDictionaryModel::ListItem;
  // The number in an item is the row it shows, in the order of loading, and not its place in the
  // list. SelectListItem below takes the place, so 1 is Haus, whose row is 0.
  EXPECT_EQ(model.GetListItems(), (std::vector<Item>{{"Baum", 1}, {"Haus", 0}}));
  EXPECT_FALSE(model.IsCopyDeleteEnabled());

  model.SelectListItem(1);  // Haus
  EXPECT_TRUE(model.IsCopyDeleteEnabled());
  EXPECT_EQ(model.GetFields(), F("Haus", "n", "house", "n"));
  // Renamed and moved to the end, still selected.
  model.SetFields(F("zelt", "n", "tent", "n"));
  model.OnApply();
  // The rename moves the item but keeps its row 0, so the change still belongs to the id loaded
  // with Haus.
  EXPECT_EQ(model.GetListItems(), (std::vector<Item>{{"Baum", 1}, {"zelt", 0}}));
  EXPECT_EQ(Selected(model), "zelt");
  // A new entry sorts without regard to case and is selected.
  model.OnNew();
  EXPECT_FALSE(model.IsCopyDeleteEnabled());
  model.SetFields(F("Apfel", "m", "apple", "n"));
  model.OnApply();
  EXPECT_EQ(model.GetListItems(), (std::vector<Item>{{"Apfel", 2}, {"Baum", 1}, {"zelt", 0}}));
  EXPECT_EQ(Selected(model), "Apfel");
  // Editing "zelt" and then clicking "Apfel", Yes: the edit goes to "zelt",
  // which keeps the selection.
  model.SelectListItem(2);
  model.SetFields(F("Zelt", "n", "tent", "n"));
  model.SelectListItem(0);
  EXPECT_EQ(Selected(model), "Zelt");
  EXPECT_EQ(model.GetFields(), F("Zelt", "n", "tent", "n"));
  // Three rows and not four: the Yes changed row 0 and added no entry.
  EXPECT_EQ(model.GetRows().size(), 3u);
}

// The list is in the dictionary's order (its sort keys): umlauts stand with
// their vowels, not after "Z"; words of one key keep a fixed order.
TEST_F(UserDictionaryModelTest, TheListIsInTheDictionarysOrder) {
  // The literals are split after \xDF because a hex escape takes in every hex digit that follows,
  // and the e is one.
  const std::vector<std::string> words = {"Zebra", "\xC4rger", "Arm", "\xD6l", "Ofen", "apfel", "Stra\xDF" "e",
                                          "Strasse", "strasse"};
  std::vector<ReplyEntry> entries;
  for (std::size_t i = 0; i < words.size(); ++i) {
    entries.push_back({"12073115450000" + std::to_string(10 + i), words[i], "", "w" + std::to_string(i), ""});
  }
  m_access.m_reply = UserWordsReply(entries);
  // Of the three spellings of one word, the one with the sharp s is loaded first and listed last,
  // so words that tie do not simply keep the order of loading.
  const std::vector<std::string> expected = {"apfel", "\xC4rger", "Arm", "Ofen", "\xD6l", "Strasse", "strasse",
                                             "Stra\xDF" "e", "Zebra"};
  for (const char* language : {"DE", "EN"}) {
    RecordingPrompts prompts;
    CUserDictionaryModel model(m_access, prompts, language);
    Run(model, {});
    std::vector<std::string> listed;
    for (const auto& item : model.GetListItems()) listed.push_back(item.m_text);
    EXPECT_EQ(listed, expected) << language;
    // An applied entry takes its place in the same order.
    model.OnNew();
    model.SetFields(F("\xFC" "ben", "", "practise", ""));
    model.OnApply();
    EXPECT_EQ(model.GetListItems()[static_cast<std::size_t>(model.GetCurSel())].m_text, "\xFC" "ben") << language;
    // Nine words were listed before; the new one takes place 8 and pushes Zebra to 9.
    EXPECT_EQ(model.GetCurSel(), 8) << language;  // between "Straße" and "Zebra"
  }
}

TEST_F(UserDictionaryModelTest, HostileIdsAreEscapedInTheItemsTheyEnter) {
  // The id arrives escaped and is read back with plain angle brackets. The words travel hex-coded
  // and cannot break an item, but the id goes in as text and has to be escaped again when the item
  // is made.
  m_access.m_reply = "<xml><userwords><userword><id>1&lt;/id&gt;&lt;word&gt;</id><word>" + HexEncode("Haus") +
                     "</word><cat></cat><word2>" + HexEncode("house") + "</word2><cat2></cat2></userword>"
                     "</userwords></xml>";
  RecordingPrompts prompts;
  prompts.m_answers = {true};
  CUserDictionaryModel model(m_access, prompts);
  Run(model, {Select("Haus"), kApply, kDelete, kSave});
  EXPECT_EQ(model.GetCollectedChanges(), "<userword type=\"delete\"><id>1&lt;/id&gt;&lt;word&gt;</id></userword>");
  // The deleted entry is still in the rows, with the id that its delete item needs.
  EXPECT_EQ(model.GetRows()[0].m_id, "1</id><word>");
}

TEST_F(UserDictionaryModelTest, RepliesListOnlyEntriesWithIdAndBothWords) {
  // The second, third and fourth entries each lack one thing: the id, the word, the word2. An
  // empty category does not drop an entry, as the first shows.
  const std::vector<CUserWordRow> rows = ParseUserWordsReply(UserWordsReply({
      {"1", "Haus", "", "house", ""},
      {"", "Baum", "m", "tree", "n"},
      {"3", "", "m", "tree", "n"},
      {"4", "Baum", "m", "", "n"},
      {"5", "\xC4pfel", "m", "apples", "n"},
  }));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].m_id, "1");
  EXPECT_EQ(rows[0].m_cat, "");
  EXPECT_EQ(rows[1].m_word, "\xC4pfel");
  // An empty reply, one that breaks off and one that holds an error each give an empty list, so
  // the result alone does not tell them from a dictionary without words.
  EXPECT_TRUE(ParseUserWordsReply("").empty());
  EXPECT_TRUE(ParseUserWordsReply("<xml><userwords>").empty());
  EXPECT_TRUE(ParseUserWordsReply("<xml><error>x</error></xml>").empty());
}

TEST(UserDicErrorsTest, ErrorTextsAreCutIntoMessagesInTheUsersLanguage) {
  struct Case {
    std::string text;
    const char* language;
    std::vector<std::string> messages;
  };
  // German takes the part before the bar, EN and FR the part after it. A text without XML is one
  // message; with XML each closed element gives one, so the tail behind the last is dropped and an
  // element without its end gives none.
  const Case cases[] = {
      {"Die Verbindung zum Server wurde unterbrochen!", "DE", {"Die Verbindung zum Server wurde unterbrochen!"}},
      {"Fehler|Error", "EN", {"Error"}},
      {"Fehler|Error", "FR", {"Error"}},
      {ErrorXml("Kein Server|No server", 2), "DE", {"Kein Server"}},
      {ErrorXml("Kein Server|No server", 2), "EN", {"No server"}},
      {"<xml>a</xml><xml>b</xml>tail", "DE", {"<xml>a</xml>", "<xml>b</xml>"}},
      {ErrorXml("A|B", 1) + ErrorXml("C|D", 2), "EN", {"B", "D"}},
      {"<xml><error>no end", "DE", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitErrorMessages(c.text, c.language), c.messages) << c.text;
}

TEST_F(UserDictionaryModelTest, LoadingFailuresShowTheirErrorsAndKeepTheLastReply) {
  RecordingPrompts prompts;
  CUserDictionaryModel model(m_access, prompts, "EN");
  model.SetPollWait(userdic_test::ImmediateWait());
  // Not connected at the first load: the message, an empty list.
  m_access.m_connected = false;
  model.LoadUserWords();
  EXPECT_TRUE(model.GetListItems().empty());
  EXPECT_EQ(prompts.m_shown, (std::vector<std::string>{"error: Connection to server lost! (Anna Admin)"}));
  // Without a connection the words are not even requested.
  EXPECT_TRUE(m_access.m_languages.empty());

  // A good load, in the interface language.
  m_access.m_connected = true;
  model.LoadUserWords();
  EXPECT_EQ(m_access.m_languages, (std::vector<std::string>{"EN"}));
  EXPECT_EQ(model.GetListItems().size(), 2u);

  // Edits pending, then each failure: shown, and the list is the last good one
  // without the pending edits.
  struct Failure {
    const char* name;
    // With connected false the load fails before the request; with finishes false the request goes
    // out but its reply does not end in time.
    bool connected, finishes;
    std::string requestError;
    std::deque<std::string> queued;
    std::vector<std::string> shown;
  };
  const Failure failures[] = {
      {"no connection", false, true, "", {}, {"error: Connection to server lost! (Anna Admin)"}},
      {"request refused", true, true, ErrorXml("Keine Sitzung|No session", 771), {},
       {"error: No session (Anna Admin)"}},
      {"no reply in time", true, false, "", {}, {"error: Connection to server lost! (Anna Admin)"}},
      {"queued errors: the oldest is shown and removed", true, true, "",
       {ErrorXml("Eins|One", 1), ErrorXml("Zwei|Two", 2)}, {"error: One (Anna Admin)"}},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    // Nothing is selected, so the apply adds Neu as a new entry with an insert pending, which the
    // failed load has to throw away.
    model.SetFields(F("Neu", "", "new", ""));
    model.OnApply();
    // A good reply lies ready behind the failure. A model that took it would list Anders alone
    // instead of the two words checked below.
    m_access.m_reply = UserWordsReply({{"9", "Anders", "", "different", ""}});
    m_access.m_connected = f.connected;
    m_access.m_finishes = f.finishes;
    m_access.m_requestError = f.requestError;
    m_access.m_errors = f.queued;
    prompts.m_shown.clear();
    model.LoadUserWords();
    EXPECT_EQ(prompts.m_shown, f.shown);
    ASSERT_EQ(model.GetListItems().size(), 2u);
    EXPECT_EQ(model.GetListItems()[1].m_text, "Haus");
    EXPECT_EQ(model.GetCurSel(), -1);
    EXPECT_EQ(model.GetFields(), CUserWordFields{});
    // Collects anew, so an insert of Neu that had survived the load would show up in the text
    // below.
    model.CollectChanges();
    EXPECT_EQ(model.GetCollectedChanges(), "");
    // One error is taken from the queue: two leave one. The empty queue is handled apart, as
    // size() - 1 would wrap there.
    EXPECT_EQ(m_access.m_errors.size(), f.queued.empty() ? 0u : f.queued.size() - 1);
    m_access.m_reply = UserWordsReply(kLoaded);
  }
  EXPECT_EQ(prompts.m_waitCursor, 0);
}

TEST_F(UserDictionaryModelTest, AnImportFromTheAddonsReadsTheWordsAgain) {
  RecordingPrompts prompts;
  CUserDictionaryModel model(m_access, prompts);
  Run(model, {kNew, Type(F("Maus", "f", "mouse", "n")), kApply});
  // False means that nothing was imported: the words are not read again, and Maus, applied but not
  // sent, stays as the third item.
  model.AfterAddons(false);
  EXPECT_EQ(model.GetListItems().size(), 3u);
  m_access.m_reply = UserWordsReply({{"7", "Import", "", "import", ""}});
  // Reading again replaces the list and drops the pending insert of Maus along with it.
  model.AfterAddons(true);
  EXPECT_EQ(model.GetListItems(), (std::vector<CUserDictionaryModel::ListItem>{{"Import", 0}}));
  model.CollectChanges();
  EXPECT_EQ(model.GetCollectedChanges(), "");
}

TEST_F(UserDictionaryModelTest, EnglishInterfaceLabelsTheEnglishSideFirst) {
  // The same control changes sides with the language: 1055 is the English word in EN and the
  // German one in DE.
  EXPECT_EQ(CUserDictionaryModel::LabelText(1055, "EN"), "English word");
  EXPECT_EQ(CUserDictionaryModel::LabelText(1058, "EN"), "German word");
  EXPECT_EQ(CUserDictionaryModel::LabelText(0, "FR"), "User dictionary");
  EXPECT_EQ(CUserDictionaryModel::LabelText(1055, "DE"), "Deutsches Wort");
  EXPECT_EQ(CUserDictionaryModel::LabelText(0, "DE"), "Benutzerw\xF6rterbuch");
  EXPECT_EQ(CUserDictionaryModel::LabelText(1050, "EN"), "Details");
}

TEST(UserTextTest, CharactersWindows1252CannotHoldBecomeQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* text;
    bool replaced;
  };
  // One question mark stands for one character, not for one byte: two characters of three bytes
  // each give two. The euro sign has a place in Windows-1252, 0x80, and is kept; a question mark
  // already in the text does not count as replaced.
  const Case cases[] = {
      {"Haus", "Haus", false},
      {"B\xC3\xA4r", "B\xE4r", false},
      {"\xE2\x82\xAC" "5", "\x80" "5", false},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "?\xF3" "d?", true},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??", true},
      {"wer?", "wer?", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so the function has to write the flag in both
    // cases, true and false.
    bool replaced = !c.replaced;
    EXPECT_EQ(UserTextTo1252(c.utf8, &replaced), c.text) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
}

}  // namespace
