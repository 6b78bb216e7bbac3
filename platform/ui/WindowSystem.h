#pragma once
// Whether a program can open windows here. A QApplication that cannot reach
// its window system (no X11 or Wayland display, or one that does not answer)
// ends the program inside Qt ("could not connect to display", SIGABRT)
// before the program can say anything. Programs that can also run or at
// least explain themselves without windows ask first.
namespace platform {

// True when a QApplication made now with the program's arguments would
// reach its window system: the one Qt picks from its options (-platform,
// -display), QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY and the session, as
// Qt picks it. Tried by a copy of this process that makes one and ends
// (its output and a core dump suppressed), so call it before this process
// makes its own QApplication or starts a thread.
bool CanShowWindows(int argc, char** argv);

}  // namespace platform
