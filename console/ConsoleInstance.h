#pragma once
// The console runs once per user. A console that starts while another runs
// asks that one to show itself and ends; the running console is found by
// the title and window handle it recorded under HKCU Window\ (the message
// bus's handle of its main window), so a stale record, whose handle belongs
// to no such window any more, never blocks a start.
//
// Every console holds the user's console lock (a lock file the kernel
// releases when the holder ends in any way), so two consoles started at the
// same moment cannot both run, and a crashed console leaves nothing that
// stops the next one.
#include <chrono>
#include <functional>
#include <string_view>

#include "platform/instance/SingleInstance.h"

// The name of the console's lock.
inline constexpr std::string_view kConsoleLockName = "AdminDesk";

enum class ConsoleStart {
  Run,             // no other console: this one runs
  ShowedRunning,   // the running console was asked to show itself: end
  AlreadyRunning,  // another console holds the lock but could not be reached in time: end
};

// The decision for a console whose lock attempt gave `lock`: with the lock
// it runs; when another holds it, `postShow` (the show request to the
// recorded console) is tried until it succeeds or `patience` passes (the
// other may still be starting); when no lock could be had at all, the
// recorded console alone decides (one try).
ConsoleStart DecideConsoleStart(platform::SingleInstanceLock::State lock, const std::function<bool()>& postShow,
                                std::chrono::milliseconds patience);

// Posts the show request (0x1700) to the console recorded under HKCU
// Window\ (title and handle) of the default registry base; false when the
// record is missing or stale.
bool PostShowToRecordedConsole();
