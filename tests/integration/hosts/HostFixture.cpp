/*
 * Helpers for the integration hosts: the clipboard owner host path, choosing the xcb platform when
 * a display exists, writing a desktop entry for the Qt editor, and bringing a host forward while
 * waiting for its focused field. bringForwardAndFindFocusedField polls the system-wide focused
 * element until it belongs to the given process, or until kFocusTimeout passes.
 */
#include "tests/integration/hosts/HostFixture.h"

#include <QDir>
#include <QFile>

#include "platform/ax/Attribute.h"
#include "tests/integration/hosts/HostProcess.h"

namespace zq::testsupport {

QString clipboardOwnerProgram() { return QStringLiteral(ZQ_CLIPBOARD_OWNER_HOST); }

// Picks xcb only when no platform is set and DISPLAY is set. It always returns true, so a
// namespace-scope constant can run it before the application starts.
bool useSessionDisplay() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  return true;
}

bool writeQtHostDesktopEntry(const QString& applicationsDir) {
  // Exec names the built host by its path: an entry whose program cannot be found is not an
  // installed application.
  static const QByteArray kEntry = "[Desktop Entry]\nType=Application\nName=Test Qt Editor\nExec=\"" +
                                   QByteArray(ZQ_QT_EDITOR_HOST) + "\"\nStartupWMClass=ZqTestQtEditor\n";
  QDir().mkpath(applicationsDir);
  QFile file(applicationsDir + "/" + QString::fromLatin1(kQtHostIdentifier) + ".desktop");
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write counts as failure.
  return file.write(kEntry) == kEntry.size();
}

ax::ElementRef bringForwardAndFindFocusedField(platform::X11Workspace& workspace, ax::System& system, qint64 pid,
                                               FocusWait wait) {
  workspace.activate(pid);
  ax::ElementRef field;
  const bool found = waitUntil(
      [&] {
        const ax::ElementRef systemWide = system.systemWide();
        field = systemWide ? systemWide->copyAttributeValue(ax::Attribute::FocusedUIElement).element() : nullptr;
        // A focused element in another process does not count. Unless the wait is FocusedField,
        // the host must also be the frontmost process.
        if (!field || field->processIdentifier() != pid) return false;
        return wait == FocusWait::FocusedField || workspace.frontmostProcess() == pid;
      },
      kFocusTimeout);
  // Null when no matching field appeared within kFocusTimeout.
  return found ? field : nullptr;
}

}  // namespace zq::testsupport
