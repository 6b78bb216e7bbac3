// The client's searches end to end, without windows: the model creates the
// real accessor by its registration (starting it to register when needed),
// logs in and searches the fixture dictionaries, in the workstation edition
// (the engine runs in the accessor) and in the network edition (the
// accessor forwards to a DictHost on loopback).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "client/ClientRegistry.h"
#include "client/DisplayText.h"
#include "client/SearchReply.h"
#include "client/tests/client_support.h"
#include "client/tests/session_support.h"
#include "client/tests/window_support.h"
#include "engine/DictionaryKeys.h"
#include "foundation/HexCodec.h"
#include "testing/AccessorSupport.h"
#include "testing/ProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using client_test::RecordingView;

using client_test::InsertItem;
using client_test::Installation;
using client_test::Plain;

// The model on the real accessor, with a window that records.
struct Session {
  explicit Session(const Installation& installation) : client(installation.Client(), view), model(client.model) {}
  bool Start() { return client.Start(); }
  std::string Shown() const {
    std::string out;
    for (const auto& e : view.errors) out += e.message + "\n";
    return out;
  }

  RecordingView view;
  client_test::ClientSession client;
  std::unique_ptr<CClientMainModel>& model;
};

const CResultRecord* FindWord(const CResultList& list, const std::string& prefix) {
  for (const CResultRecord& r : list) {
    if (Plain(r.word).rfind(prefix, 0) == 0) return &r;
  }
  return nullptr;
}

// What both editions must do.
void ExerciseSearches(CClientMainModel& model, const fs::path& keyFolder) {
  // "Haus" gives its entries.
  model.StartSearch("Haus");
  ASSERT_EQ(model.GetState(), STATE_READY);
  ASSERT_FALSE(model.Results().Empty());
  const CResultRecord& first = model.Results()[0];
  // The word searched for is marked in the headword.
  EXPECT_EQ(first.word, "{xHaus}x {gn}g");
  EXPECT_EQ(first.searchWord, "HAUS");
  EXPECT_NE(first.translation.find("house"), std::string::npos);
  EXPECT_EQ(model.StatusLine(), "Lexikon-Suche, ab 'Haus'");

  // The reply as the accessor gave it, read as plain code.
  CSearchReplyReader reader(LoadContentKey(keyFolder.string()));
  ASSERT_TRUE(reader.SetReply(model.LastReply()));
  EXPECT_EQ(reader.Header().direction, "up");
  CResultRecord record;
  std::size_t read = 0;
  while (reader.ReadNextResult(record)) {
    ASSERT_LT(read, model.Results().Size());
    EXPECT_EQ(record, model.Results()[read]) << read;
    ++read;
  }
  EXPECT_EQ(read, model.Results().Size());

  // Paging forward and back in the rich-text view, on pages that hold a few entries.
  model.SetView(VIEW_RICHTEXT);
  model.SetRichPageSize(260, 140);
  model.StartSearch("");
  ASSERT_TRUE(model.NextPageEnabled());
  const std::string lastShown = model.Paging().LastDictId();
  EXPECT_NE(model.RichPages().SecondPage().PlainText(), "");
  ASSERT_TRUE(model.OnNextPage());
  ASSERT_FALSE(model.Results().Empty());
  EXPECT_EQ(model.Results()[0].id, std::to_string(std::stoi(lastShown) + 1));
  ASSERT_TRUE(model.PrevPageEnabled());
  ASSERT_TRUE(model.OnPrevPage());
  EXPECT_EQ(model.Paging().FirstDictId(), "0");
  EXPECT_EQ(Plain(model.Results()[0].word), "Abend");
  model.SetRichPageSize(400, 2000);

  // A like search and a multi-word search.
  model.SetSearchMode(MODE_EXTENDED);
  model.StartSearch("*haus*");
  ASSERT_EQ(model.GetState(), STATE_READY);
  ASSERT_FALSE(model.Results().Empty());
  for (const CResultRecord& r : model.Results()) EXPECT_NE(r.searchWord.find("HAUS"), std::string::npos) << r.word;
  EXPECT_EQ(model.StatusLine().rfind("Erweiterte Suche nach '*haus*', ab 'Haus", 0), 0u) << model.StatusLine();
  model.SetSearchMode(MODE_MULTIWORD);
  model.StartSearch("altes Haus");
  ASSERT_EQ(model.GetState(), STATE_READY);
  ASSERT_FALSE(model.Results().Empty());
  EXPECT_NE(FindWord(model.Results(), "Haus"), nullptr);

  // History back and forward.
  ASSERT_TRUE(model.HistoryBack());
  EXPECT_EQ(model.GetSearchMode(), MODE_EXTENDED);
  EXPECT_EQ(model.CurrentRequest().GetLikePattern(), "*haus*");
  EXPECT_NE(FindWord(model.Results(), "Reihenhaus"), nullptr);
  ASSERT_TRUE(model.HistoryForward());
  EXPECT_EQ(model.GetSearchMode(), MODE_MULTIWORD);
  EXPECT_EQ(model.CurrentRequest().GetSearchWord(), "altes Haus");

  // An "event:" link of the generated HTML starts the follow-up search.
  model.SetView(VIEW_HTML);
  model.SetSearchMode(MODE_LEXICON);
  model.StartSearch("gegangen");
  ASSERT_EQ(model.Results()[0].id, kNoExactMatchId);
  EXPECT_EQ(model.Results()[0].translation, "gehen");
  EXPECT_NE(model.HtmlBody().find("<a href=\"event:link0\">gehen</a>"), std::string::npos);
  // The suggestion page pages back from its first entry.
  ASSERT_TRUE(model.PrevPageEnabled());
  EXPECT_EQ(model.Paging().PrevRequest().GetStartId(), model.Results()[1].id);
  ASSERT_TRUE(model.FollowHtmlLink("event:link0"));
  EXPECT_EQ(model.CurrentRequest().GetSearchWord(), "gehen");
  EXPECT_EQ(Plain(model.Results()[0].word), "gehen");
  model.StartSearch("AG");
  ASSERT_EQ(Plain(model.Results()[0].word), "AG");
  ASSERT_FALSE(model.HtmlLinks().empty());
  ASSERT_TRUE(model.FollowHtmlLink("event:link0"));
  EXPECT_EQ(model.CurrentRequest().GetKind(), REQUEST_LINK);
  EXPECT_EQ(model.CurrentRequest().GetSearchWord(), "public limited company ");

  // The direction switch searches the English dictionary from its beginning.
  model.SetDictionaryLanguage("EN", true);
  ASSERT_EQ(model.GetState(), STATE_READY);
  EXPECT_EQ(model.CurrentRequest().GetLanguage(), "EN");
  EXPECT_NE(model.LastReply().find("<language>EN</language>"), std::string::npos);
  model.StartSearch("house");
  ASSERT_FALSE(model.Results().Empty());
  EXPECT_EQ(Plain(model.Results()[0].word).rfind("house", 0), 0u);
  model.SetDictionaryLanguage("DE", false);

  // A user word added through the accessor appears, marked as the user's.
  ASSERT_TRUE(model.SendUserDictionaryChanges(InsertItem("Zwerg", "dwarf")));
  model.StartSearch("Zwerg");
  const CResultRecord* user = FindWord(model.Results(), "Zwerg");
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(IsUserEntryId(user->id));
  EXPECT_EQ(user->translation, "dwarf");
  EXPECT_EQ(user->word, "{xZwerg}x");
  EXPECT_NE(model.HtmlBody().find("<span class=\"userword\"><span class=\"marked\">Zwerg</span></span>"),
            std::string::npos);
}

