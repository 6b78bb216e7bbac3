#pragma once
// Helpers of the client tests: an isolated registry, a clock whose time
// passes only when the code under test sleeps, an accessor stand-in that
// answers as the test scripts it, a window that records what the model asks
// of it, and search replies built with a known content key.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ClientMainModel.h"
#include "testing/ServerSupport.h"

namespace client_test {

// The content key the built replies are enciphered with.
inline constexpr const char* kTestKey = "TestContentKey-2012";

// A fixture with its own registry, drive root, runtime and temporary folder,
// and the interface language set to `Language()` (German unless overridden).
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual std::string Language() const { return "DE"; }
  const std::filesystem::path& Folder() const { return m_folder->Path(); }

 private:
  std::unique_ptr<server_test::TempFolder> m_folder;
  std::optional<std::string> m_oldTemp;  // TMPDIR before the test
};

// Time that moves only through Sleep; `onSleep` runs after each sleep.
class FakeClock : public IClientClock {
 public:
  void Sleep(int milliseconds) override;
  std::chrono::steady_clock::time_point Now() override { return m_now; }
  int sleeps = 0;
  int sleptMs = 0;
  std::function<void()> onSleep;

 private:
  std::chrono::steady_clock::time_point m_now{};
};

// The accessor as a test scripts it. Requests finish after `pollsToFinish`
// reads of their completion property (0: at once; -1: never); replies and
// errors are what the test puts in. Every call is recorded as
// "Name(arg,arg,...)".
class FakeAccessor : public ICOMConnectionDriver {
 public:
  bool Create(HRESULT* error) override;
  bool HasObject() const override { return m_created; }

  std::string Login(const std::string& appName) override;
  std::string Logout() override;
  std::int32_t GetLoginFinished() override;
  std::string GetLastError() override;
  void RemoveLastError() override;
  std::int32_t GetHasErrors() override;
  std::string Search(const std::string& language, const std::string& searchWord, const std::string& likePattern,
                     const std::string& direction, const std::string& startId, const std::string& userStartId,
                     std::int32_t resultCount) override;
  std::int32_t GetSearchFinished() override;
  std::string GetSearchResult(const std::string& format) override;
  std::int32_t GetIsConnected() override;
  std::string GetAppName() override { return Answer("AppName", appName); }
  std::string UserChanges(const std::string& changes) override;
  std::int32_t GetUserChangesFinished() override;
  std::int32_t GetUserDicEnabled() override { return Answer("UserDicEnabled", userDicEnabled); }
  std::int32_t GetMacrosEnabled() override { return Answer("MacrosEnabled", macrosEnabled); }
  std::int32_t GetBookEnabled() override { return Answer("BookEnabled", bookEnabled); }
  std::string GetAppType() override { return Answer("AppType", appType); }
  std::string GetSAName() override { return Answer("SAName", saName); }
  std::string GetSAPhone() override { return Answer("SAPhone", std::string()); }
  std::string GetSAEmail() override { return Answer("SAEmail", std::string()); }
  std::string GetDicName() override { return Answer("DicName", dicName); }
  std::string SearchMW(const std::string& language, const std::string& searchWord, const std::string& likePattern,
                       const std::string& direction, const std::string& startId, const std::string& userStartId,
                       std::int32_t resultCount) override;

  // Calls whose name starts with `prefix`.
  std::vector<std::string> CallsOf(const std::string& prefix) const;
  // Every later call fails below the object (the accessor ended).
  void Die() { m_dead = true; }

