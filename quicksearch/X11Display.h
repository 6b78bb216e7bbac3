#pragma once
// A connection of our own to the X server, and the trap that turns X
// protocol errors of a few requests into results. Each class that talks to X
// (CX11Desktop, CX11HotKeys) opens its own connection, so its requests and
// events never mix with the toolkit's.
#include <string>

typedef struct _XDisplay Display;

class CX11Display {
 public:
  // Opens `name` (null or empty: $DISPLAY); IsOpen() tells whether it worked.
  explicit CX11Display(const char* name = nullptr);
  ~CX11Display();
  CX11Display(const CX11Display&) = delete;
  CX11Display& operator=(const CX11Display&) = delete;

  bool IsOpen() const { return m_display != nullptr; }
  Display* Get() const { return m_display; }

 private:
  Display* m_display = nullptr;
};

// While alive, X errors of `display` are recorded instead of reported (the
// previous handler comes back at the end). Use on the X thread only.
class CX11ErrorTrap {
 public:
  explicit CX11ErrorTrap(Display* display);
  ~CX11ErrorTrap();
  CX11ErrorTrap(const CX11ErrorTrap&) = delete;
  CX11ErrorTrap& operator=(const CX11ErrorTrap&) = delete;

  // Waits for the server to have handled every request sent so far, then
  // returns the code of the first error since the trap was set (0: none).
  int Sync();
  // "name (0xcode)" of an error code, e.g. "BadAccess (attempt to access
  // private resource denied) (0xa)".
  static std::string ErrorText(Display* display, int code);

 private:
  Display* m_display;
  void* m_previous;  // the XErrorHandler before the trap
};
