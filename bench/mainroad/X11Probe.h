#pragma once

#include <QByteArrayList>
#include <chrono>
#include <optional>
#include <vector>

typedef struct _XDisplay Display;

namespace zq::bench {

using Clock = std::chrono::steady_clock;

// The benchmark's own eyes and hands on the X server: it notices the moment a window of a given
// process is mapped (a top-level of its own, or the frame a window manager wraps around one) and
// presses key chords through XTest. A connection of its own, served from the benchmark's loop.
class X11Probe {
 public:
  X11Probe();
  ~X11Probe();
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;

  bool isConnected() const { return display_ != nullptr; }
  // Whose windows count: mappings of other processes' windows are not recorded.
  void watchProcess(qint64 pid) { pid_ = pid; }
  // Reads every queued event, stamping each mapping of a watched window as it is read.
  void drain();
  // The first recorded mapping at or after the given moment.
  std::optional<Clock::time_point> firstMappingSince(Clock::time_point since) const;

  // Presses the keys named by keysym names ("Super_L", "x") in order and releases them in reverse.
  // Answers the moment the last key's press was sent, or nothing when a name has no key.
  std::optional<Clock::time_point> pressChord(const QByteArrayList& keysyms);

 private:
  using XWindow = unsigned long;
  bool ownedByWatchedProcess(XWindow window);
  bool hasWatchedPid(XWindow window, int depth);

  Display* display_ = nullptr;
  XWindow root_ = 0;
  unsigned long pidAtom_ = 0;
  qint64 pid_ = 0;
  std::vector<Clock::time_point> mappings_;
};

}  // namespace zq::bench
