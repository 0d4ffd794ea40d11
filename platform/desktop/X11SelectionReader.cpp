/*
 * Reads the data formats of another client's X selection on a private display connection, using an
 * unmapped 1×1 window as the requestor. `read` first converts TARGETS, turns the target atoms into
 * a deduplicated list of MIME names, and then converts each one in turn. `convert` requests the
 * data into one of eight rotating properties, waits for the matching SelectionNotify, and reads
 * the property through `readProperty`, following INCR transfers piece by piece. `waitFor` drains
 * pending events and spins the scheduler in steps of up to 2 ms. A total deadline and a byte
 * budget are shared by all formats.
 */
#include "platform/desktop/X11SelectionReader.h"

#include <QSet>

#include "platform/foundation/QtScheduler.h"

// X11 last: it defines None, Bool, Status and friends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zq::platform {

namespace {

// Steps of the loop while a conversion is awaited.
constexpr Millis kPollStep{2};
// Conversions in flight at once each get a property of their own; a late answer to one that
// timed out cannot overwrite the next.
constexpr unsigned kConversionProperties = 8;
// One property read at most (in 32-bit units); larger data comes incrementally anyway.
constexpr long kMaxPropertyUnits = 1L << 24;

// Names that describe the selection, not data in it, and text forms Qt makes up from the text.
const QSet<QString>& notData() {
  // These are compared against the atom names TARGETS returns; any of them is skipped, like any
  // name without a '/'.
  static const QSet<QString> names = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE",
                                      "INCR",    "STRING",   "TEXT",      "COMPOUND_TEXT"};
  return names;
}

}  // namespace

X11SelectionReader::X11SelectionReader(Scheduler* scheduler) : scheduler_(scheduler) {
  // `ownScheduler_` keeps the fallback scheduler alive, so `scheduler_` always points at a usable
  // one.
  if (!scheduler_) {
    ownScheduler_ = std::make_unique<QtScheduler>();
    scheduler_ = ownScheduler_.get();
  }
  display_ = XOpenDisplay(nullptr);
  // Without a display, `window_` stays 0: `isConnected` is false, `read` returns an empty outcome
  // and the destructor does nothing.
  if (!display_) return;
  // The window is never mapped; it exists only to receive the converted properties.
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, 0);
  // PropertyNotify events are needed to follow incremental transfers.
  XSelectInput(display_, window_, PropertyChangeMask);
  XFlush(display_);
}

X11SelectionReader::~X11SelectionReader() {
  if (!display_) return;
  XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

unsigned long X11SelectionReader::atom(const char* name) { return XInternAtom(display_, name, False); }

// Events that do not match are consumed and dropped. Returns true on the first match, and false
// once the deadline passes without one.
bool X11SelectionReader::waitFor(const std::function<bool(const XEvent&)>& match, Millis deadline) {
  while (true) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (match(event)) return true;
    }
    if (scheduler_->now() >= deadline) return false;
    // The step never goes past the deadline: with 1 ms left the loop spins 1 ms, not 2.
    scheduler_->spinFor(std::min(kPollStep, deadline - scheduler_->now()));
  }
}

