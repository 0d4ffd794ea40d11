/*
 * Checks how ApplicationIdentity::resolve picks an identifier and display name from six window
 * facts and a set of desktop entries, trying a GTK application id, then a Flatpak id, then a
 * matching desktop entry, then the window class, and how a Flatpak id is read from a cgroup line.
 * It also checks FakeWorkspace, which records activations and launches and announces a change of
 * front application.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/testing/FakeDesktopEntries.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/x11/ApplicationIdentity.h"

using zq::platform::ApplicationIdentity;
using zq::platform::DesktopEntry;
using zq::platform::RunningApplication;
using zq::platform::testing::FakeDesktopEntries;
using zq::platform::testing::FakeWorkspace;

namespace {

TEST(ApplicationIdentity, PrefersGtkIdThenFlatpakThenDesktopEntryThenWindowClass) {
  FakeDesktopEntries entries;
  DesktopEntry editor;
  editor.id = "org.gnome.TextEditor";
  editor.name = "Text Editor";
  entries.add(editor);
  DesktopEntry browser;
  browser.id = "firefox-esr";
  browser.name = "Firefox ESR";
  browser.startupWMClass = "Firefox-esr";
  browser.arguments = {"/usr/lib/firefox-esr/firefox-esr", "%u"};
  entries.add(browser);
  DesktopEntry chat;
  chat.id = "com.slack.Slack";
  chat.name = "Slack";
  chat.arguments = {"/usr/bin/slack"};
  entries.add(chat);

  struct Case {
    const char* name;
    ApplicationIdentity::Facts facts;
    QString id;
    QString localizedName;
  };
  // With no entry for the Flatpak id its name comes from the window class; the executable
  // /usr/bin/slack matches the Slack entry's first argument, so that entry wins over the class
  // SlackApp; xterm matches no entry, so its class XTerm becomes both id and name; empty facts
  // give empty results.
  const Case cases[] = {
      {"gtk application id",
       {"org.gnome.TextEditor", "", "gnome-text-editor", "Gnome-text-editor", "", ""},
       "org.gnome.TextEditor",
       "Text Editor"},
      {"flatpak id without entry",
       {"", "com.example.Sandboxed", "sandboxed", "Sandboxed", "", ""},
       "com.example.Sandboxed",
       "Sandboxed"},
      {"startup window class", {"", "", "Navigator", "firefox-esr", "", ""}, "firefox-esr", "Firefox ESR"},
      {"executable", {"", "", "slack", "SlackApp", "/usr/bin/slack", ""}, "com.slack.Slack", "Slack"},
      {"window class fallback", {"", "", "xterm", "XTerm", "/usr/bin/xterm", ""}, "XTerm", "XTerm"},
      {"nothing known", {"", "", "", "", "", ""}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ApplicationIdentity identity = ApplicationIdentity::resolve(c.facts, &entries);
    EXPECT_EQ(identity.bundleIdentifier, c.id);
    EXPECT_EQ(identity.localizedName, c.localizedName);
  }
}

TEST(ApplicationIdentity, ReadsFlatpakIdFromCgroup) {
  // The id lies between "app-flatpak-" and the trailing "-4242.scope"; a session scope carries
  // none and gives an empty string.
  EXPECT_EQ(ApplicationIdentity::flatpakIdFromCgroup("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                                     "app-flatpak-org.gnome.TextEditor-4242.scope\n"),
            "org.gnome.TextEditor");
  EXPECT_EQ(ApplicationIdentity::flatpakIdFromCgroup("0::/user.slice/session-2.scope\n"), "");
}

TEST(FakeWorkspace, ActivationBringsForwardAndAnnouncesUnlessIgnored) {
  FakeWorkspace workspace;
  workspace.addApplication({10, "org.example.A", "A", "/usr/bin/a"});
  workspace.addApplication({20, "org.example.B", "B", "/usr/bin/b"});
  QSignalSpy spy(&workspace, &FakeWorkspace::didActivateApplication);
  EXPECT_FALSE(workspace.frontmostApplication());

  EXPECT_TRUE(workspace.activate(20));
  EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier, "org.example.B");
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<RunningApplication>().processIdentifier, 20);

  // With activation not taking effect, activate still answers true but the front application stays
  // 20 and nothing is announced.
  workspace.setActivationTakesEffect(false);
  EXPECT_TRUE(workspace.activate(10));
  EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, 20);
  EXPECT_FALSE(workspace.activate(99));
  // Every request is recorded, including the one for the unknown process 99.
  EXPECT_EQ(workspace.activationRequests(), (QList<qint64>{20, 10, 99}));
  EXPECT_EQ(spy.count(), 1);

  // A relative URL and an empty command line are refused; only the accepted launch is recorded.
  EXPECT_FALSE(workspace.openURL(QUrl("relative/path")));
  EXPECT_TRUE(workspace.openURL(QUrl("https://example.test/a")));
  EXPECT_FALSE(workspace.openApplication(QStringList{}));
  EXPECT_TRUE(workspace.openApplication(QStringList{"/usr/bin/editor", "--new-window"}));
  EXPECT_EQ(workspace.openedApplications().size(), 1);
}

}  // namespace
