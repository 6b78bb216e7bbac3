#include "client/shared/MailHelper.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/WinPath.h"
#include "platform/process/ChildProcess.h"
#include "platform/text/Cp1252.h"

namespace {

// The most of xdg-mime's answer that is read.
constexpr std::size_t kMaxOutput = 65536;

// Runs a desktop tool found on PATH; its error messages stay on this
// program's standard error.
platform::ChildRun RunTool(const std::vector<std::string>& argv, bool captureOutput, std::chrono::milliseconds limit,
                           bool killLate) {
  platform::ChildRunOptions options;
  using Output = platform::CChildProcess::Output;
  options.start.output = captureOutput ? Output::Capture : Output::Discard;
  options.start.errorsToCaller = true;
  options.start.searchPath = true;
  options.limit = limit;
  options.killAtLimit = killLate;
  options.outputLimit = kMaxOutput;
  return platform::RunChild(argv, options);
}

bool IsAddressCharacter(char c, bool domain) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') return true;
  return !domain && (c == '_' || c == '%' || c == '+');
}

}  // namespace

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
  const platform::ChildRun result = RunTool(argv, false, m_waitLimit, false);
  if (!result.started) return false;
  // Still running: the mail program's window is open and owns the mail now.
  return !result.ended || result.exitCode == 0;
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
