#include "quicksearch/tests/quicksearch_support.h"

#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "foundation/LanguageSupport.h"
#include "foundation/RegValue.h"
#include "platform/strings/StringTable.h"
#include "quicksearch/QuickSearchModel.h"
#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/QuickSearchSettingsModel.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/VirtualKeys.h"

namespace fs = std::filesystem;

namespace qs_test {

PrivateHome::PrivateHome(const std::string& name) {
  // The process id and the name keep homes of parallel runs and different tests apart. The temp
  // folder is looked up before TMPDIR is redirected below; the destructor unsets TMPDIR again, so
  // a later home does not land inside this one.
  m_path = fs::temp_directory_path() / ("kelmorad-qs-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(m_path);
  fs::create_directories(m_path / "registry");
  ::setenv("KELMORAD_REGISTRY_DIR", (m_path / "registry").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (m_path / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (m_path / "config").c_str(), 1);
  ::setenv("KELMORAD_DRIVE_ROOT", (m_path / "drives").c_str(), 1);
  ::setenv("TMPDIR", (m_path / "tmp").c_str(), 1);
  // TMPDIR has to name an existing folder, or fs::temp_directory_path fails.
  fs::create_directories(m_path / "tmp");
  platform::ClearStringTable();
  // Comes after the variables are set, so whatever it looks up through them belongs to this home.
  InitQuickSearchProcess();
}

PrivateHome::~PrivateHome() {
  std::error_code ec;
  // A test may have taken rights away from the home folder, which would stop the removal. The
  // error_code overloads keep the destructor from throwing.
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(m_path, ec);
  ::unsetenv("KELMORAD_REGISTRY_DIR");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("KELMORAD_DRIVE_ROOT");
  ::unsetenv("TMPDIR");
}

std::string PrivateHome::AllFileBytes() const {
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(m_path)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    // An empty file sets the stream's fail bit here, but str() still returns "", so it simply adds
    // nothing.
    bytes << in.rdbuf();
    all += bytes.str();
  }
  return all;
}

HttpResponder::HttpResponder() : m_server(std::make_unique<httplib::Server>()) {
  // Binding on the calling thread makes the port known before the listening thread starts, so
  // Port() and BaseUrl() are valid once the constructor returns.
  m_port = m_server->bind_to_any_port("127.0.0.1");
  m_thread = std::thread([this] { m_server->listen_after_bind(); });
  // Waits for the listener to come up, but no longer than 500 times 2 ms, about a second.
  for (int i = 0; i < 500 && !m_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

HttpResponder::~HttpResponder() {
  {
    // The flag changes under the lock so that a reply between testing it and going to sleep cannot
    // miss the notification. The wake-up has to come before the join, or a stalled reply could
    // hold the server thread for up to 30 seconds.
    std::lock_guard<std::mutex> lock(m_lock);
    m_stopping = true;
  }
  m_stopped.notify_all();
  m_server->stop();
  if (m_thread.joinable()) m_thread.join();
}

void HttpResponder::Handle(const std::string& path, Handler handler) {
  // Records on the server's thread before the handler runs, so a request shows in Requests() even
  // while its reply stalls. The lock is given back first, leaving the handler free to take it.
  m_server->Get(path, [this, handler](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      RecordedRequest recorded;
      recorded.path = request.path;
      recorded.target = request.target;
      // A parameter sent more than once keeps only the last value visited.
      for (const auto& [key, value] : request.params) recorded.params[key] = value;
      m_requests.push_back(std::move(recorded));
    }
    handler(request, response);
  });
}

void HttpResponder::Reply(const std::string& path, std::string body, int status, std::string contentType) {
  Handle(path, [body, status, contentType](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, contentType.c_str());
  });
}

void HttpResponder::ReplySequence(const std::string& path, std::vector<std::string> bodies) {
  // The position is shared because the handler is copied into a std::function; all copies have to
  // advance the same counter.
  auto next = std::make_shared<std::size_t>(0);
  Handle(path, [bodies, next](const httplib::Request&, httplib::Response& response) {
    // With two bodies, requests 1, 2 and 3 get indexes 0, 1 and 1. The list needs at least one
    // entry, since size() - 1 would wrap around for an empty one.
    const std::size_t index = std::min(*next, bodies.size() - 1);
    ++*next;
    response.set_content(bodies[index], "text/xml");
  });
}

void HttpResponder::Stall(const std::string& path) {
  Handle(path, [this](const httplib::Request&, httplib::Response& response) {
    // A chunked reply announces no length, so its headers can go out before any data. The wait
    // ends at shutdown or after 30 seconds, and returning false then aborts the reply.
    response.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink&) {
      std::unique_lock<std::mutex> lock(m_lock);
      m_stopped.wait_for(lock, std::chrono::seconds(30), [this] { return m_stopping; });
      return false;
    });
  });
}

