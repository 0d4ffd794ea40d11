/*
 * Holds running applications, a window list per process, and a front process id, where 0 means
 * none. Activation requests are always logged. They bring the target to front only when it is
 * known and activationTakesEffect_ is set. bringToFront emits didActivateApplication only for a
 * known application. The last window in a process's list counts as its active window.
 */
#include "platform/testing/FakeWorkspace.h"

namespace zq::platform::testing {

std::optional<RunningApplication> FakeWorkspace::frontmostApplication() {
  for (const RunningApplication& app : applications_)
    if (app.processIdentifier == frontPid_) return app;
  return std::nullopt;
}

void FakeWorkspace::addApplication(const RunningApplication& application) {
  // A process identifier already present replaces its entry instead of adding a duplicate.
  for (RunningApplication& app : applications_) {
    if (app.processIdentifier == application.processIdentifier) {
      app = application;
      return;
    }
  }
  applications_.append(application);
}

void FakeWorkspace::removeApplication(qint64 processIdentifier) {
  // Removing the front process leaves no frontmost application.
  windows_.remove(processIdentifier);
  applications_.removeIf([&](const RunningApplication& a) { return a.processIdentifier == processIdentifier; });
  if (frontPid_ == processIdentifier) frontPid_ = 0;
}

void FakeWorkspace::bringToFront(qint64 processIdentifier) {
  // No signal is emitted when the process is already in front.
  if (processIdentifier == frontPid_) return;
  frontPid_ = processIdentifier;
  // An unknown pid still becomes front, but no signal is emitted and frontmostApplication returns
  // nothing.
  if (auto app = frontmostApplication()) Q_EMIT didActivateApplication(*app);
}

bool FakeWorkspace::activate(qint64 processIdentifier) {
  activations_.append(processIdentifier);
  const bool known = std::any_of(applications_.cbegin(), applications_.cend(),
                                 [&](const RunningApplication& a) { return a.processIdentifier == processIdentifier; });
  if (!known) return false;
  if (activationTakesEffect_) bringToFront(processIdentifier);
  return true;
}

std::optional<quint64> FakeWorkspace::activeWindow() {
  const auto found = windows_.constFind(frontPid_);
  if (found == windows_.cend() || found->isEmpty()) return std::nullopt;
  return found->last();
}

bool FakeWorkspace::activateWindow(quint64 window) {
  windowActivations_.append(window);
  for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
    if (!it->contains(window)) continue;
    // A window of any process counts, even one without a registered application. Focusing moves it
    // to the end of its list and brings its process to front.
    if (activationTakesEffect_) focusWindow(window);
    return true;
  }
  return false;
}

void FakeWorkspace::addWindow(quint64 window, qint64 processIdentifier) {
  // Removing first keeps one entry per window, and adding it again moves it to the end as the
  // active one.
  windows_[processIdentifier].removeAll(window);
  windows_[processIdentifier].append(window);
}

void FakeWorkspace::focusWindow(quint64 window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (!it->contains(window)) continue;
    it->removeAll(window);
    it->append(window);
    bringToFront(it.key());
    return;
  }
}

bool FakeWorkspace::openURL(const QUrl& url) {
  // Invalid URLs, URLs without a scheme and URLs with refused schemes are not recorded.
  if (!url.isValid() || url.scheme().isEmpty() || refusedSchemes_.contains(url.scheme())) return false;
  urls_.append(url);
  return true;
}

bool FakeWorkspace::openApplication(const QStringList& arguments) {
  if (arguments.isEmpty() || arguments.first().isEmpty()) return false;
  programs_.append(arguments);
  return true;
}

LaunchResult FakeWorkspace::openApplication(const DesktopEntry& entry) {
  entries_.append(entry);
  // A non-empty failure message makes every entry launch fail, after the entry is recorded.
  if (!entryLaunchFailure_.isEmpty()) return LaunchResult::failure(entryLaunchFailure_);
  return LaunchResult::success();
}

}  // namespace zq::platform::testing
