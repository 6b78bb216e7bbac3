/*
 * Copies test programs into a throwaway folder and runs them as children whose standard output
 * comes back through a pipe. A child's constructor spawns it and keeps the read end; ReadLine
 * takes lines from there through a buffer that lasts between calls, while Wait polls for the end
 * and records how it came. After reaping, the system may give the pid to another process, so
 * m_reaped stops the destructor from killing it and Running from looking it up.
 */
#include "foundation/install/tests/process_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

extern char** environ;

namespace process_test {

ProgramFolder::ProgramFolder() {
  char pattern[] = "/tmp/kelmorad-process-test-XXXXXX";
  if (::mkdtemp(pattern) != nullptr) {
    m_path = pattern;
    // Other users' test programs run from here too.
    ::chmod(pattern, 0755);
  }
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path ProgramFolder::Copy(const std::filesystem::path& program, const std::string& name,
                                          const std::string& sub) {
  const std::filesystem::path folder = sub.empty() ? m_path : m_path / sub;
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0755);
  const std::filesystem::path target = folder / name;
  std::filesystem::copy_file(program, target, std::filesystem::copy_options::overwrite_existing);
  ::chmod(target.c_str(), 0755);
  return target;
}

Child::Child(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::vector<std::string>& wrapper) {
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 makes on
  // standard output does not carry the flag. On failure m_pid and m_out stay -1.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  std::vector<std::string> words = wrapper;
  words.push_back(program.string());
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, which must not change or grow before the
  // spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // The child starts with default signal handling and nothing blocked,
  // whatever this test program has set up.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGALRM);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // No PATH search is done, so the first word, the wrapper's when there is one, must be a path.
  if (::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0) m_pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeFds[1]);
  // The parent's write end is closed by now; left open, it would keep read from ever reporting end
  // of file.
  m_out = pipeFds[0];
}

Child::~Child() {
  if (m_pid > 0 && !m_reaped) {
    ::kill(m_pid, SIGKILL);
    int status;
    ::waitpid(m_pid, &status, 0);
  }
  if (m_out >= 0) ::close(m_out);
}

std::string Child::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Looked at before the deadline: if one read brought "a\nb\n", the next call returns "b"
    // without touching the pipe.
    if (const std::size_t end = m_buffer.find('\n'); end != std::string::npos) {
      std::string line = m_buffer.substr(0, end);
      m_buffer.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || m_out < 0) return "";
    pollfd p{m_out, POLLIN, 0};
    // Timeout and interruption both go round again, where the time left is worked out anew.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[256];
    const ssize_t got = ::read(m_out, chunk, sizeof chunk);
    if (got <= 0) return "";
    m_buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

bool Child::Wait(std::chrono::milliseconds timeout) {
  if (m_reaped) return true;
  if (m_pid <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    // WNOHANG gives 0 while the child runs. The deadline is checked afterwards, so even a zero
    // timeout looks once.
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
      m_reaped = true;
      if (WIFSIGNALED(status)) m_signal = WTERMSIG(status);
      if (WIFEXITED(status)) m_exitCode = WEXITSTATUS(status);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool Child::Running() const {
  if (m_pid <= 0 || m_reaped) return false;
  std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The state letter follows the program name in parentheses, and that name may itself hold ')'.
  // In "42 (a) b) S" the last one is at 8, the state at 10.
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

}  // namespace process_test