void HttpResponder::TrickleReply(httplib::Response& response, std::string body, std::chrono::milliseconds interval) {
  // Taken before the call below, because the body is moved into the lambda there and the arguments
  // have no fixed order of evaluation.
  const std::size_t length = body.size();
  response.set_content_provider(
      length, "text/xml",
      [this, body = std::move(body), interval](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        // The library calls the provider again with the next offset until the announced length is
        // sent. The first byte goes at once and each later one waits: 5 bytes at 10 ms take about
        // 40 ms. A true result from wait_for means the responder is stopping.
        if (offset > 0) {
          std::unique_lock<std::mutex> lock(m_lock);
          if (m_stopped.wait_for(lock, interval, [this] { return m_stopping; })) return false;
        }
        return sink.write(body.data() + offset, 1);
      });
}

void HttpResponder::Trickle(const std::string& path, std::string body, std::chrono::milliseconds interval) {
  Handle(path, [this, body = std::move(body), interval](const httplib::Request&, httplib::Response& response) {
    TrickleReply(response, body, interval);
  });
}

std::vector<RecordedRequest> HttpResponder::Requests() const {
  // Returns a copy made under the lock, as the server's thread may append at the same time.
  std::lock_guard<std::mutex> lock(m_lock);
  return m_requests;
}

void HttpResponder::ClearRequests() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_requests.clear();
}

std::string RecordingHost::LoadString(std::uint32_t id) const {
  return CLanguageSupport().LoadStringForLanguage(id, m_language);
}

void RecordingHost::ShowMessage(const std::string& text, std::uint32_t code, const std::string&) {
  m_messages.emplace_back(text, code);
}

bool RecordingHost::AskQuestion(const std::string& text, const std::string& title) {
  m_questions.emplace_back(text, title);
  return m_answerYes;
}

namespace {

bool AnswerAuthentication(std::deque<std::optional<std::pair<std::string, std::string>>>& answers,
                          CAuthenticationRequest& request) {
  // An empty queue and a queued empty value both cancel and leave the request untouched, but only
  // the latter uses up an entry.
  if (answers.empty()) return false;
  const auto answer = answers.front();
  answers.pop_front();
  if (!answer) return false;
  request.m_strUserName = answer->first;
  request.m_strPassword = answer->second;
  return true;
}

}  // namespace

bool RecordingHost::RunAuthenticationDialog(CAuthenticationRequest& request) {
  // Recorded before the answer is filled in, so the list shows what the dialog was opened with.
  m_authRequests.push_back(request);
  return AnswerAuthentication(m_authAnswers, request);
}

void RecordingView::ShowMessage(const std::string& text, std::uint32_t code, const std::string&) {
  m_messages.emplace_back(text, code);
  // Runs after the message is recorded, so the callback already finds it in m_messages.
  if (m_onMessage) m_onMessage();
}

bool RecordingView::AskQuestion(const std::string& text, const std::string&) {
  m_questions.push_back(text);
  return m_answerYes;
}

bool RecordingView::RunAuthenticationDialog(CAuthenticationRequest& request) {
  m_authRequests.push_back(request);
  return AnswerAuthentication(m_authAnswers, request);
}

bool RecordingView::Called(const std::string& call) const {
  return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end();
}

std::vector<std::string> MemoryClipboard::GetFormats() {
  if (m_delayed) return {kClipboardTextFormat};
  std::vector<std::string> formats;
  for (const CClipboardFormat& format : m_formats) formats.push_back(format.m_strFormat);
  return formats;
}

bool MemoryClipboard::GetData(const std::string& format, std::string& data) {
  data.clear();
  if (m_delayed) {
    if (format != kClipboardTextFormat) return false;
    // The callback runs before the text is read, and m_delayed stays set, so each further read of
    // the text calls it again.
    if (m_onRequested) m_onRequested();
    data = m_formats.empty() ? std::string() : m_formats.front().m_data;
    return true;
  }
  for (const CClipboardFormat& f : m_formats) {
    if (f.m_strFormat == format) {
      data = f.m_data;
      return true;
    }
  }
  return false;
}

bool MemoryClipboard::SetFormats(std::vector<CClipboardFormat> formats) {
  // A refused call leaves the old contents and any delayed text in place.
  if (m_refuseSet) return false;
  m_delayed = false;
  m_onRequested = nullptr;
  m_formats = std::move(formats);
  return true;
}

bool MemoryClipboard::Clear() {
  m_delayed = false;
  m_onRequested = nullptr;
  m_formats.clear();
  return true;
}

bool MemoryClipboard::SetDelayedText(std::string utf8, std::function<void()> onRequested) {
  if (m_refuseSet) return false;
  // The text is held from the start; being delayed only means that reads report themselves through
  // the callback.
  m_formats = {{kClipboardTextFormat, std::move(utf8)}};
  m_delayed = true;
  m_onRequested = std::move(onRequested);
  return true;
}

