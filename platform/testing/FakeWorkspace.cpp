#include "platform/testing/FakeWorkspace.h"

namespace zq::platform::testing {

std::optional<RunningApplication> FakeWorkspace::frontmostApplication() {
  for (const RunningApplication& app : applications_)
    if (app.processIdentifier == frontPid_) return app;
  return std::nullopt;
}

void FakeWorkspace::addApplication(const RunningApplication& application) {
  for (RunningApplication& app : applications_) {
    if (app.processIdentifier == application.processIdentifier) {
      app = application;
      return;
    }
  }
  applications_.append(application);
}

void FakeWorkspace::removeApplication(qint64 processIdentifier) {
  applications_.removeIf([&](const RunningApplication& a) { return a.processIdentifier == processIdentifier; });
  if (frontPid_ == processIdentifier) frontPid_ = 0;
}

void FakeWorkspace::bringToFront(qint64 processIdentifier) {
  if (processIdentifier == frontPid_) return;
  frontPid_ = processIdentifier;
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

bool FakeWorkspace::openURL(const QUrl& url) {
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
  if (!entryLaunchFailure_.isEmpty()) return LaunchResult::failure(entryLaunchFailure_);
  return LaunchResult::success();
}

}  // namespace zq::platform::testing