TEST(ClientEndToEnd, WorkstationEdition) {
  Installation installation("client-ws");
  ASSERT_TRUE(accessor_test::MakeWorkstationFolder(installation.Server()));
  accessor_test::InstallAccessor(installation.Server());
  Session session(installation);
  // The accessor is not registered yet: the client starts it to register.
  ASSERT_TRUE(session.Start()) << session.Shown();
  // That start ends at once, and is reaped: no zombie while the client runs.
  EXPECT_TRUE(client_test::WaitFor([] { return client_test::ZombieChildren().empty(); }, 60000))
      << client_test::ZombieChildren().size() << " zombies";
  EXPECT_EQ(session.model->Edition(), "EP");
  EXPECT_TRUE(session.model->SettingsEnabled());
  EXPECT_EQ(session.model->Title(), "KELMORAD Workstation V. 2012");
  EXPECT_EQ(Plain(session.model->Results()[0].word), "Abend");
  ExerciseSearches(*session.model, installation.Server());
  EXPECT_TRUE(session.view.errors.empty()) << session.Shown();
}

TEST(ClientEndToEnd, NetworkEditionLosesAndRegainsItsServer) {
  Installation installation("client-nw");
  fs::create_directories(installation.env.Path() / "host");
  server_test::DictHostProcess host(installation.env.Path() / "host", server_test::FreePort());
  ASSERT_TRUE(host.Start() && host.WaitListening()) << host.ErrorOutput();
  client_test::InstallNetworkAccessor(installation.Server(), host, installation.env.Path() / "host");

  Session session(installation);
  ASSERT_TRUE(session.Start()) << session.Shown();
  EXPECT_EQ(session.model->Edition(), "NW");
  EXPECT_FALSE(session.model->SettingsEnabled());
  EXPECT_EQ(session.model->Title(), "KELMORAD Test Server V. 2012");
  ExerciseSearches(*session.model, installation.Server());
  EXPECT_TRUE(session.view.errors.empty()) << session.Shown();

  // The server goes away: the connection poll takes the client offline.
  host.Stop();
  session.model->PollConnection();
  EXPECT_EQ(session.model->GetState(), STATE_OFFLINE);
  ASSERT_FALSE(session.view.errors.empty());
  EXPECT_EQ(session.view.errors.back().message, "Die Verbindung zum Server wurde unterbrochen!");
  const std::size_t shown = session.view.errors.size();
  session.model->PollConnection();  // still away: no new message
  EXPECT_EQ(session.model->GetState(), STATE_OFFLINE);
  EXPECT_EQ(session.view.errors.size(), shown);

  // It comes back: the next poll logs in again.
  ASSERT_TRUE(host.Start() && host.WaitListening()) << host.ErrorOutput();
  session.model->PollConnection();
  ASSERT_EQ(session.model->GetState(), STATE_READY) << session.Shown();
  session.model->StartSearch("Baum");
  ASSERT_FALSE(session.model->Results().Empty());
  EXPECT_EQ(Plain(session.model->Results()[0].word), "Baum");
  EXPECT_EQ(session.view.errors.size(), shown);
}

}  // namespace
