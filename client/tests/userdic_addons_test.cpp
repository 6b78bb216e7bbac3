// The add-ons of the user dictionary: the CSV export byte for byte, the
// mail and spreadsheet steps, the import dialogs' reading, confirming and
// reporting, and the hand-over of imported items in batches that stops at
// the first failure.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/ImportModel.h"
#include "client/UserDicAddonsModel.h"
#include "client/UserDicTexts.h"
#include "client/UserWordsImport.h"
#include "client/shared/PrivateTempFile.h"
#include "engine/import/tests/import_fixtures_support.h"
#include "client/tests/dialog_test_support.h"
#include "client/tests/userdic_support.h"
#include "client/tests/window_support.h"
#include "platform/fs/AtomicFile.h"
#include "platform/testing/TempFolder.h"
#include "platform/text/Cp1252.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::TempFolder;
using userdic_test::RecordingPrompts;

std::string ReadAll(const fs::path& file) {
  std::string bytes;
  platform::ReadWholeFile(file, bytes);
  return bytes;
}

// The system services, recorded; the private file goes to a folder of the test.
class FakePlatform : public IAddonsPlatform {
 public:
  explicit FakePlatform(fs::path folder) : m_folder(std::move(folder)) {}
  bool WritePrivateTempFile(const std::string& fileName, std::string_view bytes, fs::path& path) override {
    m_calls.push_back("write " + fileName);
    if (!m_writes) return false;
    path = m_folder / platform::Cp1252ToUtf8(fileName);
    return platform::WriteFileAtomically(path, bytes, {false, true}).empty();
  }
  void SendMail(const std::vector<std::string>& recipients, const std::string& subject, const std::string& body,
                const std::vector<fs::path>& attachments, std::function<void(bool)> done) override {
    std::string call = "mail to";
    for (const std::string& r : recipients) call += " " + r;
    call += " | " + subject + " | " + body + " |";
    for (const fs::path& a : attachments) call += " " + a.filename().string();
    m_calls.push_back(call);
    done(m_mails);
  }
  std::string GetMailSignature() override { return "\n-- \nBert"; }
  void OpenFile(const fs::path& file) override { m_calls.push_back("open " + file.filename().string()); }

  fs::path m_folder;
  bool m_writes = true;
  bool m_mails = true;
  std::vector<std::string> m_calls;
};

// A main dialog that records each text and refuses the one numbered `m_failAt`.
class RecordingSink : public IUserWordsImportSink {
 public:
  bool OnUserWordsImported(const std::string& items, bool more) override {
    m_texts.push_back(items);
    m_more.push_back(more);
    return static_cast<int>(m_texts.size()) != m_failAt;
  }
  std::vector<std::string> m_texts;
  std::vector<bool> m_more;
  int m_failAt = -1;
};

const std::vector<CUserWordRow> kRows = {
    {"1", "B\xE4r", "m", "bear", "n", ""},
    {"2", "a;b", "", "say \"hi\"", "", "<userword type=\"delete\"><id>2</id></userword>"},
    {"", "Neu", "", "new", "", "<userword type=\"insert\">...</userword>"},
};

class AddonsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterUserDicTexts(); }
  TempFolder m_dir{"userdic-addons"};
  RecordingPrompts m_prompts;
  FakePlatform m_platform{m_dir.Path() / "private"};
  RecordingSink m_sink;
};

TEST_F(AddonsTest, CsvExportIsExactBytes) {
  EXPECT_EQ(CUserDicAddonsModel::MakeCsvExport({}), "\"Word\";\"Cat\";\"Word2\";\"Cat2\"\r\n");
  EXPECT_EQ(CUserDicAddonsModel::MakeCsvExport(kRows),
            "\"Word\";\"Cat\";\"Word2\";\"Cat2\"\r\n"
            "\"B\xE4r\";\"m\";\"bear\";\"n\"\r\n"
            "\"a;b\";\"\";\"say \"hi\"\";\"\"\r\n"
            "\"Neu\";\"\";\"new\";\"\"\r\n");
}

