// The user-word road end to end, without widgets, on the path the program
// takes: import files of every format read, confirmed and handed on by the
// add-ons to the main window's model, which sends them through the real
// accessor to a real DictHost on loopback; the user dictionary dialog's
// model listing, adding, changing and deleting words, its changes sent by the
// main window's model; and everything read back after the server restarted.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/ImportModel.h"
#include "client/UserDicAddonsModel.h"
#include "client/UserDicTexts.h"
#include "client/UserDictionaryModel.h"
#include "client/UserWordsImport.h"
#include "engine/UserDicFormat.h"
#include "engine/import/tests/import_fixtures_support.h"
#include "client/tests/client_support.h"
#include "client/tests/session_support.h"
#include "client/tests/userdic_support.h"

namespace {

namespace fs = std::filesystem;
using client_test::StopAfterFirst;
using import_fixtures::StarRecord;
using import_fixtures::StoreEntry;
using userdic_test::RecordingPrompts;

constexpr const char* kSuccess = "Importieren beendet|Das Importieren wurde fehlerfrei durchgef\xFChrt!|DE";

// A set of "word|cat|word2|cat2" texts of the rows the server lists in German.
std::set<std::string> ListedWords(IUserWordsAccess& access, const std::string& language = "DE") {
  RecordingPrompts prompts;
  CUserDictionaryModel model(access, prompts, language);
  model.LoadUserWords();
  EXPECT_EQ(prompts.m_shown, std::vector<std::string>{});
  std::set<std::string> words;
  for (const CUserWordRow& row : model.GetRows()) {
    words.insert(row.m_word + "|" + row.m_cat + "|" + row.m_word2 + "|" + row.m_cat2);
  }
  return words;
}

// The main window of the network edition, recording what it shows.
struct Client {
  explicit Client(const std::string& name) : network(name, view) {}
  client_test::RecordingView view;
  client_test::NetworkClient network;
};

class UserDicEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterUserDicTexts(); }

  // Reads, confirms and hands on `file` as the import dialog and the add-ons
  // do, to the main window's model (or to `sink`, which passes it on).
  bool Import(Client& client, ImportKind kind, const fs::path& file, RecordingPrompts& prompts,
              IUserWordsImportSink* sink = nullptr) {
    CImportModel dialog(kind, "DE", prompts);
    if (!dialog.BuildImportItems(file, [](const CImportEntryList& entries) { return !entries.empty(); })) {
      return false;
    }
    userdic_test::NoAddonsPlatform platform;
    CUserDicAddonsModel addons("DE", prompts, platform, sink != nullptr ? *sink : client.network.Model());
    const bool sent = addons.OnImportItems(kind, dialog.GetItemsText());
    EXPECT_TRUE(addons.ImportSent());
    return sent;
  }
};

TEST_F(UserDicEndToEndTest, ImportsOfEveryFormatEndInTheServersUserDictionary) {
  Client client("cli-imports");
  std::string error;
  ASSERT_TRUE(client.network.Start(error)) << error;
  const fs::path files = client.network.env.Path() / "imports";

  const fs::path csv = files / "words.csv";
  import_fixtures::WriteFile(csv, "Kupplung;Eisenbahn;coupling;railroad\r\n\"B\xE4r\";m;bear;n\r\n<b>&c;x>y;tag;\r\n");
  const fs::path current = files / "current" / "userdeen.txt";
  import_fixtures::WriteFile(current, import_fixtures::StoreHeader() +
                                          import_fixtures::StoreEntryBytes({import_fixtures::ServerId(1), "Zwerg",
                                                                            "m", "dwarf", "n"}) +
                                          import_fixtures::StoreEntryBytes({import_fixtures::ServerId(2), "Riese",
                                                                            "m", "giant", "n"}));
  const fs::path earlier = files / "earlier" / "userdeen.txt";
  import_fixtures::WriteFile(earlier, import_fixtures::StoreRecord({import_fixtures::ServerId(3), "Elfe", "f", "elf", "n"}));
  const fs::path old = files / "user.dic";
  import_fixtures::WriteFile(old, StarRecord(7, "GER", "Kobold", "Sage") + StarRecord(7, "ENG", "goblin", "Sage"));

  const struct {
    ImportKind kind;
    fs::path file;
  } imports[] = {{ImportKind::kCsv, csv}, {ImportKind::k2003, current}, {ImportKind::k2003, earlier},
                 {ImportKind::k2000, old}};
  for (const auto& import : imports) {
    SCOPED_TRACE(import.file.string());
    RecordingPrompts prompts;
    client.view.infos.clear();
    EXPECT_TRUE(Import(client, import.kind, import.file, prompts));
    EXPECT_EQ(prompts.m_shown, std::vector<std::string>{});
    EXPECT_EQ(client.view.infos, std::vector<std::string>{kSuccess});
  }
  const std::set<std::string> expected = {
      "Kupplung|Eisenbahn|coupling|railroad", "B\xE4r|m|bear|n", "<b>&c|x>y|tag|", "Zwerg|m|dwarf|n",
      "Riese|m|giant|n", "Elfe|f|elf|n", "Kobold|Sage|goblin|Sage"};
  EXPECT_EQ(ListedWords(client.network.Accessor()), expected);

  ASSERT_TRUE(client.network.RestartServer(error)) << error;
  EXPECT_EQ(ListedWords(client.network.Accessor()), expected);
  // The English engine lists the same pairs with its own side first.
  EXPECT_EQ(ListedWords(client.network.Accessor(), "EN").count("bear|n|B\xE4r|m"), 1u);
}

