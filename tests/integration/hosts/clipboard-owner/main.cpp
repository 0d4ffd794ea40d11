// A clipboard owner for integration tests that answers some formats and never others.
//   zq_test_clipboard_owner [--hang MIME]...
// Owns CLIPBOARD with the text "owner text" (UTF8_STRING), "<b>owner</b>" (text/html) and a few
// bytes of image/png; a request for a --hang format is never answered. Prints "ready" once it
// owns the clipboard, then serves until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

int main(int argc, char** argv) {
  std::set<std::string> hang;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--hang") == 0) hang.insert(argv[++i]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom targets = XInternAtom(display, "TARGETS", False);
  const std::map<Atom, std::string> data = {
      {XInternAtom(display, "UTF8_STRING", False), "owner text"},
      {XInternAtom(display, "text/html", False), "<b>owner</b>"},
      {XInternAtom(display, "image/png", False), std::string("\x89PNG\r\n\x1a\nowner", 13)},
  };
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  if (XGetSelectionOwner(display, clipboard) != window) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  while (true) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionClear) return 0;
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    char* name = XGetAtomName(display, request.target);
    const bool hung = name && hang.count(name) > 0;
    if (name) XFree(name);
    if (hung) continue;  // never answered
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property ? request.property : request.target;
    if (request.target == targets) {
      Atom list[4] = {targets};
      int count = 1;
      for (const auto& [atom, bytes] : data) list[count++] = atom;
      XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list), count);
    } else if (const auto found = data.find(request.target); found != data.end()) {
      XChangeProperty(display, request.requestor, reply.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(found->second.data()), int(found->second.size()));
    } else {
      reply.property = 0;  // refused
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
  }
}
