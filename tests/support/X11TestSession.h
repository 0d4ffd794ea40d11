#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <chrono>

namespace zq::testsupport {

// What the tests that run inside scripts/with-x-session do again and again: ask xdotool about the
// session, click through XTest, and let the window manager and other clients answer.

// How long one query may take.
inline constexpr int kXdotoolQueryTimeoutMs = 5000;
// The default pause that lets the window manager and the hosts answer.
inline constexpr std::chrono::milliseconds kSettleTime{300};

// xdotool's standard output for one command, trimmed; empty when it fails.
QString xdotoolOutput(const QStringList& arguments);

// The window id of _NET_ACTIVE_WINDOW in decimal, as xdotool prints it; empty without one.
QString activeWindow();

// The last window xdotool finds for a process (waits until it has one).
QString windowOfProcess(qint64 pid);

// A window's geometry as xdotool reports it (root coordinates, device pixels).
QRect windowGeometry(const QString& window);

// Moves the pointer to `point` (root coordinates) and clicks the left button.
void clickAt(QPoint point);

// Serves this program's event loop for `time`, so the window manager and the hosts answer.
void settle(std::chrono::milliseconds time = kSettleTime);

}  // namespace zq::testsupport