TEST_F(AddonsTest, ExportWritesTheFileAndReportsFailures) {
  CUserDicAddonsModel addons("DE", m_prompts, m_platform, m_sink);
  addons.SetRows(&kRows);
  // Cancelled save dialog: nothing.
  addons.OnExportCsv({});
  EXPECT_TRUE(m_prompts.m_shown.empty());

  const fs::path file = m_dir.Path() / "export.csv";
  import_fixtures::WriteFile(file, "older and longer content that must go entirely");
  addons.OnExportCsv(file);
  EXPECT_EQ(ReadAll(file), CUserDicAddonsModel::MakeCsvExport(kRows));
  // A folder that does not exist: the failure, not the success text.
  addons.OnExportCsv(m_dir.Path() / "missing" / "export.csv");
  EXPECT_EQ(m_prompts.m_shown,
            (std::vector<std::string>{"info: Das Exportieren wurde fehlerfrei durchgef\xFChrt! | Importieren beendet",
                                      "info: Das Exportieren konnte nicht durchgef\xFChrt werden! | Importieren beendet"}));
}

TEST_F(AddonsTest, AWriteThatFailsPartWayIsAFailureAndKeepsTheOldFile) {
  CUserDicAddonsModel addons("DE", m_prompts, m_platform, m_sink);
  std::vector<CUserWordRow> many(200, kRows[0]);
  addons.SetRows(&many);
  const fs::path file = m_dir.Path() / "export.csv";
  import_fixtures::WriteFile(file, "old");
  // A child whose files may not grow beyond 100 bytes: the write fails part-way.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(addons.ExportCsv(file) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadAll(file), "old");
}

TEST_F(AddonsTest, MailSendsThePrivateFileToTheVendor) {
  CUserDicAddonsModel addons("EN", m_prompts, m_platform, m_sink);
  addons.SetRows(&kRows);
  fs::create_directories(m_platform.m_folder);
  addons.SendByMail();
  ASSERT_EQ(m_platform.m_calls.size(), 2u);
  EXPECT_EQ(m_platform.m_calls[0], "write userdic.csv");
  EXPECT_EQ(m_platform.m_calls[1],
            "mail to userdic@kelmorad.example | User dictionary | Dear KELMORAD team,\n\nyou find my current user "
            "dictionary attached to this message.\n\nI would be very pleased if you would add some of these words "
            "into your dictionary.\n-- \nBert | userdic.csv");
  EXPECT_EQ(ReadAll(m_platform.m_folder / "userdic.csv"), CUserDicAddonsModel::MakeCsvExport(kRows));
  EXPECT_TRUE(m_prompts.m_shown.empty());

  // The mail program is missing: the message names the file to send by hand.
  m_platform.m_mails = false;
  addons.SendByMail();
  const std::string path = (m_platform.m_folder / "userdic.csv").string();
  EXPECT_EQ(m_prompts.m_shown,
            (std::vector<std::string>{"info: Email sending failed!\n\nPlease send the file '" + path +
                                      "' by hand to userdic@kelmorad.example.\n\nThank you, your KELMORAD team | Error"}));
}

TEST_F(AddonsTest, GermanFileNameAndExportFailures) {
  CUserDicAddonsModel addons("DE", m_prompts, m_platform, m_sink);
  addons.SetRows(&kRows);
  fs::create_directories(m_platform.m_folder);
  addons.OpenInSpreadsheet();
  // The file name is UTF-8 on the disk.
  EXPECT_EQ(m_platform.m_calls,
            (std::vector<std::string>{"write Benutzerw\xF6rterbuch.csv", "open Benutzerw\xC3\xB6rterbuch.csv"}));
  EXPECT_TRUE(fs::exists(m_platform.m_folder / "Benutzerw\xC3\xB6rterbuch.csv"));

  // The private file cannot be written: reported, no mail and no spreadsheet.
  m_platform.m_writes = false;
  m_platform.m_calls.clear();
  addons.SendByMail();
  addons.OpenInSpreadsheet();
  EXPECT_EQ(m_platform.m_calls,
            (std::vector<std::string>{"write Benutzerw\xF6rterbuch.csv", "write Benutzerw\xF6rterbuch.csv"}));
  // The folder is unknown: the message names the file.
  const std::string shown =
      "info: Das Exportieren des Benutzerw\xF6rterbuches in die Datei Benutzerw\xF6rterbuch.csv' ist "
      "fehlgeschlagen! | Fehler";
  EXPECT_EQ(m_prompts.m_shown, (std::vector<std::string>{shown, shown}));
}

