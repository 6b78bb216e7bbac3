#pragma once
// Helpers of the quick-search tests: a private home (registry, data and key
// folders), a loopback HTTP responder that records the requests it gets, and
// recording stand-ins for the tool's host, window, desktop, clipboard, hot
// keys and event loop.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "quicksearch/Clipboard.h"
#include "quicksearch/Desktop.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/QuickSearchView.h"
#include "quicksearch/SearchBackend.h"

class CQuickSearchModel;

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qs_test {

// A fresh folder holding this test's registry hives, XDG data and config
// folders and drive root (set in the environment), removed at the end. The
// process's registry base and string table are the tool's.
class PrivateHome {
 public:
  explicit PrivateHome(const std::string& name);
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;
  const std::filesystem::path& Path() const { return m_path; }
  // Every byte of every file below the home, concatenated (to look for secrets).
  std::string AllFileBytes() const;

 private:
  std::filesystem::path m_path;
};

// One request the responder got.
struct RecordedRequest {
  std::string path;
  std::string target;                         // path and query as sent
  std::map<std::string, std::string> params;  // decoded
};

// An HTTP server on 127.0.0.1 (a free port) in a thread of its own. Handlers
// by path; unknown paths answer 404. Stops (and unblocks its stalled
// replies) when destroyed.
class HttpResponder {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  HttpResponder();
  ~HttpResponder();
  HttpResponder(const HttpResponder&) = delete;
  HttpResponder& operator=(const HttpResponder&) = delete;

  int Port() const { return m_port; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  void Handle(const std::string& path, Handler handler);
  // Answers `path` with these bytes (status, content type).
  void Reply(const std::string& path, std::string body, int status = 200,
             std::string contentType = "text/xml");
  // Answers `path` with the next of `bodies` each time (the last one repeats).
  void ReplySequence(const std::string& path, std::vector<std::string> bodies);
  // Sends the headers of `path`, then nothing until the responder stops.
  void Stall(const std::string& path);
  // Answers with `body` (its length announced), one byte every `interval`:
  // a slow server that never falls silent for long. Stops sending when the
  // responder stops.
  void TrickleReply(httplib::Response& response, std::string body, std::chrono::milliseconds interval);
  void Trickle(const std::string& path, std::string body, std::chrono::milliseconds interval);
  std::vector<RecordedRequest> Requests() const;
  void ClearRequests();

 private:
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  int m_port = 0;
  mutable std::mutex m_lock;
  std::condition_variable m_stopped;
  bool m_stopping = false;
  std::vector<RecordedRequest> m_requests;
};

// A host that records what a backend shows and answers its dialogs as told.
class RecordingHost : public CSearchHost {
 public:
  std::string GetDictSourceLanguage() const override { return m_sourceLanguage; }
  std::string GetLanguage() const override { return m_language; }
  std::string LoadString(std::uint32_t id) const override;
  void Trace(std::string_view line) override { m_trace.emplace_back(line); }
  void ShowMessage(const std::string& text, std::uint32_t code, const std::string& caption) override;
  bool AskQuestion(const std::string& text, const std::string& title) override;
  bool RunAuthenticationDialog(CAuthenticationRequest& request) override;
  void OpenUrl(const std::string& url) override { m_opened.push_back(url); }
  void Repaint() override { ++m_repaints; }

  std::string m_sourceLanguage = "DE";
  std::string m_language = "EN";
  std::vector<std::string> m_trace;
  std::vector<std::pair<std::string, std::uint32_t>> m_messages;
  std::vector<std::pair<std::string, std::string>> m_questions;
  bool m_answerYes = false;
  std::vector<CAuthenticationRequest> m_authRequests;
  // Answers of the authentication dialog, in order: OK with these entries,
  // or (no value) Cancel. Cancel when the list runs out.
  std::deque<std::optional<std::pair<std::string, std::string>>> m_authAnswers;
  std::vector<std::string> m_opened;
  int m_repaints = 0;
};

// A window that records what the model asks of it.
class RecordingView : public IQuickSearchView {
 public:
  WindowId GetWindowId() override { return m_windowId; }
  void RestoreFromTray() override { m_calls.push_back("RestoreFromTray"); }
  void MinimizeToTray() override { m_calls.push_back("MinimizeToTray"); }
  void UpdateControls() override { ++m_updates; }
  void EnableReplaceButtons(bool enable) override { m_replaceEnabled = enable; }
  void ApplyTexts() override { ++m_applyTexts; }
  void SetWaitCursor(bool on) override { m_calls.push_back(on ? "WaitCursorOn" : "WaitCursorOff"); }
  void FocusTranslationList() override { m_calls.push_back("FocusTranslationList"); }
  void CloseSearchDropDown() override {}
  void Repaint() override { m_calls.push_back("Repaint"); }
  void EndDialog() override { m_calls.push_back("EndDialog"); }
  void SetTimer(int id, int milliseconds) override { m_timers[id] = milliseconds; }
  void KillTimer(int id) override { m_timers.erase(id); }
  void ShowMessage(const std::string& text, std::uint32_t code, const std::string& caption) override;
  bool AskQuestion(const std::string& text, const std::string& title) override;
  bool RunAuthenticationDialog(CAuthenticationRequest& request) override;
  void BroadcastLanguageChanged() override { m_calls.push_back("BroadcastLanguageChanged"); }

  bool Called(const std::string& call) const;

  WindowId m_windowId = 1000;
  std::vector<std::string> m_calls;
  int m_updates = 0;
  int m_applyTexts = 0;
  bool m_replaceEnabled = false;
  std::map<int, int> m_timers;
  std::vector<std::pair<std::string, std::uint32_t>> m_messages;
  std::vector<std::string> m_questions;
  bool m_answerYes = false;
  std::vector<CAuthenticationRequest> m_authRequests;
  std::deque<std::optional<std::pair<std::string, std::string>>> m_authAnswers;
  // Called at each message (the flows pump while a message shows).
  std::function<void()> m_onMessage;
};

// A clipboard in memory, with the delayed text's requests counted.
class MemoryClipboard : public IClipboard {
 public:
  std::vector<std::string> GetFormats() override;
  bool GetData(const std::string& format, std::string& data) override;
  bool SetFormats(std::vector<CClipboardFormat> formats) override;
  bool Clear() override;
  bool SetDelayedText(std::string utf8, std::function<void()> onRequested) override;

  // Another program reads the plain text (a paste): the delayed text is
  // rendered; "" when there is none.
  std::string PasteText();

  std::vector<CClipboardFormat> m_formats;
  bool m_delayed = false;
  std::function<void()> m_onRequested;
  bool m_refuseSet = false;  // SetFormats and SetDelayedText fail
};

// The desktop of the model tests: windows by id, keys sent recorded, and a
// target application in window kTargetWindow with a text field whose
// selection Ctrl+C copies and Ctrl+V replaces.
class FakeDesktop : public IDesktop {
 public:
  static constexpr WindowId kTargetWindow = 77;

  explicit FakeDesktop(MemoryClipboard& clipboard) : m_clipboard(clipboard) {}
  WindowId GetForegroundWindow() override { return m_foreground; }
  bool IsWindow(WindowId window) override;
  bool IsOwnWindow(WindowId window) override { return window != 0 && window == m_ownWindow; }
  std::uint32_t GetWindowProcessId(WindowId window) override { return static_cast<std::uint32_t>(window); }
  std::vector<std::string> GetWindowClass(WindowId window) override;
  bool ActivateWindow(WindowId window) override;
  void SetTopMost(WindowId window, bool topMost) override;
  bool IsAnyKeyDown(std::span<const std::uint8_t> keys) override;
  CKeyboardState GetKeyboardState() override { return {}; }
  bool SendKey(std::uint8_t vk, bool down) override;
  bool OpenUrl(const std::string& url) override {
    m_opened.push_back(url);
    return true;
  }

  MemoryClipboard& m_clipboard;
  WindowId m_foreground = kTargetWindow;
  WindowId m_ownWindow = 1000;
  std::vector<WindowId> m_windows = {kTargetWindow, 1000};
  std::string m_targetClass = "kwrite";
  // The target's text field: its text and the selected part.
  std::string m_fieldText = "Das  Haus\n steht";
  std::string m_selection = "  Haus\n";
  bool m_targetCopies = true;   // Ctrl+C copies the selection
  bool m_targetPastes = true;   // Ctrl+V reads the clipboard
  // Keys reported down for this many IsAnyKeyDown calls.
  int m_keysDownPolls = 0;
  std::vector<std::string> m_keys;  // "+17", "-67": press or release of a virtual key
  std::vector<std::pair<WindowId, bool>> m_topMost;
  std::vector<WindowId> m_activated;
  std::vector<std::string> m_opened;

 private:
  bool m_ctrl = false;
  bool m_shift = false;
};

// Hot keys in memory; an id whose combination is in `m_taken` fails with `m_failure`.
class FakeHotKeys : public IHotKeys {
 public:
  int AddAtom(std::string_view name) override;
  bool RegisterHotKey(int id, std::uint32_t modifiers, std::uint8_t vk, CHotKeyError& error) override;
  bool UnregisterHotKey(int id) override { return m_registered.erase(id) > 0; }
  void SetHandler(std::function<void(int id)> handler) override { m_handler = std::move(handler); }
  void Press(int id) {
    if (m_handler) m_handler(id);
  }

  std::map<std::string, int> m_atoms;
  std::map<int, std::pair<std::uint32_t, std::uint8_t>> m_registered;
  std::vector<std::pair<std::uint32_t, std::uint8_t>> m_taken;
  CHotKeyError m_failure{CHotKeyError::Kind::Taken, "BadAccess (attempt to access private resource denied) (0xa)"};
  std::function<void(int)> m_handler;
};

// An event loop that never waits; it adds up the prescribed pauses and runs
// `m_onPump` at each pump (events arriving in the middle of a flow).
class FakeLoop : public IEventLoop {
 public:
  void PumpMessages() override {
    ++m_pumps;
    if (m_onPump) m_onPump();
  }
  void Sleep(int milliseconds) override {
    m_slept += milliseconds;
    m_clock += milliseconds;
  }
  void Idle() override {
    ++m_idles;
    m_clock += 1;  // a polling pass takes its time
    PumpMessages();
  }
  std::int64_t Seconds() override { return m_clock / 1000; }
  // Without m_duringRequest the work runs at once; with it, the work runs on
  // a thread of its own while m_duringRequest (what arrives on the tool's
  // thread meanwhile) runs here.
  void RunAside(const std::function<void()>& work) override {
    ++m_asides;
    if (!m_duringRequest) {
      work();
      return;
    }
    std::thread worker(work);
    m_duringRequest();
    worker.join();
  }

  int m_asides = 0;
  std::function<void()> m_duringRequest;
  int m_pumps = 0;
  int m_idles = 0;
  std::int64_t m_slept = 0;
  std::int64_t m_clock = 0;  // ms
  std::function<void()> m_onPump;
};

// A search reply document with results of (word, relation, parts).
std::string ReplyXml(const std::string& searchId, const std::string& sessionId,
                     const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>& results);
// An error reply with the given children (name, text), in order.
std::string ErrorXml(const std::vector<std::pair<std::string, std::string>>& children);

// The settings dialog applied with `deEn` for DE->EN, the rest as stored:
// the hot keys are given back, the dialog stores its combinations, and the
// tool then takes them, as its window does.
void ApplySettingsHotKey(CQuickSearchModel& model, const CHotKeyCombination& deEn);

}  // namespace qs_test
