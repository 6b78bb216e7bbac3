// Imports of every older form through the console's dialogs, against the
// real DictHost on loopback: the words end in the server's user dictionary.
#include <gtest/gtest.h>

#include <QApplication>

#include "engine/import/tests/import_fixtures_support.h"
#include "console/AdminDeskDlg.h"
#include "console/AdminImportDlg.h"
#include "console/tests/console_support.h"
#include "console/tests/fake_tray.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "testing/ServerSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::CScriptedUi;
using server_test::TestClient;

// One server and one console window serve all three imports. Each import goes through the same
// dialogs a user would see, and at the end a separate client logs in and asks for the user words,
// so the check reads what the server holds and not what the console believes it sent.
TEST(AdminImportAgainstDictHost, EveryOlderFormLandsInTheServersUserDictionary) {
  server_test::TempFolder folder("console-imports");
  server_test::IsolateEnvironment(folder.Path());
  const fs::path program = folder.Path() / "program";
  fs::create_directories(program);
  server_test::DictHostProcess host(program, server_test::FreePort());
  ASSERT_TRUE(host.Start());
  ASSERT_TRUE(host.WaitListening()) << host.ErrorOutput();

  InitDefaultRegistryBase(kConsoleRegistryBase);
  CAdminDeskApp app;
  app.SetProgramFolder(program.string());
  app.SetLanguage("DE");
  CAdminDeskTimings timings;
  timings.reconnectWait = std::chrono::milliseconds(300);
  // The server's answers on a busy machine: bounds only.
  timings.loginWait = std::chrono::milliseconds(60000);
  timings.confirmationWait = std::chrono::milliseconds(60000);
  CAdminDeskDlg window(app, timings, std::make_unique<console_test::FakeTray>());
  window.OnInitDialog();
  ASSERT_TRUE(window.Model().IsReady()) << host.ErrorOutput();

  using import_fixtures::StoreEntry;
  const fs::path store = folder.Path() / "userdeen.txt";
  // The second entry leaves its third and fifth fields empty, so the import also has to take
  // entries that lack them.
  ASSERT_TRUE(import_fixtures::WriteFile(
      store, import_fixtures::StoreHeader() +
                 import_fixtures::StoreEntryBytes({import_fixtures::ServerId(1), "Zauberstab", "m", "magic wand", "n"}) +
                 import_fixtures::StoreEntryBytes({import_fixtures::ServerId(2), "Kobold", "", "goblin", ""})));
  const fs::path csv = folder.Path() / "words.csv";
  // Written by a Linux editor: UTF-8.
  ASSERT_TRUE(import_fixtures::WriteFile(csv, "Drache;m;dragon;n\n\"M\xC3\xA4rchen\";;\"fairy tale\";;\n"));
  const fs::path star = folder.Path() / "user.dic";
  // Both records carry the number 5 and differ in language and word; the check at the end looks
  // for both words.
  ASSERT_TRUE(import_fixtures::WriteFile(star, import_fixtures::StarRecord(5, "GER", "Einhorn", "n") +
                                                   import_fixtures::StarRecord(5, "ENG", "unicorn", "n")));

  CScriptedUi ui;
  const struct {
    CAdminImportDlg::Kind kind;
    fs::path file;
  } imports[] = {{CAdminImportDlg::Kind::Store2003, store},
                 {CAdminImportDlg::Kind::Csv, csv},
                 {CAdminImportDlg::Kind::Star2000, star}};
  for (const auto& import : imports) {
    // Answers are queued before OnImport because the dialogs open inside that call. The lambda
    // holds the loop variable by reference, so it has to run within the same round.
    ui.QueueAnswer([&](platform::CDialog& dialog) {
      dialog.SetDlgItemText(CAdminImportDlg::IDC_PATH, import.file.string());
      dialog.OnCommand(platform::IDOK);  // the confirmation answers Yes below
      return dialog.result();
    });
    ui.QueueAnswer(platform::IDOK);
    const std::size_t before = ui.Shown().size();
    window.OnImport(import.kind);
    // The list of shown windows grows from round to round, so the count is taken relative to the
    // start of this import: three more windows, the last being the success message.
    ASSERT_EQ(ui.Shown().size(), before + 3) << import.file;
    EXPECT_EQ(ui.Shown().back().text, "Das Importieren wurde fehlerfrei durchgef\xFChrt!") << import.file;
  }

  TestClient client;
  ASSERT_TRUE(client.Connect(host.Port()));
  ASSERT_TRUE(client.Send(server_test::LoginRequest("S1")));
  ASSERT_TRUE(client.ReceiveContaining("type=\"login\""));
  ASSERT_TRUE(client.Send(server_test::GetUserWordsRequest()));
  const auto words = client.ReceiveContaining("userwords");
  ASSERT_TRUE(words);
  // The reply carries words in hex, so each word is encoded before the search. The CSV file held
  // the a-umlaut as the two UTF-8 bytes C3 A4; finding it as the single byte E4 shows that the
  // text was converted on its way.
  for (const char* word : {"Zauberstab", "goblin", "Drache", "M\xE4rchen", "fairy tale", "Einhorn", "unicorn"})
    EXPECT_NE(words->find(HexEncode(word)), std::string::npos) << word << "\n" << *words;
}

}  // namespace
