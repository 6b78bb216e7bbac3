#pragma once
// What the user dictionary, import, add-ons and settings logic needs from the
// rest of the client, as small interfaces: the accessor's user-word members,
// the message dialogs, the wait for a request, and (in UserDicAddonsModel.h and
// SettingsModel.h) mail, files, quick search and the language message.
// The dialogs hand in the real ones; tests hand in their own.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// The accessor members the user-word logic calls (named as the client's
// accessor driver names them; every text is Windows-1252). Request methods
// return the accessor's error text, empty when the request was sent.
class IUserWordsAccess {
 public:
  virtual ~IUserWordsAccess() = default;
  virtual std::int32_t GetIsConnected() = 0;
  virtual std::string UserWords(const std::string& language) = 0;
  virtual std::int32_t GetUserWordsFinished() = 0;
  virtual std::string GetUserWords() = 0;
  virtual std::string UserChanges(const std::string& changes) = 0;
  virtual std::int32_t GetUserChangesFinished() = 0;
  virtual std::int32_t GetHasErrors() = 0;
  // The oldest queued error text.
  virtual std::string GetLastError() = 0;
  virtual void RemoveLastError() = 0;
  virtual std::string GetSAName() = 0;
  virtual std::string GetSAPhone() = 0;
  virtual std::string GetSAEmail() = 0;
};

// The system administrator shown with every error.
struct CAdminContact {
  std::string m_name;
  std::string m_phone;
  std::string m_email;
};

// The message dialogs, modal; texts are already in the interface language.
class IClientPrompts {
 public:
  virtual ~IClientPrompts() = default;
  // The question dialog; true when the user answers Yes.
  virtual bool Ask(const std::string& question, const std::string& title) = 0;
  // The information dialog.
  virtual void Inform(const std::string& message, const std::string& title) = 0;
  // The error dialog with the administrator's contact.
  virtual void ShowError(const std::string& message, const CAdminContact& contact) = 0;
  // The application's wait cursor on or off.
  virtual void SetWaitCursor(bool /*on*/) {}
};

// Waits for a request: calls `finished` at once and then after each period
// until it gives true or `maxPolls` periods have passed; true when it gave
// true. The dialogs pass the window layer's modal wait (the window repaints,
// input is held back); plain code and tests may sleep.
using PollWait = std::function<bool(const std::function<bool()>& finished)>;

// The client's waiting rule: every 50 ms, at most 300 times (15 s).
inline constexpr std::chrono::milliseconds kPollPeriod{50};
inline constexpr int kMaxPolls = 300;

// A PollWait that sleeps on the calling thread between the polls.
PollWait SleepingPollWait(std::chrono::milliseconds period = kPollPeriod, int maxPolls = kMaxPolls);

// The quick-search program, which the client application starts and stops
// (CClientApp): the settings dialog switches it, the main dialog stops it
// when the accessor no longer allows macros.
class IQuickSearchControl {
 public:
  virtual ~IQuickSearchControl() = default;
  virtual bool StartQuickSearch() = 0;
  virtual bool StopQuickSearch() = 0;
  virtual bool IsQuickSearchRunning() = 0;
};

// Tells the product's other windows that the interface language changed
// (message 0x1800 to every top-level window whose title names the product,
// the sender's own window left out).
class ILanguageBroadcast {
 public:
  virtual ~ILanguageBroadcast() = default;
  virtual void PostLanguageChanged() = 0;
};
