#include "client/shared/MailHelper.h"

#include <QTimer>
#include <filesystem>
#include <system_error>

#include "client/shared/PrivateTempFile.h"
#include "platform/fs/WinPath.h"
#include "platform/process/ChildProcess.h"
#include "platform/text/Cp1252.h"

namespace {

// The most of xdg-mime's answer that is read.
constexpr std::size_t kMaxOutput = 65536;
// How often StartMail looks whether xdg-email has ended.
constexpr std::chrono::milliseconds kPollInterval{50};

// How a desktop tool found on PATH is started; its error messages stay on
// this program's standard error. It inherits `shares`.
platform::CChildProcess::Options ToolOptions(bool captureOutput, const CFolderShares& shares = {}) {
  platform::CChildProcess::Options options;
  using Output = platform::CChildProcess::Output;
  options.output = captureOutput ? Output::Capture : Output::Discard;
  options.errorsToCaller = true;
  options.searchPath = true;
  options.inheritedFds = shares.Descriptors();
  return options;
}

platform::ChildRun RunTool(const std::vector<std::string>& argv, bool captureOutput, std::chrono::milliseconds limit,
                           bool killLate, const CFolderShares& shares = {}) {
  platform::ChildRunOptions options;
  options.start = ToolOptions(captureOutput, shares);
  options.limit = limit;
  options.killAtLimit = killLate;
  options.outputLimit = kMaxOutput;
  return platform::RunChild(argv, options);
}

// The private folders (PrivateTempFile.h) of the attachments in the mail
// command `argv`, for the mail program to hold: such a folder stays while
// the mail program runs, also when this program ends first.
CFolderShares AttachmentShares(const std::vector<std::string>& argv) {
  std::vector<std::filesystem::path> attachments;
  for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
    if (argv[i] == "--attach") attachments.emplace_back(argv[++i]);
  }
  return CFolderShares(attachments);
}

bool IsAddressCharacter(char c, bool domain) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') return true;
  return !domain && (c == '_' || c == '%' || c == '+');
}

}  // namespace

struct CMailHelper::Pending {
  platform::CChildProcess child;
  std::chrono::steady_clock::time_point started;
  std::function<void(bool sent)> done;
};

CMailHelper::CMailHelper() = default;

CMailHelper::~CMailHelper() {
  // The mail program's window stays open; its xdg-email is reaped when it ends.
  for (const std::unique_ptr<Pending>& pending : m_pending) pending->child.Release();
}

bool CMailHelper::IsPlainMailAddress(const std::string& address) {
  const std::size_t at = address.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= address.size() || address.size() > 254) return false;
  if (address.front() == '-' || address.find('@', at + 1) != std::string::npos) return false;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i != at && !IsAddressCharacter(address[i], i > at)) return false;
  }
  return true;
}

bool CMailHelper::BuildMailCommand(const std::vector<std::string>& recipients, const std::string& subject,
                                   const std::string& body, const std::vector<std::string>& attachments,
                                   std::vector<std::string>& argv) {
  argv.clear();
  if (recipients.empty() || !IsPlainMailAddress(recipients.front())) return false;
  argv = {"xdg-email", "--utf8"};
  if (!subject.empty()) argv.insert(argv.end(), {"--subject", platform::Cp1252ToUtf8(subject)});
  if (!body.empty()) argv.insert(argv.end(), {"--body", platform::Cp1252ToUtf8(body)});
  for (const std::string& attachment : attachments) {
    // Absolute, so a path can never be read as an option.
    std::error_code ec;
    const std::filesystem::path mapped = platform::MapWindowsPath(attachment);
    const std::filesystem::path absolute = std::filesystem::absolute(mapped, ec);
    argv.insert(argv.end(), {"--attach", (ec ? mapped : absolute).lexically_normal().string()});
  }
  argv.push_back(recipients.front());
  return true;
}

bool CMailHelper::SendMail(const std::vector<std::string>& recipients, const std::string& subject,
                           const std::string& body, const std::vector<std::string>& attachments, const void*) {
  std::vector<std::string> argv;
  if (!BuildMailCommand(recipients, subject, body, attachments, argv)) return false;
  const platform::ChildRun result = RunTool(argv, false, m_waitLimit, false, AttachmentShares(argv));
  if (!result.started) return false;
  // Still running: the mail program's window is open and owns the mail now.
  return !result.ended || result.exitCode == 0;
}

void CMailHelper::StartMail(const std::vector<std::string>& recipients, const std::string& subject,
                            const std::string& body, const std::vector<std::string>& attachments,
                            std::function<void(bool sent)> done) {
  std::vector<std::string> argv;
  auto pending = std::make_unique<Pending>();
  if (!BuildMailCommand(recipients, subject, body, attachments, argv) ||
      !pending->child.Start(argv, ToolOptions(false, AttachmentShares(argv)))) {
    if (done) done(false);
    return;
  }
  pending->started = std::chrono::steady_clock::now();
  pending->done = std::move(done);
  m_pending.push_back(std::move(pending));
  if (!m_poll) {
    m_poll = std::make_unique<QTimer>();
    m_poll->setInterval(static_cast<int>(kPollInterval.count()));
    QObject::connect(m_poll.get(), &QTimer::timeout, [this] { PollPending(); });
  }
  m_poll->start();
}

void CMailHelper::PollPending() {
  // Answered after the list is settled: an answer may open a dialog, whose
  // event loop polls again.
  std::vector<std::pair<std::function<void(bool)>, bool>> answers;
  const auto now = std::chrono::steady_clock::now();
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    Pending& pending = **it;
    if (pending.child.WaitFor(std::chrono::milliseconds(0))) {
      answers.emplace_back(std::move(pending.done), pending.child.ExitCode() == 0);
    } else if (now - pending.started >= m_waitLimit) {
      // Still running: the mail program's window is open and owns the mail now.
      pending.child.Release();
      answers.emplace_back(std::move(pending.done), true);
    } else {
      ++it;
      continue;
    }
    it = m_pending.erase(it);
  }
  if (m_pending.empty()) m_poll->stop();
  for (auto& [done, sent] : answers) {
    if (done) done(sent);
  }
}

std::string CMailHelper::GetDefaultMailClient() {
  const platform::ChildRun result =
      RunTool({"xdg-mime", "query", "default", "x-scheme-handler/mailto"}, true, std::chrono::seconds(10), true);
  if (!result.ended || result.exitCode != 0) return {};
  std::string name = result.output;
  const std::size_t end = name.find_first_of("\r\n");
  if (end != std::string::npos) name.resize(end);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return platform::Utf8To1252(name);
}

std::string CMailHelper::GetOutlookExpressSignature() {
  m_marker.clear();
  return {};
}

std::string CMailHelper::GetComposeBodyText() { return {}; }
