#include "foundation/install/EndPrograms.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "foundation/install/ProcessTable.h"
#include "platform/automation/LocalSocket.h"
#include "platform/fs/Locations.h"
#include "platform/text/Cp1252.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path kProc = "/proc";

struct Target {
  pid_t pid = 0;
  platform::UniqueFd pidfd;  // invalid where the kernel has none
  bool skipped = false;      // turned out not to be one of the programs
};

std::string ProgramKey(std::string_view programName) {
  return platform::MakeUpper1252(platform::ProgramFileName(programName));
}

// What process `pid` is right now, for `programs` (keys).
enum class Identity {
  Ours,     // a process of one of the programs that we may end
  Other,    // another program (or another user's)
  Unknown,  // gone, or no program file to read: a process that is ending has none any more
};

Identity Identify(pid_t pid, const std::vector<std::string>& programs) {
  ProcessEntry entry;
  if (!ReadProcessEntry(kProc, pid, entry) || entry.exePath.empty()) return Identity::Unknown;
  if (::geteuid() != 0 && entry.uid != ::geteuid()) return Identity::Other;
  const std::string key = platform::MakeUpper1252(ProgramFileOf(entry.exePath));
  return std::find(programs.begin(), programs.end(), key) != programs.end() ? Identity::Ours : Identity::Other;
}

bool Qualifies(pid_t pid, const std::vector<std::string>& programs) {
  return Identify(pid, programs) == Identity::Ours;
}

bool PidfdExited(int pidfd) {
  pollfd p{pidfd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

bool Exited(const Target& target) {
  if (target.pidfd.Valid()) return PidfdExited(target.pidfd.Get());
  ProcessEntry entry;
  return !ReadProcessEntry(kProc, target.pid, entry);  // gone, or a zombie
}

// Sends `signal` when the process is still one of `programs`. A process that
// became another program is marked skipped.
void Signal(Target& target, int signal, const std::vector<std::string>& programs) {
  if (Exited(target)) return;
  const Identity identity = Identify(target.pid, programs);
  if (identity == Identity::Other) {
    // Read again after its end: the id may belong to a newcomer already.
    if (!Exited(target)) target.skipped = true;
    return;
  }
  if (target.pidfd.Valid()) {
    // Still the process the pidfd holds, so what was read above was its own;
    // one without a program file is ending, and the signal reaches only it.
    if (PidfdExited(target.pidfd.Get())) return;
    ::syscall(SYS_pidfd_send_signal, target.pidfd.Get(), signal, nullptr, 0u);
  } else if (identity == Identity::Ours) {
    ::kill(target.pid, signal);
  }
}

// Waits until every target that is not skipped has exited, or `deadline`.
// A target that became another program meanwhile (exec) is skipped: no copy
// of the programs is left to wait for.
void WaitAll(std::vector<Target>& targets, const std::vector<std::string>& programs, Clock::time_point deadline) {
  for (;;) {
    std::vector<pollfd> fds;
    for (Target& target : targets) {
      if (target.skipped || Exited(target)) continue;
      if (Identify(target.pid, programs) == Identity::Other) {
        if (!Exited(target)) target.skipped = true;
        continue;
      }
      fds.push_back({target.pidfd.Valid() ? target.pidfd.Get() : -1, POLLIN, 0});
    }
    if (fds.empty()) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    // The process table is looked at again every 20 ms (pidfds wake us at once).
    ::poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(left, 20)));
  }
}

Target MakeTarget(pid_t pid) {
  Target target;
  target.pid = pid;
  const long fd = ::syscall(SYS_pidfd_open, pid, 0u);
  if (fd >= 0) target.pidfd.Reset(static_cast<int>(fd));
  return target;
}

EndProgramsResult EndTargets(std::vector<Target>& targets, const std::vector<std::string>& programs,
                             const EndProgramsOptions& options) {
  for (Target& target : targets) Signal(target, SIGTERM, programs);
  WaitAll(targets, programs, Clock::now() + options.termWait);
  for (Target& target : targets) {
    if (!target.skipped) Signal(target, SIGKILL, programs);
  }
  WaitAll(targets, programs, Clock::now() + options.killWait);
  EndProgramsResult result;
  for (const Target& target : targets) {
    if (target.skipped) continue;
    (Exited(target) ? result.ended : result.notEnded).push_back(target.pid);
  }
  return result;
}

bool Spared(pid_t pid, const EndProgramsOptions& options) {
  if (pid == ::getpid() || std::find(options.spare.begin(), options.spare.end(), pid) != options.spare.end()) {
    return true;
  }
  if (options.onlyBelow.empty()) return false;
  ProcessEntry entry;
  if (!ReadProcessEntry(kProc, pid, entry) || entry.exePath.empty()) return true;
  // Whole names: "/r/opt" does not hold "/r/optx/DictHost".
  const std::filesystem::path folder = options.onlyBelow.lexically_normal();
  const std::filesystem::path program = std::filesystem::path(entry.exePath).lexically_normal();
  auto f = folder.begin();
  auto p = program.begin();
  for (; f != folder.end() && !f->empty(); ++f, ++p) {
    if (p == program.end() || *p != *f) return true;
  }
  return false;
}

}  // namespace

bool IsProgramFile(std::string_view fileName, std::string_view programName) {
  return !programName.empty() && platform::MakeUpper1252(fileName) == ProgramKey(programName);
}

EndProgramsResult EndPrograms(const std::vector<std::string>& programNames, const EndProgramsOptions& options) {
  std::vector<std::string> programs;
  for (const std::string& name : programNames) {
    if (!name.empty()) programs.push_back(ProgramKey(name));
  }
  std::vector<pid_t> ids;
  if (programs.empty() || !ListProcessIds(kProc, ids)) return {};
  std::vector<Target> targets;
  for (const pid_t pid : ids) {
    if (Spared(pid, options) || !Qualifies(pid, programs)) continue;
    targets.push_back(MakeTarget(pid));
  }
  return EndTargets(targets, programs, options);
}

bool EndProcess(pid_t pid, std::string_view programName, const EndProgramsOptions& options) {
  if (pid <= 0 || programName.empty() || Spared(pid, options)) return false;
  const std::vector<std::string> programs = {ProgramKey(programName)};
  if (!Qualifies(pid, programs)) return false;
  std::vector<Target> targets;
  targets.push_back(MakeTarget(pid));
  const EndProgramsResult result = EndTargets(targets, programs, options);
  return !result.ended.empty();
}
