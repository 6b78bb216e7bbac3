#include "quicksearch/X11Display.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {

// The first error since the trap was set; one trap at a time, on one thread.
int g_trappedError = 0;

int RecordError(Display*, XErrorEvent* event) {
  if (g_trappedError == 0) g_trappedError = event->error_code;
  return 0;
}

}  // namespace

CX11Display::CX11Display(const char* name) {
  if (name != nullptr && *name == '\0') name = nullptr;
  m_display = XOpenDisplay(name);
}

CX11Display::~CX11Display() {
  if (m_display != nullptr) XCloseDisplay(m_display);
}

CX11ErrorTrap::CX11ErrorTrap(Display* display) : m_display(display) {
  XSync(m_display, False);  // errors of earlier requests are not ours
  g_trappedError = 0;
  m_previous = reinterpret_cast<void*>(XSetErrorHandler(&RecordError));
}

CX11ErrorTrap::~CX11ErrorTrap() {
  XSync(m_display, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previous));
}

int CX11ErrorTrap::Sync() {
  XSync(m_display, False);
  return g_trappedError;
}

std::string CX11ErrorTrap::ErrorText(Display* display, int code) {
  char text[256] = {};
  XGetErrorText(display, code, text, sizeof text);
  char number[32];
  std::snprintf(number, sizeof number, " (0x%x)", static_cast<unsigned>(code));
  return std::string(text) + number;
}
