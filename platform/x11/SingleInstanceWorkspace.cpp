/*
 * Wraps another workspace, forwarding most calls and its activation signal, and adds the process
 * that holds the single-instance lock. runningApplications() lists that process, and activate()
 * routes requests for it through the lock.
 */
#include "platform/x11/SingleInstanceWorkspace.h"

namespace zq::platform {

SingleInstanceWorkspace::SingleInstanceWorkspace(Workspace& inner, SingleInstanceLock& lock, QString bundleIdentifier,
                                                 QString localizedName, QObject* parent)
    : Workspace(parent),
      inner_(inner),
      lock_(lock),
      bundleIdentifier_(std::move(bundleIdentifier)),
      localizedName_(std::move(localizedName)) {
  connect(&inner_, &Workspace::didActivateApplication, this, &Workspace::didActivateApplication);
  // Requests arriving over the lock are re-emitted as this object's own signals.
  connect(&lock_, &SingleInstanceLock::activationRequested, this, &SingleInstanceWorkspace::reopenRequested);
  connect(&lock_, &SingleInstanceLock::keyboardShortcutsRequested, this,
          &SingleInstanceWorkspace::keyboardShortcutsRequested);
}

QList<RunningApplication> SingleInstanceWorkspace::runningApplications() {
  QList<RunningApplication> applications = inner_.runningApplications();
  const std::optional<qint64> primary = lock_.primaryProcessIdentifier();
  if (!primary) return applications;
  for (RunningApplication& application : applications) {
    // The window manager already lists it: only its identifier is replaced, while its name and
    // executable path stay.
    if (application.processIdentifier == *primary) {
      // The window manager may not know the first copy's identifier; the lock does.
      application.bundleIdentifier = bundleIdentifier_;
      return applications;
    }
  }
  // Not on screen, so it gets a made-up entry with no executable path.
  RunningApplication copy;
  copy.processIdentifier = *primary;
  copy.bundleIdentifier = bundleIdentifier_;
  copy.localizedName = localizedName_;
  // Listed first: it is the copy that a second launch must hand over to.
  applications.prepend(copy);
  return applications;
}

bool SingleInstanceWorkspace::activate(qint64 processIdentifier) {
  const std::optional<qint64> primary = lock_.primaryProcessIdentifier();
  // The lock carries this launch's request instead of the window manager activating a window.
  if (primary && *primary == processIdentifier) return lock_.requestActivation(launchRequest_);
  return inner_.activate(processIdentifier);
}

}  // namespace zq::platform
