#pragma once

#include <QString>
#include <chrono>

#include "platform/ax/System.h"
#include "platform/x11/X11Workspace.h"

namespace zq::testsupport {

// Shared start-up of the tests that drive our test editors (HostProcess) in a real session.

// How long a started host may take to come to the front with its field focused.
inline constexpr std::chrono::milliseconds kFocusTimeout{10000};

// The identifiers the hosts are known by: the GTK host's application ID, and for the Qt host the
// name of the desktop entry that writeQtHostDesktopEntry() writes.
inline constexpr char kQtHostIdentifier[] = "ai.zenquill.test.QtEditor";
inline constexpr char kGtkHostIdentifier[] = "ai.zenquill.test.GtkEditor";

// The clipboard owner program (clipboard-owner/main.cpp).
QString clipboardOwnerProgram();

// Makes this test program's own windows and clipboard real ones on the session's display (the
// test main otherwise runs Qt offscreen). Call before the application object exists, that is from
// a namespace-scope initializer.
bool useSessionDisplay();

// Writes into `applicationsDir` (created when missing) the desktop entry that names the Qt host:
// the Qt host has no application ID and is known by the entry whose StartupWMClass matches its
// window class. Answers whether the file was written.
bool writeQtHostDesktopEntry(const QString& applicationsDir);

enum class FocusWait {
  FocusedField,              // a focused element of the host is enough
  FocusedFieldAndFrontmost,  // the window manager must also report the host in front
};

// Asks the window manager to bring the host's window forward, then waits up to kFocusTimeout
// until accessibility reports a focused element of the host's process. Answers that element, or
// null when it never came.
ax::ElementRef bringForwardAndFindFocusedField(platform::X11Workspace& workspace, ax::System& system, qint64 pid,
                                               FocusWait wait);

}  // namespace zq::testsupport
