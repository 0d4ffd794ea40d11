// A plain X client whose window carries no _NET_WM_PID (as some toolkits and remote-style
// programs leave it), only WM_CLASS "pidless-host", "PidlessHost" and a title.
//   zq_test_pidless_window
// Prints "ready" once the window is mapped, then serves until killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 320, 200, 0, 0, 0xffffff);
  XClassHint hint{const_cast<char*>("pidless-host"), const_cast<char*>("PidlessHost")};
  XSetClassHint(display, window, &hint);
  XStoreName(display, window, "Pidless Host");
  XWMHints wmHints{};
  wmHints.flags = InputHint;
  wmHints.input = True;
  XSetWMHints(display, window, &wmHints);
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  while (true) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
}
