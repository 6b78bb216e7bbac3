/*
 * Starts programs as child processes, reads their output through a pipe and waits for them with
 * deadlines. ChildProcess carries the rest: RunAndCapture drains one to the end of its output,
 * XvfbServer keeps one running, and HaveProgram asks one for an answer. WaitExit is the one place
 * that reaps a child and records its exit code, and the other methods rely on that record.
 */
#include "platform/testing/ProgramSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace platform::testing {
namespace {

// Inherited entries that env replaces are left out, so no name reaches the child twice with two
// values.
std::vector<std::string> Environment(const std::map<std::string, std::string>& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (env.count(name) == 0) out.push_back(entry);
  }
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env, bool captureOutput) {
  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings themselves, so argStrings must not change or go away
  // before the spawn; the same holds for envStrings.
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = Environment(env);
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of started programs; the duplicate made on descriptor 1
  // doesn't inherit that flag, so the child keeps just its standard output.
  if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  }
  pid_t pid = -1;
  // The program is taken as a path, without a search along PATH. When the spawn fails, m_pid stays
  // -1 and Started() is false.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) m_pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or reading would never see the end of the output after the
  // child is gone.
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  m_out = pipeFds[0];
}

ChildProcess::~ChildProcess() {
  if (m_pid > 0 && !m_exit) Stop(milliseconds(30000));
  if (m_out >= 0) ::close(m_out);
}

std::optional<int> ChildProcess::WaitExit(milliseconds timeout) {
  // Once reaped, the pid may belong to another process, so a recorded exit code ends the matter
  // here and in Stop and Kill.
  if (m_exit || m_pid <= 0) return m_exit;
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
      // A child that ends with code 3 gives 3; one ended by SIGKILL (9) gives 128 + 9 = 137.
      m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return m_exit;
    }
    if (done < 0 || std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// A zero timeout makes a single check, which also reaps the child if it has just ended.
bool ChildProcess::Running() { return m_pid > 0 && !WaitExit(milliseconds(0)); }

std::optional<int> ChildProcess::Stop(milliseconds grace) {
  if (m_pid <= 0 || m_exit) return m_exit;
  ::kill(m_pid, SIGTERM);
  if (auto code = WaitExit(grace)) return code;
  Kill();
  return m_exit;
}

void ChildProcess::Kill() {
  if (m_pid <= 0 || m_exit) return;
  ::kill(m_pid, SIGKILL);
  WaitExit(milliseconds(30000));
}

std::optional<std::string> ChildProcess::ReadLine(milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Buffered lines are served first, even with no time left, since one read may bring several
    // lines.
    const std::size_t newline = m_buffer.find('\n');
    if (newline != std::string::npos) {
      std::string line = m_buffer.substr(0, newline);
      m_buffer.erase(0, newline + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (m_out < 0 || left <= 0) return std::nullopt;
    pollfd fd = {m_out, POLLIN, 0};
    // A timeout or an interrupting signal leads back to the top, where the remaining time is
    // worked out again.
    if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[512];
    const ssize_t n = ::read(m_out, chunk, sizeof chunk);
    // Zero means that every write end is closed, so no further line can come.
    if (n <= 0) return std::nullopt;
    m_buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

RunResult RunAndCapture(const std::string& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env, milliseconds timeout) {
  ChildProcess child(program, args, env, true);
  RunResult result;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
    // Each line gets what is left of the one overall deadline, not a fresh timeout.
    const auto line = child.ReadLine(left);
    if (!line) break;
    result.output += *line + "\n";
  }
  // Output can end before the process does, so its exit gets a wait of its own. If that passes
  // too, exitCode stays empty and the destructor of child ends the process.
  result.exitCode = child.WaitExit(milliseconds(30000));
  return result;
}

XvfbServer::XvfbServer() {
  // Xvfb picks a free display and tells its number on the given descriptor.
  m_process = std::make_unique<ChildProcess>(
      "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
      std::map<std::string, std::string>{}, true);
  if (!m_process->Started()) return;
  // The line "99" becomes the display ":99". Without a line in time the display stays empty, and
  // Started() reports false.
  if (const auto line = m_process->ReadLine(milliseconds(60000)); line && !line->empty()) m_display = ":" + *line;
}

bool HaveProgram(const std::string& program) {
  return RunAndCapture("/usr/bin/which", {program}, {}, milliseconds(30000)).exitCode == 0;
}

bool PollUntil(const std::function<bool()>& probe, milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The probe runs before the clock is checked, so it is tried at least once, even with a zero
    // timeout.
    if (probe()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(100));
  }
}

}  // namespace platform::testing