bool X11SelectionReader::readProperty(unsigned long property, qint64 maxBytes, QByteArray& data, unsigned long* type,
                                      bool* incremental) {
  Atom actualType = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* bytes = nullptr;
  // The size first, so nothing too large is ever transferred.
  if (XGetWindowProperty(display_, window_, property, 0, 0, False, AnyPropertyType, &actualType, &format, &items,
                         &after, &bytes) != Success)
    return false;
  if (bytes) XFree(bytes);
  if (type) *type = actualType;
  // An INCR property holds only a size hint, so it is neither read nor deleted here, and `data` is
  // left unchanged.
  if (incremental) *incremental = actualType == atom("INCR");
  if (incremental && *incremental) return true;
  // An oversized value is deleted unread; `convert` reports the false result as tooLarge.
  if (qint64(after) > maxBytes) {
    XDeleteProperty(display_, window_, property);
    return false;
  }
  bytes = nullptr;
  // `after` is in bytes and the length is in 32-bit units, rounded up: 10 bytes ask for 3 units.
  // Delete is True, and in an incremental transfer that deletion is what asks the owner for its
  // next piece.
  if (XGetWindowProperty(display_, window_, property, 0, std::min<long>(long((after + 3) / 4), kMaxPropertyUnits), True,
                         AnyPropertyType, &actualType, &format, &items, &after, &bytes) != Success)
    return false;
  if (bytes) {
    // Xlib hands 32-bit items over as longs.
    if (format == 32) {
      const auto* values = reinterpret_cast<const long*>(bytes);
      for (unsigned long i = 0; i < items; ++i) {
        // Each long is cut to 32 bits and appended in host byte order, so `data` holds packed
        // quint32 values; `read` parses TARGETS that way.
        const quint32 value = quint32(values[i]);
        data.append(reinterpret_cast<const char*>(&value), sizeof value);
      }
    } else {
      // Format 8 or 16 gives `items * 1` or `items * 2` bytes.
      data.append(reinterpret_cast<const char*>(bytes), qsizetype(items * (format / 8)));
    }
    XFree(bytes);
  }
  return true;
}

X11SelectionReader::Transfer X11SelectionReader::convert(unsigned long selection, unsigned long target, Millis deadline,
                                                         qint64 maxBytes, QByteArray& data, unsigned long* type) {
  // Properties rotate modulo 8: the ninth conversion (`conversions_` 8) reuses `_ZQ_SELECTION_0`.
  const QByteArray propertyName = "_ZQ_SELECTION_" + QByteArray::number(conversions_++ % kConversionProperties);
  const Atom property = atom(propertyName.constData());
  // Deleting first keeps a stale value in the reused property from being read as the answer.
  XDeleteProperty(display_, window_, property);
  XConvertSelection(display_, selection, target, property, window_, CurrentTime);
  XFlush(display_);
  Atom answered = 0;
  const bool arrived = waitFor(
      [&](const XEvent& e) {
        // Only the notification for this requestor, selection and target ends the wait; any other
        // is dropped by `waitFor`.
        if (e.type != SelectionNotify || e.xselection.requestor != window_ || e.xselection.selection != selection ||
            e.xselection.target != target)
          return false;
        answered = e.xselection.property;
        return true;
      },
      deadline);
  if (!arrived) return Transfer::timeout;
  // A property of 0 (None) in the notification means the owner declined this target.
  if (answered == 0) return Transfer::refused;
  bool incremental = false;
  // Any read failure, not only size, comes back as tooLarge.
  if (!readProperty(property, maxBytes, data, type, &incremental)) return Transfer::tooLarge;
  if (!incremental) return Transfer::done;

  // Incremental: every deletion of the property asks for the next piece; an empty one ends it.
  XDeleteProperty(display_, window_, property);
  // Flushing sends the deletion that starts the owner's stream of pieces.
  XFlush(display_);
  while (true) {
    const bool piece = waitFor(
        [&](const XEvent& e) {
          // Only new values count; our own deletions cause PropertyDelete notifications, which are
          // skipped.
          return e.type == PropertyNotify && e.xproperty.window == window_ && e.xproperty.atom == property &&
                 e.xproperty.state == PropertyNewValue;
        },
        deadline);
    if (!piece) return Transfer::timeout;
    const qsizetype before = data.size();
    // The budget shrinks with each piece: with maxBytes 1000 and 600 already read, the next piece
    // may be at most 400 bytes.
    if (!readProperty(property, maxBytes - before, data, nullptr, nullptr)) return Transfer::tooLarge;
    XFlush(display_);
    // An empty piece marks the end of the transfer.
    if (data.size() == before) return Transfer::done;
  }
}