// 2500 lines "WortN;;wordN;" of a CSV file, line `longAt` with a translation
// longer than the server keeps (none when negative).
fs::path ManyWords(const fs::path& folder, int longAt = -1) {
  std::string lines;
  for (int i = 0; i < 2500; ++i) {
    const std::string word2 =
        i == longAt ? std::string(userdic_format::kMaxTextBytes + 1, 'w') : "word" + std::to_string(i);
    lines += "Wort" + std::to_string(i) + ";;" + word2 + ";\n";
  }
  const fs::path csv = folder / "many.csv";
  import_fixtures::WriteFile(csv, lines);
  return csv;
}

TEST_F(UserDicEndToEndTest, AServerFailingMidImportGivesTheFailureAndTheCounts) {
  Client client("cli-failing");
  std::string error;
  ASSERT_TRUE(client.network.Start(error)) << error;
  const fs::path csv = ManyWords(client.network.env.Path());

  RecordingPrompts prompts;
  StopAfterFirst sink(client.network.Model(), *client.network.host);
  EXPECT_FALSE(Import(client, ImportKind::kCsv, csv, prompts, &sink));
  EXPECT_EQ(sink.m_texts, 2);  // the second batch failed; the third was never handed on
  EXPECT_EQ(client.view.errors.size(), 1u);
  EXPECT_EQ(client.view.infos,
            std::vector<std::string>{"Importieren beendet|1001 von 2500 W\xF6rtern wurden gespeichert, 1499 nicht.|DE"});

  // The first batch arrived whole, nothing after it.
  ASSERT_TRUE(client.network.host->Start() && client.network.host->WaitListening());
  client.network.Model().PollConnection();
  ASSERT_EQ(client.network.Model().GetState(), STATE_READY);
  const std::set<std::string> listed = ListedWords(client.network.Accessor());
  EXPECT_EQ(listed.size(), 1001u);
  EXPECT_EQ(listed.count("Wort1000||word1000|"), 1u);
  EXPECT_EQ(listed.count("Wort1001||word1001|"), 0u);
}

// A word the server refuses in the second batch: it stores that batch's
// other words, the third batch is never sent, and the user learns how many
// words were stored and how many were not.
TEST_F(UserDicEndToEndTest, AWordTheServerRefusesStopsTheImportAndTheCountsSayWhatWasStored) {
  Client client("cli-refused");
  std::string error;
  ASSERT_TRUE(client.network.Start(error)) << error;
  const fs::path csv = ManyWords(client.network.env.Path(), 1500);

  RecordingPrompts prompts;
  EXPECT_FALSE(Import(client, ImportKind::kCsv, csv, prompts));
  ASSERT_EQ(client.view.errors.size(), 1u);
  EXPECT_EQ(client.view.errors[0].message, "Konnte \xC4nderungen nicht durchf\xFChren");
  EXPECT_EQ(client.view.infos,
            std::vector<std::string>{"Importieren beendet|2001 von 2500 W\xF6rtern wurden gespeichert, 499 nicht.|DE"});

  client.network.Model().PollConnection();
  ASSERT_EQ(client.network.Model().GetState(), STATE_READY);
  const std::set<std::string> listed = ListedWords(client.network.Accessor());
  EXPECT_EQ(listed.size(), 2001u);
  EXPECT_EQ(listed.count("Wort1499||word1499|"), 1u);
  EXPECT_EQ(listed.count("Wort1501||word1501|"), 1u);
  EXPECT_EQ(listed.count("Wort2002||word2002|"), 0u);
}

TEST_F(UserDicEndToEndTest, WordsEditedInTheDialogAreKeptAcrossAServerRestart) {
  Client client("cli-edit");
  std::string error;
  ASSERT_TRUE(client.network.Start(error)) << error;
  RecordingPrompts prompts;
  auto session = [&](const std::function<void(CUserDictionaryModel&)>& edit) {
    CUserDictionaryModel model(client.network.Accessor(), prompts, "DE");
    model.LoadUserWords();
    edit(model);
    ASSERT_EQ(model.OnSave(), CUserDictionaryModel::kEndOk);
    // The main window sends the dialog's changes.
    EXPECT_TRUE(client.network.Model().SendUserDictionaryChanges(model.GetCollectedChanges()));
  };
  auto select = [](CUserDictionaryModel& model, const std::string& word) {
    const auto& items = model.GetListItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].m_text == word) return model.SelectListItem(static_cast<int>(i));
    }
    ADD_FAILURE() << word << " is not listed";
  };

  session([](CUserDictionaryModel& model) {
    EXPECT_TRUE(model.GetListItems().empty());
    for (const CUserWordFields& fields : {CUserWordFields{"Tisch", "m", "table", "n"},
                                          CUserWordFields{"Stuhl", "m", "chair", "n"},
                                          CUserWordFields{"Lampe", "f", "lamp", "n"}}) {
      model.OnNew();
      model.SetFields(fields);
      model.OnApply();
    }
  });
  EXPECT_EQ(ListedWords(client.network.Accessor()),
            (std::set<std::string>{"Tisch|m|table|n", "Stuhl|m|chair|n", "Lampe|f|lamp|n"}));

  prompts.m_answers = {true};  // the delete question
  session([&](CUserDictionaryModel& model) {
    select(model, "Tisch");
    model.SetFields({"Tisch", "m", "desk", "n"});
    model.OnApply();
    select(model, "Stuhl");
    model.OnDelete();
  });
  ASSERT_TRUE(client.network.RestartServer(error)) << error;
  EXPECT_EQ(ListedWords(client.network.Accessor()), (std::set<std::string>{"Tisch|m|desk|n", "Lampe|f|lamp|n"}));
  EXPECT_EQ(prompts.m_shown, (std::vector<std::string>{"ask: Datensatz l\xF6schen"}));
}

}  // namespace
