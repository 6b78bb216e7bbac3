#pragma once
// How the setups and uninstallers run programs, on the system's runner
// (platform/process/ChildProcess.h): from an argument list, never looked up
// on PATH (a bare name is refused, so the system's tools are named by their
// absolute paths), hidden, and waited for in cycles of 500 ms up to a limit,
// after which the program is killed and reported as still active.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/ChildProcess.h"

namespace setup {

using platform::CChildProcess;
using platform::CDaemonIdentity;
using platform::IsProcessRunning;
using platform::StartDaemon;
using platform::StartDaemonAs;

// The exit code reported for a program that was still running when its
// limit passed (and was killed), or that could not be started: the code a
// process that is still active reports (STILL_ACTIVE).
inline constexpr int kStillActive = 259;

// Called once per wait cycle (about every 500 ms) while a program runs.
using WaitCycleCallback = std::function<void()>;

// Runs argv hidden and waits for it in cycles of at most 500 ms, for at most
// `seconds` in all; a program still running then is killed. Returns its exit
// code, or kStillActive when it was killed for the time or could not be
// started (seconds of 0 or less: the program is killed at once).
int RunAndWaitArgv(const std::vector<std::string>& argv, int seconds, const std::filesystem::path& workingFolder = {},
                   const WaitCycleCallback& perCycle = {});

// Starts argv hidden without waiting for it, as StartDaemon with no error
// log (the program runs on after this one). True when it started.
bool StartDetached(const std::vector<std::string>& argv, const std::filesystem::path& workingFolder = {});

// `text` as one word of a shell command line, for messages that tell a user
// what to type: unchanged when it holds only letters, digits and "/._-+",
// else in single quotes (a quote in it written as '\'').
std::string ShellWord(std::string_view text);

}  // namespace setup
