// A notification area for the tests under Xvfb: it owns the tray selection
// of screen 0, announces itself, and docks the icon windows that ask for it
// in a strip at the bottom of the screen, so programs find a tray host and
// their icons can be clicked. It ends when its display goes.
#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const Window strip = XCreateSimpleWindow(display, root, 0, DisplayHeight(display, screen) - 40, 400, 40, 0,
                                           BlackPixel(display, screen), WhitePixel(display, screen));
  XSelectInput(display, strip, SubstructureNotifyMask);
  XMapWindow(display, strip);

  char selectionName[64];
  std::snprintf(selectionName, sizeof selectionName, "_NET_SYSTEM_TRAY_S%d", screen);
  const Atom selection = XInternAtom(display, selectionName, False);
  const Atom opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
  const Atom manager = XInternAtom(display, "MANAGER", False);
  XSetSelectionOwner(display, selection, strip, CurrentTime);
  if (XGetSelectionOwner(display, selection) != strip) return 2;

  XEvent announce = {};
  announce.xclient.type = ClientMessage;
  announce.xclient.window = root;
  announce.xclient.message_type = manager;
  announce.xclient.format = 32;
  announce.xclient.data.l[0] = CurrentTime;
  announce.xclient.data.l[1] = static_cast<long>(selection);
  announce.xclient.data.l[2] = static_cast<long>(strip);
  XSendEvent(display, root, False, StructureNotifyMask, &announce);
  XFlush(display);
  std::printf("ready\n");
  std::fflush(stdout);

  constexpr long kRequestDock = 0;
  int left = 4;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);  // a lost display ends the program
    if (event.type != ClientMessage || event.xclient.message_type != opcode) continue;
    if (event.xclient.data.l[1] != kRequestDock) continue;
    const auto icon = static_cast<Window>(event.xclient.data.l[2]);
    XReparentWindow(display, icon, strip, left, 4);
    XResizeWindow(display, icon, 32, 32);
    XMapRaised(display, icon);
    XFlush(display);
    left += 36;
  }
}
