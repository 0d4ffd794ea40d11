/*
 * Exercises the focus logger held by ShellFixture. start reports the front application at once;
 * later activations that the fake workspace delivers are logged and recorded in the fixture's
 * recordedUsage. handleActivation is called directly to cover a missing name, a missing identifier
 * and a notification with no application at all.
 */
#include <gtest/gtest.h>

#include "tests/app/shell/ShellFixture.h"

namespace zq::shelltest {
namespace {

TEST(FocusLogger, StartLogsAndRecordsTheApplicationInFront) {
  ShellFixture f;
  f.workspace.addApplication(app(31, "org.gnome.TextEditor", "Text Editor"));
  f.workspace.bringToFront(31);
  StdoutCapture out;
  // start prints its own line and then handles the front application immediately, without waiting
  // for an activation.
  f.focusLogger.start();
  EXPECT_EQ(out.lines(), (QStringList{"[ZQ-Mac][FocusLogger] Started observing app activations",
                                      "[ZQ-Mac][Focus] App activated: Text Editor (org.gnome.TextEditor)"}));
  // Each recorded entry pairs an identifier with an optional name.
  ASSERT_EQ(f.recordedUsage.size(), 1u);
  EXPECT_EQ(f.recordedUsage[0].first, "org.gnome.TextEditor");
  EXPECT_EQ(f.recordedUsage[0].second, QString("Text Editor"));
}

TEST(FocusLogger, EveryActivationIsLoggedOnceHoweverOftenItStarts) {
  ShellFixture f;
  f.workspace.addApplication(app(31, "org.gnome.TextEditor", "Text Editor"));
  f.workspace.addApplication(app(kOwnPid, kOwnBundleID, "Zenquill"));
  {
    StdoutCapture quiet;
    // The first start is silenced so only what follows is checked.
    f.focusLogger.start();
  }
  StdoutCapture out;
  f.focusLogger.start();
  // Repeated starts print no further start line, and each activation below produces exactly one
  // pair of lines, so the observer is not registered twice.
  f.focusLogger.start();
  f.workspace.bringToFront(31);
  f.workspace.bringToFront(kOwnPid);
  EXPECT_EQ(out.lines(), (QStringList{"[ZQ-Mac][FocusLogger] Received activation notification",
                                      "[ZQ-Mac][Focus] App activated: Text Editor (org.gnome.TextEditor)",
                                      "[ZQ-Mac][FocusLogger] Received activation notification",
                                      "[ZQ-Mac][Focus] App activated: Zenquill (ai.zenquill.mac)"}));
  // This application's own activation is recorded like any other.
  ASSERT_EQ(f.recordedUsage.size(), 2u);
  EXPECT_EQ(f.recordedUsage[1].first, kOwnBundleID);
}

TEST(FocusLogger, PlaceholdersForMissingNameOrIdentifier) {
  ShellFixture f;
  {
    StdoutCapture quiet;
    f.focusLogger.start();
  }
  StdoutCapture out;
  // An application with neither name nor identifier logs both placeholders but is not recorded.
  f.focusLogger.handleActivation(app(40, QString(), QString()));
  f.focusLogger.handleActivation(app(41, "org.example.Tool", QString()));
  // nullopt stands for a notification without an application, which prints only the received line
  // and the no-app line.
  f.focusLogger.handleActivation(std::nullopt);
  EXPECT_EQ(out.lines(), (QStringList{"[ZQ-Mac][FocusLogger] Received activation notification",
                                      "[ZQ-Mac][Focus] App activated: Unknown ((no bundle id))",
                                      "[ZQ-Mac][FocusLogger] Received activation notification",
                                      "[ZQ-Mac][Focus] App activated: Unknown (org.example.Tool)",
                                      "[ZQ-Mac][FocusLogger] Received activation notification",
                                      "[ZQ-Mac][FocusLogger] No app in notification userInfo"}));
  // Only the application with an identifier is recorded, without a name so the service derives one.
  ASSERT_EQ(f.recordedUsage.size(), 1u);
  EXPECT_EQ(f.recordedUsage[0].first, "org.example.Tool");
  // The name is passed on as nullopt, not as an empty string.
  EXPECT_EQ(f.recordedUsage[0].second, std::nullopt);
}

}  // namespace
}  // namespace zq::shelltest
