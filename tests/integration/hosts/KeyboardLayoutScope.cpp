/*
 * Switches the X session's keyboard layouts for one test and puts them back afterwards. The
 * constructor reads the current settings with setxkbmap -query and turns them into setxkbmap
 * arguments for later. It then applies the requested layouts with variant and options emptied, and
 * locks a group through XKB. Any failure leaves its text in error_. The destructor replays the
 * saved arguments and relocks the saved group. Each XKB helper opens and closes its own display
 * connection.
 */
#include "tests/integration/hosts/KeyboardLayoutScope.h"

#include <QProcess>
#include <chrono>
#include <optional>

#include "tests/integration/hosts/HostProcess.h"

// X11 last: it defines None, Bool and friends.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace zq::testsupport {

namespace {

// How long setxkbmap and a group lock may take to be in force.
constexpr std::chrono::milliseconds kLayoutTimeout{5000};

// Runs setxkbmap; answers its standard output, or nothing with the error in `error`.
std::optional<QString> setxkbmap(const QStringList& arguments, QString* error) {
  QProcess process;
  process.start(QStringLiteral("setxkbmap"), arguments);
  // A run counts as failed if it does not finish within 5 s, ends abnormally, or exits nonzero; in
  // that case its standard error goes into the message.
  if (!process.waitForFinished(int(kLayoutTimeout.count())) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    *error = QStringLiteral("setxkbmap %1 failed: %2")
                 .arg(arguments.join(' '), QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return std::nullopt;
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

}  // namespace

KeyboardLayoutScope::KeyboardLayoutScope(const QString& layouts, int group) {
  // activeGroup() answers -1 without a display, so the value is clamped and restoring then locks
  // group 0.
  restoreGroup_ = std::max(activeGroup(), 0);
  const auto query = setxkbmap({QStringLiteral("-query")}, &error_);
  // When the query fails, restoreArguments_ stays empty, so the destructor changes nothing.
  if (!query) return;
  // "rules:      evdev" and so on, one setting a line; options are cleared first, then set.
  restoreArguments_ = {QStringLiteral("-option"), QString()};
  for (const QString& line : query->split('\n', Qt::SkipEmptyParts)) {
    const qsizetype colon = line.indexOf(':');
    // Lines without a colon carry no setting and are skipped.
    if (colon < 0) continue;
    const QString key = line.left(colon).trimmed();
    const QString value = line.mid(colon + 1).trimmed();
    static const QStringList kKeys = {"rules", "model", "layout", "variant", "options"};
    if (!kKeys.contains(key)) continue;
    // Example: "layout:     us,ru" adds "-layout us,ru", and "options: x" adds "-option x" after
    // the leading option-clearing pair.
    restoreArguments_ << (key == QLatin1String("options") ? QStringLiteral("-option") : "-" + key) << value;
  }
  // The variant and options are emptied so that the session's own settings do not combine with the
  // requested layouts. If this call fails, the saved arguments are already filled, so the session
  // is still restored.
  if (!setxkbmap({QStringLiteral("-layout"), layouts, QStringLiteral("-variant"), QString(), QStringLiteral("-option"),
                  QString()},
                 &error_))
    return;
  // A group that does not lock only records an error; the new layouts stay set until destruction.
  if (!lockGroup(group)) error_ = QStringLiteral("group %1 of \"%2\" did not lock").arg(group).arg(layouts);
}

KeyboardLayoutScope::~KeyboardLayoutScope() {
  // The list is empty only when the query failed, and then nothing was changed.
  if (restoreArguments_.isEmpty()) return;
  QString ignored;
  // A destructor has no way to report failure, so a restore error is dropped.
  setxkbmap(restoreArguments_, &ignored);
  lockGroup(restoreGroup_);
}

int KeyboardLayoutScope::activeGroup() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  XkbStateRec state{};
  const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? int(state.group) : -1;
  XCloseDisplay(display);
  return group;
}

bool KeyboardLayoutScope::lockGroup(int group) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  // XkbLockGroup is only queued; XSync sends it and waits for the server before polling begins.
  XkbLockGroup(display, XkbUseCoreKbd, unsigned(group));
  XSync(display, False);
  // The poll re-reads the server state on the same connection until the locked group shows up or 5
  // s pass.
  const bool locked = waitUntil(
      [&] {
        XkbStateRec state{};
        return XkbGetState(display, XkbUseCoreKbd, &state) == Success && int(state.group) == group;
      },
      kLayoutTimeout);
  XCloseDisplay(display);
  return locked;
}

}  // namespace zq::testsupport
