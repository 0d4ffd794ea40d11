/*
 * Watches one panel window for moves it did not make and logs the first one it sees. `install`
 * attaches an event filter that is a child of the window, so it is deleted with the window.
 * Spontaneous Move, Resize and Show events restart a single-shot timer, and Hide stops it. When
 * the timer fires, `compare` checks the frame `Panels::placedFrame` reports against the frame the
 * injected `frameOnScreen` callback reads. On a mismatch it writes one log line and then goes
 * quiet.
 */
#include "platform/desktop/WindowManagerMoveLog.h"

#include <QEvent>
#include <QWidget>

#include "platform/desktop/Panels.h"
#include "platform/foundation/LogLine.h"

namespace zq::platform {

namespace {
QString frameText(const QRect& frame) {
  return QStringLiteral("x=%1 y=%2 width=%3 height=%4")
      .arg(frame.x())
      .arg(frame.y())
      .arg(frame.width())
      .arg(frame.height());
}
}  // namespace

WindowManagerMoveLog::WindowManagerMoveLog(QWidget& window, FrameOnScreen frameOnScreen)
    : QObject(&window), window_(window), frameOnScreen_(std::move(frameOnScreen)) {
  // Each `start()` restarts the interval, so `compare` runs only once 250 ms pass without another
  // spontaneous event.
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &WindowManagerMoveLog::compare);
}

void WindowManagerMoveLog::install(QWidget& window, FrameOnScreen frameOnScreen) {
  // Only a direct child of this type counts, so a second install on the same window adds no second
  // filter or log.
  if (window.findChild<WindowManagerMoveLog*>(QString(), Qt::FindDirectChildrenOnly)) return;
  window.installEventFilter(new WindowManagerMoveLog(window, std::move(frameOnScreen)));
}

bool WindowManagerMoveLog::eventFilter(QObject* watched, QEvent* event) {
  // Returning false everywhere leaves every event to the window; after the one log line the filter
  // only passes events on.
  if (watched != &window_ || logged_) return false;
  const QEvent::Type type = event->type();
  // Geometry the display server reports arrives as spontaneous events; our own setGeometry
  // calls send theirs at once, before the server has acted on them.
  if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && event->spontaneous()) {
    settle_.start();
  }
  // A hidden window is not compared; `compare` also re-checks visibility in case the timer already
  // fired.
  if (type == QEvent::Hide) settle_.stop();
  return false;
}

void WindowManagerMoveLog::compare() {
  if (logged_ || !window_.isVisible()) return;
  const std::optional<QRect> placed = Panels::placedFrame(window_);
  const std::optional<QRect> onScreen = frameOnScreen_ ? frameOnScreen_(window_) : std::nullopt;
  // An unknown frame does not set `logged_`, so a later settled move can still be compared and
  // logged.
  if (!placed || !onScreen || *placed == *onScreen) return;
  logged_ = true;
  logLine(QStringLiteral("[ZQ-Mac][Panels] window=%1 moved by the window manager placed=(%2) onScreen=(%3)")
              .arg(window_.objectName().isEmpty() ? QStringLiteral("unnamed") : window_.objectName(),
                   frameText(*placed), frameText(*onScreen)));
}

}  // namespace zq::platform
