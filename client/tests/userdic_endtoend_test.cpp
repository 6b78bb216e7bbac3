// The user-word road end to end, without widgets: import files of every
// format read, confirmed and handed on by the add-ons, sent through the real
// accessor to a real DictHost on loopback; the user dictionary dialog's model
// listing, adding, changing and deleting words; and everything read back
// after the server restarted.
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
#include "engine/import/tests/import_fixtures_support.h"
#include "client/tests/accessor_words_support.h"
#include "client/tests/userdic_support.h"

namespace {

namespace fs = std::filesystem;
using import_fixtures::StarRecord;
using import_fixtures::StoreEntry;
using userdic_test::ClientSystem;
using userdic_test::RecordingPrompts;

constexpr const char* kSuccess = "info: Das Importieren wurde fehlerfrei durchgef\xFChrt! | Importieren beendet";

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

class UserDicEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterUserDicTexts(); }

  // Reads, confirms and hands on `file` as the import dialog and the add-ons
  // do; the main dialog's part is the sender.
  bool Import(ClientSystem& system, ImportKind kind, const fs::path& file, RecordingPrompts& prompts,
              IUserWordsImportSink* sink = nullptr) {
    CImportModel dialog(kind, "DE", prompts);
    if (!dialog.BuildImportItems(file, [](const CImportEntryList& entries) { return !entries.empty(); })) {
      return false;
    }
    CUserWordsImportSender sender(system.Access(), prompts, "DE");
    userdic_test::NoAddonsPlatform platform;
    CUserDicAddonsModel addons("DE", prompts, platform, sink != nullptr ? *sink : sender);
    const bool sent = addons.OnImportItems(kind, dialog.GetItemsText());
    EXPECT_TRUE(addons.ImportSent());
    return sent;
  }
};

TEST_F(UserDicEndToEndTest, ImportsOfEveryFormatEndInTheServersUserDictionary) {
  ClientSystem system("cli-imports");
  std::string error;
  ASSERT_TRUE(system.Start(error)) << error;
  const fs::path files = system.Folder() / "imports";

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
    EXPECT_TRUE(Import(system, import.kind, import.file, prompts));
    EXPECT_EQ(prompts.m_shown, std::vector<std::string>{kSuccess});
  }
  const std::set<std::string> expected = {
      "Kupplung|Eisenbahn|coupling|railroad", "B\xE4r|m|bear|n", "<b>&c|x>y|tag|", "Zwerg|m|dwarf|n",
      "Riese|m|giant|n", "Elfe|f|elf|n", "Kobold|Sage|goblin|Sage"};
  EXPECT_EQ(ListedWords(system.Access()), expected);

  ASSERT_TRUE(system.RestartServer(error)) << error;
  EXPECT_EQ(ListedWords(system.Access()), expected);
  // The English engine lists the same pairs with its own side first.
  EXPECT_EQ(ListedWords(system.Access(), "EN").count("bear|n|B\xE4r|m"), 1u);
}

// The main dialog, with the server stopped right after the first text was sent.
class StopAfterFirst : public IUserWordsImportSink {
 public:
  StopAfterFirst(IUserWordsImportSink& inner, ClientSystem& system) : m_inner(inner), m_system(system) {}
  bool OnUserWordsImported(const std::string& items, bool more) override {
    const bool sent = m_inner.OnUserWordsImported(items, more);
    if (++m_texts == 1) m_system.StopServer();
    return sent;
  }
  int m_texts = 0;

 private:
  IUserWordsImportSink& m_inner;
  ClientSystem& m_system;
};

TEST_F(UserDicEndToEndTest, AServerFailingMidImportGivesTheFailureAndNoSuccess) {
  ClientSystem system("cli-failing");
  std::string error;
  ASSERT_TRUE(system.Start(error)) << error;
  std::string lines;
  for (int i = 0; i < 2500; ++i) lines += "Wort" + std::to_string(i) + ";;word" + std::to_string(i) + ";\n";
  const fs::path csv = system.Folder() / "many.csv";
  import_fixtures::WriteFile(csv, lines);

  RecordingPrompts prompts;
  CUserWordsImportSender sender(system.Access(), prompts, "DE");
  StopAfterFirst sink(sender, system);
  EXPECT_FALSE(Import(system, ImportKind::kCsv, csv, prompts, &sink));
  EXPECT_EQ(sink.m_texts, 2);  // the second batch failed; the third was never handed on
  ASSERT_EQ(prompts.m_shown.size(), 1u);
  EXPECT_EQ(prompts.m_shown[0].rfind("error: ", 0), 0u) << prompts.m_shown[0];
  EXPECT_EQ(std::count(prompts.m_shown.begin(), prompts.m_shown.end(), kSuccess), 0);

  // The first batch arrived whole, nothing after it.
  ASSERT_TRUE(system.RestartServer(error)) << error;
  const std::set<std::string> listed = ListedWords(system.Access());
  EXPECT_EQ(listed.size(), 1001u);
  EXPECT_EQ(listed.count("Wort1000||word1000|"), 1u);
  EXPECT_EQ(listed.count("Wort1001||word1001|"), 0u);
}

TEST_F(UserDicEndToEndTest, WordsEditedInTheDialogAreKeptAcrossAServerRestart) {
  ClientSystem system("cli-edit");
  std::string error;
  ASSERT_TRUE(system.Start(error)) << error;
  RecordingPrompts prompts;
  CUserWordsImportSender sender(system.Access(), prompts, "DE");  // the main dialog's sending
  auto session = [&](const std::function<void(CUserDictionaryModel&)>& edit) {
    CUserDictionaryModel model(system.Access(), prompts, "DE");
    model.LoadUserWords();
    edit(model);
    ASSERT_EQ(model.OnSave(), CUserDictionaryModel::kEndOk);
    EXPECT_TRUE(sender.SendUserChanges(model.GetCollectedChanges(), "DE"));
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
  EXPECT_EQ(ListedWords(system.Access()),
            (std::set<std::string>{"Tisch|m|table|n", "Stuhl|m|chair|n", "Lampe|f|lamp|n"}));

  prompts.m_answers = {true};  // the delete question
  session([&](CUserDictionaryModel& model) {
    select(model, "Tisch");
    model.SetFields({"Tisch", "m", "desk", "n"});
    model.OnApply();
    select(model, "Stuhl");
    model.OnDelete();
  });
  ASSERT_TRUE(system.RestartServer(error)) << error;
  EXPECT_EQ(ListedWords(system.Access()), (std::set<std::string>{"Tisch|m|desk|n", "Lampe|f|lamp|n"}));
  EXPECT_EQ(prompts.m_shown, (std::vector<std::string>{"ask: Datensatz l\xF6schen"}));
}

}  // namespace
