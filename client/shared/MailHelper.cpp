#include "client/shared/MailHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/automation/LocalSocket.h"
#include "platform/fs/WinPath.h"
#include "platform/text/Cp1252.h"

extern char** environ;

namespace {

constexpr std::size_t kMaxOutput = 65536;

struct ChildResult {
  bool started = false;
  bool exited = false;   // ended within the limit
  int exitCode = -1;     // its exit code when it exited normally
  std::string output;    // its standard output (when captured), at most kMaxOutput bytes
};

// Starts argv[0] (found on PATH) with standard input from /dev/null and
// standard output captured or sent to /dev/null, and waits up to `limit`.
// A child still running then is killed when `killLate`, otherwise left
// running (and reaped in the background when it ends).
ChildResult RunChild(const std::vector<std::string>& argv, bool captureOutput, std::chrono::milliseconds limit,
                     bool killLate) {
  ChildResult result;
  int pipeFds[2] = {-1, -1};
  if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  platform::UniqueFd readEnd(pipeFds[0]);
  platform::UniqueFd writeEnd(pipeFds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (captureOutput) {
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  writeEnd.Reset();
  if (rc != 0) return result;
  result.started = true;

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    if (readEnd.Get() >= 0) {
      pollfd p{readEnd.Get(), POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char buffer[4096];
        const ssize_t n = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (n > 0) {
          const std::size_t room = kMaxOutput - result.output.size();
          result.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        } else if (n == 0 || errno != EINTR) {
          readEnd.Reset();  // end of output
        }
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result.exited = true;
      if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
      // What it wrote before it ended (a process it left behind may hold the
      // pipe open, so read only what is there).
      pollfd p{readEnd.Get(), POLLIN, 0};
      char buffer[4096];
      while (readEnd.Get() >= 0 && result.output.size() < kMaxOutput && ::poll(&p, 1, 0) > 0) {
        const ssize_t n = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (n <= 0) break;
        result.output.append(buffer, std::min(kMaxOutput - result.output.size(), static_cast<std::size_t>(n)));
      }
      return result;
    }
    if (done < 0 && errno != EINTR) return result;
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  if (killLate) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else {
    std::thread([pid] {
      int ignored = 0;
      ::waitpid(pid, &ignored, 0);
    }).detach();
  }
  return result;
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
  const ChildResult result = RunChild(argv, false, m_waitLimit, false);
  if (!result.started) return false;
  // Still running: the mail program's window is open and owns the mail now.
  return !result.exited || result.exitCode == 0;
}

std::string CMailHelper::GetDefaultMailClient() {
  const ChildResult result =
      RunChild({"xdg-mime", "query", "default", "x-scheme-handler/mailto"}, true, std::chrono::seconds(10), true);
  if (!result.exited || result.exitCode != 0) return {};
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