X11SelectionReader::Outcome X11SelectionReader::read(const char* selectionName, const Limits& limits) {
  Outcome outcome;
  if (!display_) return outcome;
  const Atom selection = atom(selectionName);
  // With no owner, no request is sent and the outcome stays empty.
  if (XGetSelectionOwner(display_, selection) == 0) return outcome;
  const Millis start = scheduler_->now();
  const Millis end = start + limits.totalTimeout;
  // Each format gets `formatTimeout` but never more than the total allows: with 1000 ms in total,
  // 900 ms gone and 300 ms per format, it gets 100 ms.
  auto formatDeadline = [&] { return std::min(end, scheduler_->now() + limits.formatTimeout); };

  // The formats on offer; an owner that does not list them may still have text.
  QList<Atom> targets;
  QByteArray list;
  Atom listType = 0;
  // The size of the TARGETS list is checked against `maxBytes` but not added to the byte total
  // that the formats later share.
  if (convert(selection, atom("TARGETS"), formatDeadline(), limits.maxBytes, list, &listType) == Transfer::done) {
    const auto* values = reinterpret_cast<const quint32*>(list.constData());
    for (qsizetype i = 0; i < list.size() / qsizetype(sizeof(quint32)); ++i) targets.append(values[i]);
  }
  // An owner with no usable TARGETS answer is still asked for UTF8_STRING.
  if (targets.isEmpty()) targets.append(atom("UTF8_STRING"));

  QList<QPair<Atom, QString>> wanted;
  QList<QString> names;
  for (Atom target : targets) {
    char* name = XGetAtomName(display_, target);
    // An atom without a name becomes an empty string, which has no '/' and is skipped below.
    names.append(name ? QString::fromLatin1(name) : QString());
    if (name) XFree(name);
  }
  const bool hasUtf8 = names.contains(QStringLiteral("UTF8_STRING"));
  const bool hasPng = names.contains(QStringLiteral("image/png"));
  QSet<QString> seen;
  for (qsizetype i = 0; i < targets.size(); ++i) {
    QString mime = names[i];
    // Example: TARGETS {UTF8_STRING, text/plain, image/png, image/bmp, TIMESTAMP} yields
    // text/plain from UTF8_STRING and image/png only.
    if (mime == QLatin1String("UTF8_STRING"))
      mime = QStringLiteral("text/plain");
    else if (notData().contains(mime) || !mime.contains(QLatin1Char('/')))
      continue;
    // Conversions the owner makes up from one original: the original is enough.
    else if (hasUtf8 && mime == QLatin1String("text/plain"))
      continue;
    else if (hasPng && mime.startsWith(QLatin1String("image/")) && mime != QLatin1String("image/png"))
      continue;
    else if (mime.startsWith(QLatin1String("application/x-qt-image")))
      continue;
    // When two targets map to the same MIME name, the first one listed is kept.
    if (seen.contains(mime)) continue;
    seen.insert(mime);
    wanted.append({targets[i], mime});
  }

  qint64 bytes = 0;
  for (const auto& [target, mime] : wanted) {
    // Once the total deadline passes, every remaining format is listed as "no-time" without any
    // request.
    if (scheduler_->now() >= end) {
      outcome.leftOut.append({mime, QStringLiteral("no-time")});
      continue;
    }
    QByteArray data;
    // Each format gets only what is left of the budget: with 1000 bytes allowed and 700 taken, the
    // next format may use 300.
    switch (convert(selection, target, formatDeadline(), limits.maxBytes - bytes, data)) {
      case Transfer::done:
        bytes += data.size();
        outcome.contents.formats.append({mime, data});
        break;
      case Transfer::refused:
        outcome.leftOut.append({mime, QStringLiteral("refused")});
        break;
      case Transfer::timeout:
        outcome.leftOut.append({mime, QStringLiteral("timeout")});
        break;
      case Transfer::tooLarge:
        outcome.leftOut.append({mime, QStringLiteral("too-large")});
        break;
    }
  }
  return outcome;
}

}  // namespace zq::platform
