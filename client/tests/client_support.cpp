/*
 * Gives client tests a private environment, a scripted accessor and recorders, and builds the XML
 * replies the accessor hands out. A test fills the public fields first; a request then arms a poll
 * counter, reads of the matching finished property count it down, and a search result appears only
 * at zero. Calls other than Create are logged by Answer, which yields default values and a
 * disconnected result once the accessor is dead. Sleeping only moves the fake clock.
 */
#include "client/tests/client_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "client/ClientRegistry.h"
#include "engine/CodeTable.h"
#include "engine/EntryCoder.h"
#include "foundation/Blowfish.h"
#include "foundation/HexCodec.h"
#include "foundation/XmlDoc.h"

namespace client_test {

// The isolation comes before the settings are written, so the language values land in the test's
// own registry.
void ClientTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  m_folder = std::make_unique<server_test::TempFolder>(std::string("client-") + info->test_suite_name() + "-" +
                                                       info->name());
  server_test::IsolateEnvironment(m_folder->Path());
  // The temporary folder, where the client hands files on and looks for
  // what earlier runs left, is the test's own.
  const char* temp = ::getenv("TMPDIR");
  // Copied before setenv runs, which may invalidate the pointer from getenv. An unset TMPDIR
  // becomes nullopt, so TearDown can tell it from an empty one.
  m_oldTemp = temp != nullptr ? std::optional<std::string>(temp) : std::nullopt;
  std::filesystem::create_directories(m_folder->Path() / "tmp");
  ::setenv("TMPDIR", (m_folder->Path() / "tmp").c_str(), 1);
  client::SharedValue("Settings\\", "language").WriteString(Language());
  client::ClientValue("Settings\\", "dictsourcelanguage").WriteString("DE");
}

void ClientTest::TearDown() {
  if (m_oldTemp) {
    ::setenv("TMPDIR", m_oldTemp->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  m_folder.reset();
}

// Counters and time move before onSleep runs, so the callback sees the sleep as over. Two sleeps
// of 50 ms leave sleeps at 2 and sleptMs at 100.
void FakeClock::Sleep(int milliseconds) {
  ++sleeps;
  sleptMs += milliseconds;
  m_now += std::chrono::milliseconds(milliseconds);
  if (onSleep) onSleep();
}

// ------------------------------------------------------------- FakeAccessor

bool FakeAccessor::Create(HRESULT* error) {
  // Logged directly and not through Answer, because Create also has to work on a dead accessor,
  // which it revives. With createFailures at 2, the first two calls fail and the third succeeds.
  calls.push_back("Create");
  if (createFailures > 0) {
    --createFailures;
    if (error != nullptr) *error = platform::REGDB_E_CLASSNOTREG;
    return false;
  }
  m_created = true;
  m_dead = false;
  return true;
}

// The answer is formed before the counter drops: a count of 2 gives 0, 0, 1 and then stays at 1.
// Negative counts are left alone and so never finish: -2 before a first request, -1 for one that
// hangs.
std::int32_t FakeAccessor::Poll(const std::string& call, int& left) {
  const std::int32_t done = Answer(call, left == 0 ? 1 : 0);
  if (left > 0) --left;
  return done;
}

std::string FakeAccessor::Login(const std::string& appName) {
  const std::string error = Answer("Login(" + appName + ")", loginError);
  if (m_dead) return error;
  // A refused login never finishes, whatever loginPolls says. The scripted errors are copied, not
  // moved, so a second login queues them again.
  m_loginLeft = loginError.empty() ? loginPolls : -1;
  errors.insert(errors.end(), errorsAfterLogin.begin(), errorsAfterLogin.end());
  return error;
}

std::string FakeAccessor::Logout() { return Answer("Logout", std::string()); }
std::int32_t FakeAccessor::GetLoginFinished() { return Poll("LoginFinished", m_loginLeft); }

std::string FakeAccessor::GetLastError() {
  return Answer("GetLastError", errors.empty() ? std::string() : errors.front());
}

void FakeAccessor::RemoveLastError() {
  Answer("RemoveLastError", 0);
  if (!m_dead && !errors.empty()) errors.pop_front();
}

std::int32_t FakeAccessor::GetHasErrors() { return Answer("HasErrors", static_cast<std::int32_t>(errors.size())); }

std::string FakeAccessor::Search(const std::string& language, const std::string& searchWord,
                                 const std::string& likePattern, const std::string& direction,
                                 const std::string& startId, const std::string& userStartId,
                                 std::int32_t resultCount) {
  const std::vector<std::string> args = {language, searchWord, likePattern, direction,
                                         startId, userStartId, std::to_string(resultCount)};
  std::string call = "Search(";
  for (std::size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i];
  const std::string error = Answer(call + ")", searchError);
  if (m_dead) return error;
  m_searchLeft = searchPolls;
  // The reply is fixed when the search is sent, so changing reply or replyFor later affects only
  // the next search. replyFor wins when set.
  m_pendingReply = replyFor ? replyFor(args) : reply;
  errors.insert(errors.end(), errorsAfterSearch.begin(), errorsAfterSearch.end());
  return error;
}

// Shares searchError, searchPolls and the counter with Search, so either kind of request replaces
// the pending one. replyFor and errorsAfterSearch play no part here.
std::string FakeAccessor::SearchMW(const std::string& language, const std::string& searchWord,
                                   const std::string& likePattern, const std::string& direction,
                                   const std::string& startId, const std::string& userStartId,
                                   std::int32_t resultCount) {
  const std::string error = Answer("SearchMW(" + language + "," + searchWord + "," + likePattern + "," + direction +
                                       "," + startId + "," + userStartId + "," + std::to_string(resultCount) + ")",
                                   searchError);
  if (m_dead) return error;
  m_searchLeft = searchPolls;
  m_pendingReply = reply;
  return error;
}

std::int32_t FakeAccessor::GetSearchFinished() { return Poll("SearchFinished", m_searchLeft); }

// Empty until the counter is 0. With searchPolls at 1, the first finished read still answers 0 but
// brings the counter down, so the reply can be fetched from then on.
std::string FakeAccessor::GetSearchResult(const std::string& format) {
  return Answer("GetSearchResult(" + format + ")", m_searchLeft == 0 ? m_pendingReply : std::string());
}

std::int32_t FakeAccessor::GetIsConnected() { return Answer("IsConnected", connected); }

std::string FakeAccessor::UserChanges(const std::string& changes) {
  ++changesCalls;
  // Runs before changesError and changesPolls are read, so the callback can set them, or call Die,
  // for this very request.
  if (onChanges) onChanges(changesCalls);
  const std::string error = Answer("UserChanges(" + changes + ")", changesError);
  if (m_dead) return error;
  m_changesLeft = changesPolls;
  errors.insert(errors.end(), errorsAfterChanges.begin(), errorsAfterChanges.end());
  return error;
}

std::int32_t FakeAccessor::GetUserChangesFinished() { return Poll("UserChangesFinished", m_changesLeft); }

std::vector<std::string> FakeAccessor::CallsOf(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    // A plain prefix match: "Search" also finds SearchFinished and SearchMW, "Search(" only the
    // plain searches.
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  }
  return out;
}

// ------------------------------------------------------------ RecordingView

bool RecordingView::AskQuestion(const std::string& title, const std::string& text, bool german, bool& notAgain) {
  questions.push_back(title + "|" + text + "|" + (german ? "DE" : "EN"));
  notAgain = answerNotAgain;
  return answerYes;
}

void RecordingView::ShowInfo(const std::string& title, const std::string& text, bool german) {
  infos.push_back(title + "|" + text + "|" + (german ? "DE" : "EN"));
}

bool RecordingStarter::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string line = program;
  for (const std::string& a : args) line += " " + a;
  started.push_back(line);
  return true;
}