  // Script.
  int createFailures = 0;  // Create fails this many times first
  std::string loginError;
  int loginPolls = 0;
  int searchPolls = 0;
  int changesPolls = 0;
  std::string searchError;
  std::string reply;  // what GetSearchResult("book") gives
  std::function<std::string(const std::vector<std::string>&)> replyFor;  // reply for a search's arguments
  std::deque<std::string> errors;
  std::deque<std::string> errorsAfterLogin;    // queued when a login is sent
  std::deque<std::string> errorsAfterSearch;   // queued when a search is sent
  std::deque<std::string> errorsAfterChanges;  // queued when changes are sent
  std::string changesError;                    // what UserChanges returns
  // Called as the n-th UserChanges (counted from 1, see changesCalls) comes,
  // before it is answered: a test scripts single requests with it.
  std::function<void(int n)> onChanges;
  int changesCalls = 0;  // UserChanges calls so far
  int connected = 1;
  int userDicEnabled = 1, macrosEnabled = 1, bookEnabled = 1;
  std::string appName = "Kelmorad 2012|Kelmorad 2012";
  std::string dicName;
  std::string appType = "EP";
  std::string saName = "Admin";
  std::vector<std::string> calls;

 private:
  template <class T>
  T Answer(const std::string& call, T value) {
    calls.push_back(call);
    if (m_dead) {
      SetLastCallResult(platform::RPC_E_DISCONNECTED);
      return T();
    }
    SetLastCallResult(platform::S_OK);
    return value;
  }
  std::int32_t Poll(const std::string& call, int& left);

  bool m_created = false;
  bool m_dead = false;
  int m_loginLeft = -2, m_searchLeft = -2, m_changesLeft = -2;
  std::string m_pendingReply;
};

// A window that keeps what the model asks of it.
class RecordingView : public IClientMainView {
 public:
  void OnStateChanged(int state) override { states.push_back(state); }
  void SetWaitCursor(bool on) override { waitCursor = on; }
  void ShowErrorDialog(const CErrorDialogContent& content) override { errors.push_back(content); }
  bool AskQuestion(const std::string& title, const std::string& text, bool german, bool& notAgain) override;
  void ShowInfo(const std::string& title, const std::string& text, bool german) override;
  void OnPageRendered() override { ++pages; }
  void OnTitleChanged(const std::string& title) override { this->title = title; }
  void OnSearchModeChanged(int mode) override { modes.push_back(mode); }
  void ClearSearchField() override { ++fieldCleared; }
  void StartTimer(int id, int milliseconds) override { timers[id] = milliseconds; }
  void KillTimer(int id) override { timers.erase(id); }
  void EndDialog(int result) override { ended = result; }
  void OpenDocument(const std::string& address) override { opened.push_back(address); }

  std::vector<int> states;
  bool waitCursor = false;
  std::vector<CErrorDialogContent> errors;
  std::vector<std::string> infos;
  bool answerYes = false, answerNotAgain = false;
  std::vector<std::string> questions;
  int pages = 0;
  std::string title;
  std::vector<int> modes;
  int fieldCleared = 0;
  std::map<int, int> timers;
  int ended = 0;
  std::vector<std::string> opened;
};

// A starter that records and starts nothing.
class RecordingStarter : public IProgramStarter {
 public:
  bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  std::vector<std::string> started;
};

// The stored entry text of a dictionary result (base64 of the enciphered
// word part and translation) under `key`.
std::string StoredEntry(const std::string& word, const std::string& translation, const std::string& key = kTestKey);
// One <result> of a reply: a dictionary entry.
std::string DictResult(const std::string& id, const std::string& searchWord, const std::string& relation,
                       const std::string& word, const std::string& translation);
// One <result> of a reply: a user entry (hex-coded texts).
std::string UserResult(const std::string& id, const std::string& searchWord, const std::string& relation,
                       const std::string& word, const std::string& translation);
// A search reply: the <search> part (direction, result count, an optional
// note as "word|base|German|English") and the results.
std::string Reply(const std::string& direction, int resultCount, const std::vector<std::string>& results,
                  const std::string& note = {});

// The children of this process that have ended but were not reaped (the
// zombies /proc lists with this process as their parent).
std::vector<int> ZombieChildren();

}  // namespace client_test
