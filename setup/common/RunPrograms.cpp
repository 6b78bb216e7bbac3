/*
 * Runs programs from argument lists, either waiting up to a limit or leaving them running, and
 * quotes words for commands shown to a user. Execution itself is handed to the platform's child
 * process functions.
 */
#include "setup/common/RunPrograms.h"

#include <chrono>

namespace setup {

int RunAndWaitArgv(const std::vector<std::string>& argv, int seconds, const std::filesystem::path& workingFolder,
                   const WaitCycleCallback& perCycle) {
  platform::ChildRunOptions options;
  options.start.workingFolder = workingFolder;
  options.limit = std::chrono::seconds(seconds > 0 ? seconds : 0);
  options.perCycle = perCycle;
  const platform::ChildRun run = platform::RunChild(argv, options);
  // A program can also exit with 259 by itself, so that code alone does not prove a timeout.
  return run.ended ? run.exitCode : kStillActive;
}

bool StartDetached(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder) {
  return StartDaemon(argv, workingFolder, {}).has_value();
}

std::string ShellWord(std::string_view text) {
  static constexpr std::string_view kPlain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+";
  // An empty text must be quoted, since as a bare word it would vanish from the command line.
  if (!text.empty() && text.find_first_not_of(kPlain) == std::string_view::npos) return std::string(text);
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote added and the quoting reopened: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace setup