// ------------------------------------------------------------------ replies

std::string StoredEntry(const std::string& word, const std::string& translation, const std::string& key) {
  CCodeTable table;
  table.BuildExpansionTable();
  CBlowfish cipher;
  cipher.SetKey(key);
  const CEntryCoder coder(table, cipher);
  std::string stored;
  coder.EncodeWordTrans(word, translation, stored);
  return stored;
}

std::string DictResult(const std::string& id, const std::string& searchWord, const std::string& relation,
                       const std::string& word, const std::string& translation) {
  // The stored entry is base64, which holds no character that XML needs escaped, so it goes in as
  // it is.
  return "<result><id>" + id + "</id><searchword>" + XmlEscape(searchWord) + "</searchword><relation>" +
         XmlEscape(relation) + "</relation><translation>" + StoredEntry(word, translation) + "</translation></result>";
}

std::string UserResult(const std::string& id, const std::string& searchWord, const std::string& relation,
                       const std::string& word, const std::string& translation) {
  // Unlike in a dictionary result, the relation is hex-coded. Hex digits cannot contain a bar, so
  // the one between word and translation stays unambiguous.
  return "<result><id>" + id + "</id><status>1</status><searchword>" + XmlEscape(searchWord) +
         "</searchword><relation>" + HexEncode(relation) + "</relation><translation>" + HexEncode(word) + "|" +
         HexEncode(translation) + "</translation></result>";
}

// resultCount is written as given and not taken from results, so a reply can announce more entries
// than it carries.
std::string Reply(const std::string& direction, int resultCount, const std::vector<std::string>& results,
                  const std::string& note) {
  std::string out = "<xml><search><language>DE</language><direction>" + direction + "</direction>";
  if (!note.empty()) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
      const std::size_t bar = note.find('|', from);
      parts.push_back(note.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    // Missing fields become empty and surplus ones are dropped, which keeps indexes 0 to 3 valid.
    // For "a|b" the loop finds the bar at 1, goes on from 2 and leaves two parts; two empty ones
    // are added.
    parts.resize(4);
    out += "<noexactmatch><word>" + XmlEscape(parts[0]) + "</word><baseword>" + XmlEscape(parts[1]) +
           "</baseword><descger>" + XmlEscape(parts[2]) + "</descger><desceng>" + XmlEscape(parts[3]) +
           "</desceng></noexactmatch>";
  }
  out += "<resultcount>" + std::to_string(resultCount) + "</resultcount></search>";
  for (const std::string& r : results) out += r;
  return out + "</xml>";
}

std::vector<int> ZombieChildren() {
  std::vector<int> zombies;
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  // With the error code, a /proc that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // For "42 (a) b) Z 7 ..." the last parenthesis leaves " Z 7 ...": state Z, parent 7.
    std::istringstream rest(stat.substr(close + 1));
    std::string state, parent;
    if (rest >> state >> parent && state == "Z" && parent == self) {
      zombies.push_back(std::atoi(entry.path().filename().c_str()));
    }
  }
  return zombies;
}

}  // namespace client_test
