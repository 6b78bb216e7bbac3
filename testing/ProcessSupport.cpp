/*
 * Starts programs as child processes, talks to them over pipes and waits for them with time
 * limits, and drives automation objects by name. Spawn and WaitChild carry the one-shot runs and
 * the script session: the first wires standard input and output, the second collects the exit code
 * or kills at the deadline. Deadlines use the steady clock, so a change of the system time does
 * not move them. The classes own their pipe ends and child processes and give them up in their
 * destructors.
 */
#include "testing/ProcessSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/registry/Registry.h"

extern char** environ;

namespace accessor_test {

using Clock = std::chrono::steady_clock;

// A hard link avoids copying the program but needs both paths on one file system; when linking
// fails, the program is copied instead.
void InstallAccessor(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::error_code ec;
  std::filesystem::create_hard_link(KELMORAD_ACCESSOR, folder / "KelmoradAccessor", ec);
  if (ec) {
    std::filesystem::copy_file(KELMORAD_ACCESSOR, folder / "KelmoradAccessor",
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::filesystem::copy_file(KELMORAD_SORTWORD_INI_FILE, folder / "Sortword.ini",
                             std::filesystem::copy_options::overwrite_existing);
}

namespace {

// A negative descriptor connects that stream to /dev/null; standard error is inherited. Returns -1
// when the program could not be started.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int stdinFd, int stdoutFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate on 0 or 1 does not carry the close-on-exec flag, so the child keeps just these
  // ends, while the pipe descriptors opened with O_CLOEXEC vanish at exec.
  if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  // The pointers are taken once `all` is complete, because growing the vector could move the
  // strings. The argument list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Polls for the exit every 10 ms. Nothing is returned for a child that was never started, cannot
// be waited for or had to be killed.
std::optional<int> WaitChild(pid_t pid, Clock::time_point end) {
  if (pid <= 0) return std::nullopt;  // never started: kill(-1) would end every process of the user
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // A death by signal is given as 128 plus the signal number, as shells do: SIGKILL (9) becomes
    // 137.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return std::nullopt;
    if (Clock::now() >= end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
}

}  // namespace

std::optional<int> RunProgram(const std::string& program, const std::vector<std::string>& args, milliseconds timeout) {
  const pid_t pid = Spawn(program, args, -1, -1);
  if (pid < 0) return std::nullopt;
  return WaitChild(pid, Clock::now() + timeout);
}

// Input and output are served in one loop. Writing all the input first could deadlock: a child
// blocked on a full output pipe stops reading its input.
std::string RunWithInput(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         milliseconds timeout) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return {};
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  // The parent closes its copies of the child's ends right after the start. If it kept out[1], the
  // read below would never see the end of the output.
  const pid_t pid = Spawn(program, args, in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  const auto end = Clock::now() + timeout;
  std::string output;
  std::size_t written = 0;
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  bool inputOpen = true;
  for (;;) {
    // Closing the pipe is how the child learns that its input has ended. Empty input is closed on
    // the first turn.
    if (inputOpen && written == input.size()) {
      ::close(in[1]);
      inputOpen = false;
    }
    // poll ignores an entry with descriptor -1, so after the input is closed this waits for output
    // alone.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {inputOpen ? in[1] : -1, POLLOUT, 0}};
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    ::poll(fds, 2, static_cast<int>(left));
    if (fds[1].revents & (POLLOUT | POLLERR)) {
      const ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A failed write counts the input as finished; the next turn closes the pipe, and output is
      // still collected.
      if (n < 0) written = input.size();
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char chunk[4096];
      const ssize_t n = ::read(out[0], chunk, sizeof chunk);
      // Zero bytes mean that every holder of the write end has closed it, which is the normal way
      // out of the loop.
      if (n <= 0) break;
      output.append(chunk, static_cast<std::size_t>(n));
    }
  }
  if (inputOpen) ::close(in[1]);
  ::close(out[0]);
  // Both pipes are closed by now, so a child still running meets end of input or a broken output.
  // It gets up to 30 seconds more before it is killed, and its exit code is not passed on.
  if (pid > 0) WaitChild(pid, Clock::now() + milliseconds(30000));
  return output;
}

// If a pipe cannot be made, the members stay at -1; Ask then fails at once and the destructor has
// nothing to do.
ScriptSession::ScriptSession(const std::string& program, const std::vector<std::string>& args) {
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  m_pid = Spawn(program, args, in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  m_in = in[1];
  m_out = out[0];
}

// The input is closed before the wait, because a script reading its standard input ends at end of
// file; the other order could use up the whole 30 seconds.
ScriptSession::~ScriptSession() {
  if (m_in >= 0) ::close(m_in);
  if (m_out >= 0) ::close(m_out);
  if (m_pid > 0) WaitChild(m_pid, Clock::now() + milliseconds(30000));
}

// Makes one read of at most 4096 bytes, so an answer may need several calls. False covers the
// deadline, the end of the output and a failed read alike.
bool ScriptSession::ReadSome(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
  if (left <= 0) return false;
  pollfd fd{m_out, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::read(m_out, chunk, sizeof chunk);
  if (n <= 0) return false;
  m_buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::string ScriptSession::Ask(const std::string& line, milliseconds timeout, bool* failed) {
  // Failure is assumed from the start and withdrawn only where a whole answer is returned, so the
  // early returns need no code of their own. This also lets a caller tell an empty answer from
  // none.
  if (failed != nullptr) *failed = true;
  const std::string text = line + "\n";
  if (m_pid <= 0 || ::write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
  const auto end = Clock::now() + timeout;
  for (;;) {
    // One whole answer: "OK <n>" and n bytes and a line end, or one line.
    const std::size_t head = m_buffer.find('\n');
    if (head != std::string::npos) {
      if (m_buffer.rfind("OK ", 0) != 0) {
        const std::string answer = m_buffer.substr(0, head);
        m_buffer.erase(0, head + 1);
        if (failed != nullptr) *failed = false;
        return answer;
      }
      // The length counts the result's bytes, so a result may itself contain line ends. For "OK
      // 5\nHello\n" the head ends at index 4, and 4 + 1 + 5 + 1 = 11 bytes must be there before
      // the answer is taken. Until then they stay in the buffer and more is read.
      const std::size_t length = std::strtoul(m_buffer.c_str() + 3, nullptr, 10);
      if (m_buffer.size() >= head + 1 + length + 1) {
        const std::string answer = m_buffer.substr(head + 1, length);
        m_buffer.erase(0, head + 1 + length + 1);
        if (failed != nullptr) *failed = false;
        return answer;
      }
    }
    if (!ReadSome(end)) return {};
  }
}

bool ScriptSession::PollUntil(const std::string& line, const std::string& wanted, milliseconds timeout, int pause) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    bool failed = false;
    if (Ask(line, timeout, &failed) == wanted) return true;
    if (failed || Clock::now() >= end) return false;
    // The pause is itself a script line. Its answer is read and dropped here, so that the next
    // answer again belongs to `line`.
    Ask("Sleep " + std::to_string(pause), timeout);
  }
}

// Splits a whole output by the same format that Ask reads piecemeal. "OK 3\na\nb\nERR x\n" gives
// "a\nb" and "ERR x": the result starts at 5, and skipping 3 + 1 bytes puts the next head at 9. A
// last line without a line end is dropped.
std::vector<std::string> ParseAnswers(const std::string& output) {
  std::vector<std::string> answers;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = output.find('\n', at);
    if (end == std::string::npos) break;
    const std::string head = output.substr(at, end - at);
    at = end + 1;
    if (head.rfind("OK ", 0) == 0) {
      const std::size_t length = std::strtoul(head.c_str() + 3, nullptr, 10);
      answers.push_back(output.substr(at, length));
      at += length + 1;
    } else {
      answers.push_back(head);
    }
  }
  return answers;
}

std::set<std::string> DumpClassesRoot() {
  std::set<std::string> out;
  // The walk calls itself for each subkey, which is why it is a named std::function. A key that
  // cannot be opened is left out together with everything below it.
  std::function<void(const std::string&)> walk = [&](const std::string& path) {
    platform::RegistryKey key;
    if (platform::RegistryKey::Open(platform::HKEY_CLASSES_ROOT, path, key) != platform::RegResult::Ok) return;
    if (!path.empty()) out.insert("HKCR\\" + path);
    std::vector<platform::RegValueData> values;
    key.EnumValues(values);
    for (const auto& v : values) {
      std::string data = v.data;
      // Only texts lose their NUL, and only one; data of other types goes into the set byte for
      // byte.
      if (v.type == platform::REG_SZ && !data.empty() && data.back() == '\0') data.pop_back();
      out.insert("HKCR\\" + path + ":" + v.name + "=" + data);
    }
    std::vector<std::string> names;
    key.EnumKeys(names);
    for (const std::string& name : names) walk(path.empty() ? name : path + "\\" + name);
  };
  walk("");
  return out;
}

// Asking for method and property get together lets one helper serve both kinds of member. A failed
// call yields a text with the error, which a failing comparison then shows.
std::string CallText(COleDispatchDriver& object, const char* name, std::initializer_list<platform::CVariant> args) {
  platform::CVariant result;
  const platform::HRESULT hr =
      object.InvokeByName(name, platform::wire::DISPATCH_METHOD | platform::wire::DISPATCH_PROPERTYGET,
                          platform::VT_BSTR, &result, std::span<const platform::CVariant>(args.begin(), args.size()));
  return platform::SUCCEEDED(hr) ? result.Text() : "<call failed: " + platform::HResultText(hr) + ">";
}

// A failed call gives -1000. WaitFlag relies on this: a call that fails is simply not 1 yet, so
// polling goes on.
int CallInt(COleDispatchDriver& object, const char* name, std::initializer_list<platform::CVariant> args) {
  platform::CVariant result;
  const platform::HRESULT hr =
      object.InvokeByName(name, platform::wire::DISPATCH_METHOD | platform::wire::DISPATCH_PROPERTYGET,
                          platform::VT_I4, &result, std::span<const platform::CVariant>(args.begin(), args.size()));
  return platform::SUCCEEDED(hr) ? result.I4() : -1000;
}

bool WaitFlag(COleDispatchDriver& object, const char* name, milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    if (CallInt(object, name) == 1) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

// Reads /proc, so it also works for processes that are not children of this one, which waitpid
// cannot wait for.
bool WaitProcessGone(pid_t pid, milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The program name stands in parentheses and may hold spaces or parentheses itself, so the
    // state is looked up after the last one. In "12 (a b) Z 1" that is index 7, and the state is
    // at 9. A zombie counts as gone, as it has ended and merely waits for its parent.
    const std::size_t close = text.rfind(')');
    if (!stat || text.empty() || (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z')) {
      return true;
    }
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

namespace {
std::filesystem::path MakeFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  return folder;
}
}  // namespace

// `env` is declared before `host`, so its path is ready here and its folder outlives the host
// process. The host's folder must exist before the host is constructed, since that constructor
// puts files into it.
NetworkSetup::NetworkSetup(const std::string& name)
    : env(name), host(MakeFolder(env.Path() / "host"), server_test::FreePort()) {}

// The accessor folder is filled only once the host accepts connections. Its configuration names
// the host's port, and it receives the host's own key file.
bool NetworkSetup::Start() {
  if (!host.Start() || !host.WaitListening()) return false;
  InstallAccessor(Program());
  WriteConfig(Program(), NetworkConfig(host.Port()));
  std::filesystem::copy_file(env.Path() / "host" / "Kelmorad.key", Program() / "Kelmorad.key",
                             std::filesystem::copy_options::overwrite_existing);
  return true;
}

ServerReaper::~ServerReaper() {
  pid_t pid = m_pid;
  if (m_object != nullptr && m_object->IsAttached()) {
    // The process id has to be read while the object is still attached; it is released in the next
    // step. An id given to Watch takes precedence.
    if (pid <= 0) pid = m_object->ServerProcessId();
    m_object->ReleaseDispatch();
  }
  if (pid > 0 && !WaitProcessGone(pid, milliseconds(30000))) ::kill(pid, SIGKILL);
}

ChildWithInput::ChildWithInput(const std::string& program, const std::vector<std::string>& args) {
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  m_pid = Spawn(program, args, in[0], -1);
  ::close(in[0]);
  m_input = in[1];
}

// The child is killed before its input is closed, so it ends by the signal and not by reading end
// of file.
ChildWithInput::~ChildWithInput() {
  Kill();
  if (m_input >= 0) ::close(m_input);
}

void ChildWithInput::Write(const std::string& text) {
  if (m_input >= 0) (void)!::write(m_input, text.data(), text.size());
}

void ChildWithInput::Kill() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  // After the child is reaped its number may be given to another process. Resetting it makes a
  // second Kill, such as the destructor's, do nothing.
  m_pid = -1;
}

}  // namespace accessor_test