// The running client's services with stand-ins for xdg-email and xdg-open
// first on PATH, which write their arguments (one a line) to a file.
TEST_F(AddonsTest, TheClientsServicesMailAndOpenAPrivateFile) {
  const fs::path bin = m_dir.Path() / "bin";
  const fs::path temp = m_dir.Path() / "tmp";
  fs::create_directories(temp);
  for (const char* name : {"xdg-email", "xdg-open"}) {
    import_fixtures::WriteFile(bin / name, std::string("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"") +
                                               (m_dir.Path() / name).string() + ".new\"\nmv \"" +
                                               (m_dir.Path() / name).string() + ".new\" \"" +
                                               (m_dir.Path() / name).string() + "\"\n");
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  const std::string oldPath = ::getenv("PATH") != nullptr ? ::getenv("PATH") : "";
  const char* oldTemp = ::getenv("TMPDIR");
  const std::string savedTemp = oldTemp != nullptr ? oldTemp : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  ::setenv("TMPDIR", temp.c_str(), 1);

  CUserDicAddonsPlatform services;
  CUserDicAddonsModel addons("DE", m_prompts, services, m_sink);
  addons.SetRows(&kRows);
  addons.SendByMail();
  addons.OpenInSpreadsheet();
  // Neither is waited for: wait (bounded) for what they wrote.
  EXPECT_TRUE(client_test::WaitFor(
      [&] { return fs::exists(m_dir.Path() / "xdg-open") && fs::exists(m_dir.Path() / "xdg-email"); }, 60000));

  ::setenv("PATH", oldPath.c_str(), 1);
  if (oldTemp != nullptr) {
    ::setenv("TMPDIR", savedTemp.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_TRUE(m_prompts.m_shown.empty());
  const std::string mail = ReadAll(m_dir.Path() / "xdg-email");
  const std::size_t attach = mail.find("--attach\n");
  ASSERT_NE(attach, std::string::npos) << mail;
  const std::size_t start = attach + 9;
  const fs::path attached = mail.substr(start, mail.find('\n', start) - start);
  EXPECT_EQ(attached.filename(), "Benutzerw\xC3\xB6rterbuch.csv");
  EXPECT_EQ(attached.parent_path().parent_path(), temp);
  EXPECT_NE(mail.find("\nuserdic@kelmorad.example\n"), std::string::npos) << mail;
  EXPECT_EQ(ReadAll(attached), CUserDicAddonsModel::MakeCsvExport(kRows));
  EXPECT_EQ(fs::status(attached).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(attached.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  // The spreadsheet gets a file of its own, by its absolute path.
  const std::string opened = ReadAll(m_dir.Path() / "xdg-open");
  ASSERT_FALSE(opened.empty());
  const fs::path openedFile = opened.substr(0, opened.find('\n'));
  EXPECT_TRUE(openedFile.is_absolute());
  EXPECT_EQ(openedFile.filename(), "Benutzerw\xC3\xB6rterbuch.csv");
  EXPECT_EQ(ReadAll(openedFile), CUserDicAddonsModel::MakeCsvExport(kRows));
}

// The folders below `temp` (the private folders of handed-over files).
std::vector<fs::path> FoldersIn(const fs::path& temp) {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(temp)) folders.push_back(entry.path());
  return folders;
}

// The files the mail and the spreadsheet commands hand on live as long as the
// programs may read them: to the end of the client, unless the opener says
// it could not hand its file on.
TEST_F(AddonsTest, HandedOverFilesAreRemovedOnceTheirProgramIsDoneWithThem) {
  dialog_test::StubPrograms stubs(m_dir.Path() / "stubs", {"xdg-email", "xdg-open"});
  const fs::path temp = stubs.TempFolder();
  {
    CUserDicAddonsPlatform services;
    CUserDicAddonsModel addons("EN", m_prompts, services, m_sink);
    addons.SetRows(&kRows);
    addons.SendByMail();
    addons.OpenInSpreadsheet();
    ASSERT_FALSE(stubs.Arguments("xdg-open").empty());
    ASSERT_FALSE(stubs.Arguments("xdg-email").empty());
    EXPECT_EQ(FoldersIn(temp).size(), 2u);  // each command's own folder
    for (const fs::path& folder : FoldersIn(temp)) EXPECT_TRUE(fs::exists(folder / "userdic.csv")) << folder;
    ASSERT_TRUE(stubs.Gone("xdg-open"));
    ASSERT_TRUE(stubs.Gone("xdg-email"));
  }
  // The client ends after its programs: nothing is left behind.
  EXPECT_TRUE(FoldersIn(temp).empty());

  // An opener that finds no program for the file: the file goes at once.
  import_fixtures::WriteFile(m_dir.Path() / "stubs" / "bin" / "xdg-open", "#!/bin/sh\nexit 3\n");
  CUserDicAddonsPlatform services;
  CUserDicAddonsModel addons("EN", m_prompts, services, m_sink);
  addons.SetRows(&kRows);
  addons.OpenInSpreadsheet();
  EXPECT_TRUE(client_test::WaitFor([&] { return FoldersIn(temp).empty(); }, 60000));
  EXPECT_TRUE(m_prompts.m_shown.empty());
}

// Sending by mail hands the file to the mail program and comes back at once,
// so the window goes on working while the mail program runs; when it
// reports a failure later, the user hears of it then.
TEST_F(AddonsTest, SendingByMailDoesNotWaitForTheMailProgram) {
  dialog_test::StubPrograms stubs(m_dir.Path() / "stubs", {"xdg-email"});
  stubs.Hold("xdg-email", 1);
  CUserDicAddonsPlatform services;
  CUserDicAddonsModel addons("EN", m_prompts, services, m_sink);
  addons.SetRows(&kRows);
  addons.SendByMail();
  // Back while the mail program runs: nothing to say yet.
  const std::string mail = stubs.Arguments("xdg-email");
  ASSERT_NE(mail.find("--attach\n"), std::string::npos) << mail;
  EXPECT_TRUE(m_prompts.m_shown.empty());
  const std::size_t start = mail.find("--attach\n") + 9;
  const std::string path = mail.substr(start, mail.find('\n', start) - start);

  stubs.Release("xdg-email");
  ASSERT_TRUE(client_test::WaitFor([&] { return !m_prompts.m_shown.empty(); }, 60000));
  EXPECT_EQ(m_prompts.m_shown,
            (std::vector<std::string>{"info: Email sending failed!\n\nPlease send the file '" + path +
                                      "' by hand to userdic@kelmorad.example.\n\nThank you, your KELMORAD team | Error"}));
  // A failure after the add-ons have closed is told by the client's own
  // windows (the services' late prompts), in the add-ons' language.
  m_prompts.m_shown.clear();
  RecordingPrompts late;
  services.SetLatePrompts(&late);
  stubs.Hold("xdg-email", 1);
  {
    CUserDicAddonsModel closed("DE", m_prompts, services, m_sink);
    closed.SetRows(&kRows);
    closed.SendByMail();
  }
  stubs.Release("xdg-email");
  ASSERT_TRUE(stubs.Ended("xdg-email"));
  ASSERT_TRUE(client_test::WaitFor([&] { return !late.m_shown.empty(); }, 60000));
  const std::string second = stubs.Arguments("xdg-email");
  const std::size_t secondStart = second.find("--attach\n") + 9;
  const std::string secondPath = second.substr(secondStart, second.find('\n', secondStart) - secondStart);
  EXPECT_NE(secondPath, path);
  EXPECT_EQ(late.m_shown, (std::vector<std::string>{
                              "info: " +
                              FillPlaceholder(UserDicText(userdic_text::kMailFailed, "DE"),
                                              platform::Utf8To1252(secondPath)) +
                              " | " + UserDicText(userdic_text::kErrorTitle, "DE")}));
  EXPECT_TRUE(m_prompts.m_shown.empty());
}

// Closing the client while the program it handed a file to runs leaves the
// file to that program: the folder stays while the program (or what it
// started) runs, and the clean-up of the next start removes it once the
// program has ended. The mail program reads its attachment when xdg-email
// is let go; xdg-open ends at once and the spreadsheet program it started
// reads the file later.
TEST_F(AddonsTest, AHandedOverFileStaysForAProgramThatOutlivesTheClient) {
  const struct {
    const char* program;
    bool endsAtOnce;  // the program it started runs on
    std::string reads;
    void (CUserDicAddonsModel::*command)();
  } cases[] = {
      {"xdg-email", false,
       "prev=\nfor a in \"$@\"; do\n  if [ \"$prev\" = --attach ]; then cat \"$a\" > \"$READ\"; fi\n  prev=$a\ndone\n",
       &CUserDicAddonsModel::SendByMail},
      {"xdg-open", true, "cat \"$1\" > \"$READ\"\n", &CUserDicAddonsModel::OpenInSpreadsheet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const fs::path folder = m_dir.Path() / c.program;
    dialog_test::StubPrograms stubs(folder / "stubs", {c.program});
    const fs::path read = folder / "read-by-the-program";
    const std::string reads = "READ='" + read.string() + "'\n" + c.reads;
    if (c.endsAtOnce) {
      stubs.HoldStarted(c.program, reads);
    } else {
      stubs.Hold(c.program, 0, reads);
    }
    const fs::path temp = stubs.TempFolder();
    {
      CUserDicAddonsPlatform services;
      CUserDicAddonsModel addons("EN", m_prompts, services, m_sink);
      addons.SetRows(&kRows);
      (addons.*c.command)();
      ASSERT_FALSE(stubs.Arguments(c.program).empty());
    }
    // The client has ended; the program runs on.
    const std::vector<fs::path> left = FoldersIn(temp);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(fs::exists(left[0] / "userdic.csv"));
    // A client starting meanwhile leaves it too.
    EXPECT_EQ(RemoveLeftoverPrivateFolders(), 0);
    EXPECT_EQ(FoldersIn(temp), left);

    stubs.Release(c.program);
    ASSERT_TRUE(stubs.Ended(c.program));
    EXPECT_EQ(ReadAll(read), CUserDicAddonsModel::MakeCsvExport(kRows));
    // The next start after the program's end removes it.
    EXPECT_TRUE(client_test::WaitFor(
        [&] {
          RemoveLeftoverPrivateFolders();
          return FoldersIn(temp).empty();
        },
        60000));
  }
  EXPECT_TRUE(m_prompts.m_shown.empty());
}

std::string Items(int count) {
  std::string items;
  for (int i = 0; i < count; ++i) items += "<userword type=\"insert\"><word>" + std::to_string(i) + "</word></userword>";
  return items;
}

TEST(ImportBatchesTest, CsvImportsAreCutAfterEveryThousandAndFirstItem) {
  struct Case {
    int items;
    std::vector<int> batches;  // items per text handed on
  };
  const Case cases[] = {{0, {0}}, {1, {1}}, {1000, {1000}}, {1001, {1001, 0}}, {1002, {1001, 1}},
                        {2002, {1001, 1001, 0}}, {2500, {1001, 1001, 498}}};
  for (const Case& c : cases) {
    const std::string items = Items(c.items);
    const std::vector<std::string> batches = SplitImportBatches(items);
    std::vector<int> counts;
    std::string joined;
    for (const std::string& batch : batches) {
      int count = 0;
      for (std::size_t at = batch.find("</userword>"); at != std::string::npos; at = batch.find("</userword>", at + 1)) {
        ++count;
      }
      counts.push_back(count);
      joined += batch;
    }
    EXPECT_EQ(counts, c.batches) << c.items;
    EXPECT_EQ(joined, items) << c.items;
  }
  EXPECT_EQ(StripXmlWrapper("<xml><a/></xml><xml></xml>b"), "<a/>b");
}

TEST_F(AddonsTest, ImportsAreHandedOnInBatchesAndStopAtTheFirstFailure) {
  CUserDicAddonsModel addons("DE", m_prompts, m_platform, m_sink);
  EXPECT_FALSE(addons.ImportSent());
  // 97/2000 and 2003-2012: one text, the last, whatever its size.
  EXPECT_TRUE(addons.OnImportItems(ImportKind::k2003, "<xml>" + Items(1500) + "</xml>"));
  EXPECT_EQ(m_sink.m_texts, (std::vector<std::string>{Items(1500)}));
  EXPECT_EQ(m_sink.m_more, (std::vector<bool>{false}));
  EXPECT_TRUE(addons.ImportSent());

  // CSV: 2002 items are two batches of 1001 (more follow) and an empty last text.
  RecordingSink csvSink;
  CUserDicAddonsModel csv("DE", m_prompts, m_platform, csvSink);
  EXPECT_TRUE(csv.OnImportItems(ImportKind::kCsv, Items(2002)));
  EXPECT_EQ(csvSink.m_more, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(csvSink.m_texts.back(), "");

  // The first batch fails: nothing more is handed on, yet the dictionary reloads.
  RecordingSink failing;
  failing.m_failAt = 1;
  CUserDicAddonsModel stopped("DE", m_prompts, m_platform, failing);
  EXPECT_FALSE(stopped.OnImportItems(ImportKind::kCsv, Items(2002)));
  EXPECT_EQ(failing.m_texts.size(), 1u);
  EXPECT_TRUE(stopped.ImportSent());
  EXPECT_EQ(m_prompts.m_waitCursor, 0);
}

// ---- the import dialogs ----

class ImportModelTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterUserDicTexts(); }
  TempFolder m_dir{"import-model"};
  RecordingPrompts m_prompts;
};

TEST_F(ImportModelTest, FailuresAreReportedInTheInterfaceLanguageAndLeaveNothing) {
  const fs::path missing = m_dir.Path() / "fehlt.txt";
  const fs::path store = m_dir.Path() / "userdeen.txt";
  import_fixtures::WriteFile(store, import_fixtures::StoreHeader(101));
  const fs::path csv = m_dir.Path() / "words.csv";
  import_fixtures::WriteFile(csv, "Haus;n;house;n\nBaum;m\n");
  struct Case {
    ImportKind kind;
    const char* language;
    fs::path file;
    std::string shown;
  };
  const Case cases[] = {
      {ImportKind::k2003, "DE", missing, "info: Datei nicht gefunden:" + missing.string() + " | Fehler"},
      {ImportKind::kCsv, "EN", missing, "info: File not found:" + missing.string() + " | Error"},
      {ImportKind::k2000, "EN", missing, "info: File not found:" + missing.string() + " | Error"},
      {ImportKind::k2003, "DE", store, "info: Ung\xFCltiges Format der Datei | Fehler"},
      {ImportKind::k2003, "EN", store, "info: Invalid file format | Error"},
      {ImportKind::kCsv, "DE", csv, "info: Ung\xFCltiges Format in der Zeile:Baum;m | Formatfehler"},
      {ImportKind::kCsv, "FR", csv, "info: Invalid format in line:Baum;m | Invalid Format"},
      {ImportKind::k2000, "DE", m_dir.Path(),
       "info: Eingabedatei konnte nicht ge\xF6" "ffnet werden!\nFehler Is a directory! | Fehler"},
  };
  for (const Case& c : cases) {
    RecordingPrompts prompts;
    CImportModel model(c.kind, c.language, prompts);
    bool asked = false;
    EXPECT_FALSE(model.BuildImportItems(c.file, [&](const CImportEntryList&) { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_TRUE(model.GetEntries().empty());
    EXPECT_EQ(model.GetItemsText(), "");
    EXPECT_EQ(prompts.m_shown, (std::vector<std::string>{c.shown}));
  }
}

TEST_F(ImportModelTest, ConfirmedEntriesBecomeInsertItemsAndNoKeepsTheDialogOpen) {
  const fs::path csv = m_dir.Path() / "words.csv";
  import_fixtures::WriteFile(csv, "\xD6l;;oil;\r\n\r\nHaus;n;house;n\r\n");
  CImportModel model(ImportKind::kCsv, "DE", m_prompts);
  EXPECT_FALSE(model.BuildImportItems(csv, [](const CImportEntryList&) { return false; }));
  EXPECT_EQ(model.GetItemsText(), "");
  CImportEntryList confirmed;
  EXPECT_TRUE(model.BuildImportItems(csv, [&](const CImportEntryList& entries) {
    confirmed = entries;
    return true;
  }));
  EXPECT_EQ(confirmed.size(), 2u);
  EXPECT_EQ(model.GetItemsText(), BuildInsertItems(confirmed));
  EXPECT_EQ(model.GetItemsText().substr(0, 49), "<userword type=\"insert\"><word>D66C</word><cat></c");

  // A file without entries and without errors: an empty list, confirmed to an empty text.
  import_fixtures::WriteFile(csv, "\r\n  \r\n");
  EXPECT_TRUE(model.BuildImportItems(csv, [](const CImportEntryList& entries) { return entries.empty(); }));
  EXPECT_EQ(model.GetItemsText(), "");
  EXPECT_TRUE(m_prompts.m_shown.empty());
}

TEST(ImportDialogRulesTest, TemplatesKeysColumnsAndFilters) {
  EXPECT_EQ(CImportModel::TemplateId(ImportKind::k2000, "DE"), 1001);
  EXPECT_EQ(CImportModel::TemplateId(ImportKind::k2000, "EN"), 1002);
  EXPECT_EQ(CImportModel::TemplateId(ImportKind::k2003, "DE"), 1004);
  EXPECT_EQ(CImportModel::TemplateId(ImportKind::k2003, "FR"), 1003);
  EXPECT_EQ(CImportModel::TemplateId(ImportKind::kCsv, "DE"), 1005);
  EXPECT_EQ(CImportModel::TemplateId(ImportKind::kCsv, "EN"), 1000);
  for (const char key : std::string("JjYy")) EXPECT_EQ(ConfirmAnswerForKey(key), kConfirmYes) << key;
  for (const char key : std::string("Nn")) EXPECT_EQ(ConfirmAnswerForKey(key), kConfirmNo) << key;
  for (const char key : std::string("AZ1 \r")) EXPECT_EQ(ConfirmAnswerForKey(key), 0) << key;
  EXPECT_EQ(ConfirmColumnTitle(0, "DE"), "Deutsches Wort");
  EXPECT_EQ(ConfirmColumnTitle(3, ""), "Englische Kategorie");
  EXPECT_EQ(ConfirmColumnTitle(2, "EN"), "English word");
  RecordingPrompts prompts;
  EXPECT_EQ(CImportModel(ImportKind::k2003, "DE", prompts).BrowseFilter(),
            "userdeen.txt (userdeen.txt);;*.* (*)");
  EXPECT_EQ(CImportModel(ImportKind::kCsv, "DE", prompts).BrowseFilter(), "");
  EXPECT_EQ(TemplateText(1005, 1060), "Datei");
  EXPECT_EQ(TemplateText(1000, 1060), "File");
  EXPECT_EQ(TemplateText(1002, 0), "KELMORAD 97/2000 Import");
  EXPECT_EQ(TemplateText(185, 1010), "BTNIMPORT2003_");
  EXPECT_EQ(TemplateText(307, 0), "CSV-Import best\xE4tigen");
  EXPECT_EQ(TemplateText(168, 9999), "");
}

}  // namespace
