#pragma once
// SIGTERM and SIGINT for programs with windows: the signal only wakes the
// event loop (through a pipe, the one thing a handler may safely do), and
// `action` then runs on the GUI thread, where it may end the program as its
// own exit command does.
#include <functional>

class QObject;

namespace platform {

// Installs the handlers; `action` runs once per signal while `context`
// lives. Call once per program, after the QApplication exists. False when
// the pipe could not be made (the signals then keep their default action).
bool OnTerminationSignals(QObject* context, std::function<void()> action);

}  // namespace platform