std::string MemoryClipboard::PasteText() {
  std::string text;
  return GetData(kClipboardTextFormat, text) ? text : std::string();
}

bool FakeDesktop::IsWindow(WindowId window) {
  return window != 0 && std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

std::vector<std::string> FakeDesktop::GetWindowClass(WindowId window) {
  if (window == kTargetWindow) return {m_targetClass, m_targetClass};
  return {};
}

bool FakeDesktop::ActivateWindow(WindowId window) {
  // An unknown window changes neither the foreground nor the record of activations.
  if (!IsWindow(window)) return false;
  m_activated.push_back(window);
  m_foreground = window;
  return true;
}

void FakeDesktop::SetTopMost(WindowId window, bool topMost) { m_topMost.emplace_back(window, topMost); }

bool FakeDesktop::IsAnyKeyDown(std::span<const std::uint8_t>) {
  // Each true answer uses up one poll: a count of 3 gives true three times, then false. The keys
  // asked about play no part.
  if (m_keysDownPolls <= 0) return false;
  --m_keysDownPolls;
  return true;
}

bool FakeDesktop::SendKey(std::uint8_t vk, bool down) {
  m_keys.push_back((down ? "+" : "-") + std::to_string(vk));
  if (vk == VK_CONTROL) m_ctrl = down;
  if (vk == VK_SHIFT) m_shift = down;
  const bool terminal = m_targetClass == "xterm";
  // The target answers its copy and paste keys (terminals need Shift as well).
  if (!down || m_foreground != kTargetWindow || !m_ctrl || m_shift != terminal) return true;
  if (vk == 'C' && m_targetCopies) m_clipboard.SetFormats({{kClipboardTextFormat, m_selection}});
  if (vk == 'V' && m_targetPastes) {
    const std::string pasted = m_clipboard.PasteText();
    const std::size_t at = m_fieldText.find(m_selection);
    // Replaces the first occurrence. With the default field the selection starts at 3 and is 7
    // bytes long, so "Das" and " steht" stay around the pasted text.
    if (at != std::string::npos) m_fieldText.replace(at, m_selection.size(), pasted);
    // The pasted text becomes the selection, so a second paste replaces it instead of looking for
    // the old one.
    m_selection = pasted;
  }
  return true;
}

int FakeHotKeys::AddAtom(std::string_view name) {
  auto found = m_atoms.find(std::string(name));
  if (found != m_atoms.end()) return found->second;
  // Numbers follow the order of first use, 0xC000, then 0xC001; a known name returned its old
  // number above.
  const int atom = 0xC000 + static_cast<int>(m_atoms.size());
  m_atoms.emplace(std::string(name), atom);
  return atom;
}

bool FakeHotKeys::RegisterHotKey(int id, std::uint32_t modifiers, std::uint8_t vk, CHotKeyError& error) {
  // Modifiers and key must both match for a refusal, and then nothing is registered. Otherwise the
  // id's earlier combination is overwritten.
  if (std::find(m_taken.begin(), m_taken.end(), std::make_pair(modifiers, vk)) != m_taken.end()) {
    error = m_failure;
    return false;
  }
  m_registered[id] = {modifiers, vk};
  return true;
}

std::string ReplyXml(const std::string& searchId, const std::string& sessionId,
                     const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>& results) {
  // The strings go in unescaped, so callers pass text that is already valid XML content, in bytes
  // that suit the declared ISO-8859-1.
  std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<xml>";
  if (!searchId.empty()) xml += "<searchid>" + searchId + "</searchid>";
  if (!sessionId.empty()) xml += "<sessionid>" + sessionId + "</sessionid>";
  for (const auto& [word, relation, parts] : results) {
    xml += "<result><word>" + word + "</word>";
    if (!relation.empty()) xml += "<relation>" + relation + "</relation>";
    for (const std::string& part : parts) xml += "<trans><line>" + part + "</line><part>" + part + "</part></trans>";
    xml += "</result>";
  }
  return xml + "</xml>";
}

std::string ErrorXml(const std::vector<std::pair<std::string, std::string>>& children) {
  std::string xml = "<xml><error>";
  // Names become the tags themselves and texts are not escaped; an empty list gives an empty error
  // element.
  for (const auto& [name, text] : children) xml += "<" + name + ">" + text + "</" + name + ">";
  return xml + "</error></xml>";
}

void ApplySettingsHotKey(CQuickSearchModel& model, const CHotKeyCombination& deEn) {
  model.OnSettingsOpening();
  CQuickSearchSettingsModel settings;
  // Loading comes before the change, so that DE->EN is replaced on top of the stored combinations
  // and EN->DE is passed on as loaded.
  settings.LoadHotKeys();
  settings.SetDeEnHotKey(deEn);
  settings.SaveSettings(-1);
  model.OnSettingsAccepted(model.GetLanguage(), settings.GetDeEnHotKey(), settings.GetEnDeHotKey());
}

}  // namespace qs_test
