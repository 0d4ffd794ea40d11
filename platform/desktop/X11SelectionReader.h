#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/desktop/Pasteboard.h"
#include "platform/foundation/Scheduler.h"

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace zq::platform {

// Reads every format of an X selection that another client owns, on a connection of its own,
// with bounds a toolkit's clipboard does not have: a format that does not arrive in time, or is
// too large, is left out and named, and the whole read ends by a deadline. Waits serve the loop.
class X11SelectionReader {
 public:
  struct Limits {
    Millis formatTimeout{0};  // one format
    Millis totalTimeout{0};   // every format together, the list of formats included
    qint64 maxBytes = 0;      // every format together
  };
  struct LeftOut {
    QString mimeType;
    QString reason;  // "timeout", "refused", "too-large", "no-time"
    bool operator==(const LeftOut&) const = default;
  };
  struct Outcome {
    Pasteboard::Contents contents;
    QList<LeftOut> leftOut;
  };

  // Waits step through `scheduler` (its loop keeps serving); without one, through a loop of ours.
  explicit X11SelectionReader(Scheduler* scheduler = nullptr);
  ~X11SelectionReader();
  X11SelectionReader(const X11SelectionReader&) = delete;
  X11SelectionReader& operator=(const X11SelectionReader&) = delete;

  bool isConnected() const { return display_ != nullptr; }
  // The formats of the selection ("CLIPBOARD", "PRIMARY") under the names Qt's clipboard uses
  // (the text as "text/plain"). An empty selection gives empty contents.
  Outcome read(const char* selection, const Limits& limits);

 private:
  enum class Transfer { done, refused, timeout, tooLarge };
  Transfer convert(unsigned long selection, unsigned long target, Millis deadline, qint64 maxBytes, QByteArray& data,
                   unsigned long* type = nullptr);
  bool waitFor(const std::function<bool(const XEvent&)>& match, Millis deadline);
  bool readProperty(unsigned long property, qint64 maxBytes, QByteArray& data, unsigned long* type, bool* incremental);
  unsigned long atom(const char* name);

  Display* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned conversions_ = 0;
  std::unique_ptr<Scheduler> ownScheduler_;
  Scheduler* scheduler_ = nullptr;
};

}  // namespace zq::platform
