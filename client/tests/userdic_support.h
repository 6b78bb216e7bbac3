#pragma once
// Stand-ins for the tests of the user-word logic: an accessor that answers
// from what the test gives it, message dialogs that record what they show and
// answer from a queue, the quick search, add-ons services that do nothing,
// and a wait that does not sleep.
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "client/UserDicAddonsModel.h"
#include "client/UserDicServices.h"

namespace userdic_test {

// An accessor held in memory: user words from `m_reply`, changes recorded.
class FakeAccess : public IUserWordsAccess {
 public:
  std::int32_t GetIsConnected() override { return m_connected ? 1 : 0; }
  std::string UserWords(const std::string& language) override;
  std::int32_t GetUserWordsFinished() override { return m_finishes ? 1 : 0; }
  std::string GetUserWords() override { return m_reply; }
  std::string UserChanges(const std::string& changes) override;
  std::int32_t GetUserChangesFinished() override { return m_finishes ? 1 : 0; }
  std::int32_t GetHasErrors() override { return static_cast<std::int32_t>(m_errors.size()); }
  std::string GetLastError() override { return m_errors.empty() ? std::string() : m_errors.front(); }
  void RemoveLastError() override {
    if (!m_errors.empty()) m_errors.pop_front();
  }
  std::string GetSAName() override { return "Anna Admin"; }
  std::string GetSAPhone() override { return "0815"; }
  std::string GetSAEmail() override { return "anna@example.org"; }

  bool m_connected = true;
  bool m_finishes = true;
  std::string m_reply;
  std::string m_requestError;            // what UserWords/UserChanges return
  std::deque<std::string> m_errors;      // the accessor's queue
  std::deque<std::string> m_errorsOnChange;  // queued by the n-th UserChanges (front first, "" none)
  std::vector<std::string> m_languages;  // UserWords calls
  std::vector<std::string> m_changes;    // UserChanges calls
};

// Message dialogs that record "ask: TITLE", "info: MESSAGE | TITLE" and
// "error: MESSAGE (NAME)" and answer questions from `m_answers` (a question
// without an answer left fails the test and is answered No).
class RecordingPrompts : public IClientPrompts {
 public:
  bool Ask(const std::string& question, const std::string& title) override;
  void Inform(const std::string& message, const std::string& title) override;
  void ShowError(const std::string& message, const CAdminContact& contact) override;
  void SetWaitCursor(bool on) override { m_waitCursor += on ? 1 : -1; }

  std::deque<bool> m_answers;
  std::vector<std::string> m_shown;
  std::vector<std::string> m_questions;  // the question texts
  int m_waitCursor = 0;                  // back at 0 when every "on" had its "off"
};

// The quick-search program: records "start" and "stop", always succeeds.
class FakeQuickSearch : public IQuickSearchControl {
 public:
  bool StartQuickSearch() override {
    m_calls.push_back("start");
    m_running = true;
    return true;
  }
  bool StopQuickSearch() override {
    m_calls.push_back("stop");
    m_running = false;
    return true;
  }
  bool IsQuickSearchRunning() override { return m_running; }
  bool m_running = false;
  std::vector<std::string> m_calls;
};

// The add-ons' system services, for the import road, which uses none of
// them: every call fails.
class NoAddonsPlatform : public IAddonsPlatform {
 public:
  bool WritePrivateTempFile(const std::string&, std::string_view, std::filesystem::path&) override { return false; }
  void SendMail(const std::vector<std::string>&, const std::string&, const std::string&,
                const std::vector<std::filesystem::path>&, std::function<void(bool)> done) override {
    done(false);
  }
  std::string GetMailSignature() override { return {}; }
  void OpenFile(const std::filesystem::path&) override {}
};

// A wait that polls a few times without sleeping.
PollWait ImmediateWait();

// A user-words reply of (id, word, cat, word2, cat2) entries, texts hex-coded.
struct ReplyEntry {
  std::string id, word, cat, word2, cat2;
};
std::string UserWordsReply(const std::vector<ReplyEntry>& entries);

// The error document the accessor queues.
std::string ErrorXml(const std::string& text, int number);

}  // namespace userdic_test
