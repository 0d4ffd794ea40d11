/*
 * Checks that the trait store, given a lookup built over a fake workspace and fake desktop
 * entries, resolves application display names and the frontmost identifier. It also checks the
 * single log line naming the route that produced each name. SetUp installs the lookup and two
 * desktop entries, one of them without a name.
 */
#include <gtest/gtest.h>

#include "app/preferences/ApplicationLookupPorts.h"
#include "platform/testing/FakeDesktopEntries.h"
#include "platform/testing/FakeWorkspace.h"
#include "tests/app/preferences/WritingPrefsFixture.h"

namespace zq {
namespace {

using writingprefs::OutputCapture;

// The trait store resolving names and the frontmost application through the workspace and
// desktop-entry ports.
class ApplicationLookupPortsTest : public writingprefs::WritingPrefsTest {
 protected:
  // The lookup is installed before the entries and applications are added, yet the tests still
  // find them, so it reads the ports when it is asked.
  void SetUp() override {
    traits->setApplicationLookup(makeApplicationLookup(workspace, entries));
    platform::DesktopEntry editor;
    editor.id = "org.gnome.TextEditor";
    editor.name = "Text Editor";
    entries.add(editor);
    // This entry has only an id, so name resolution falls through to the component fallback, and
    // "org.example.Nameless" becomes "Nameless".
    platform::DesktopEntry nameless;
    nameless.id = "org.example.Nameless";
    entries.add(nameless);
  }

  platform::testing::FakeWorkspace workspace;
  platform::testing::FakeDesktopEntries entries;
};

TEST_F(ApplicationLookupPortsTest, NamesComeFromRunningApplicationsThenDesktopEntriesThenTheIdentifier) {
  // Both processes share one identifier. The one with an empty name is passed over and pid 12's
  // "Running App" is used.
  workspace.addApplication({11, "org.example.Running", "", "/usr/bin/running"});  // no name: skipped
  workspace.addApplication({12, "org.example.Running", "Running App", "/usr/bin/running"});
  const QString prefix = "[ZQ-Mac][Traits] bundleDisplayName ";
  // Each tuple holds the identifier, the expected name and the one expected log line.
  // "gnome-calculator" has no running application and no entry, so it reaches the component
  // fallback and expects "Gnome Calculator".
  const std::tuple<QString, QString, QString> cases[] = {
      {"org.example.Running", "Running App", prefix + "resolved via running apps: Running App for org.example.Running"},
      {"org.gnome.TextEditor", "Text Editor",
       prefix + "resolved via bundle display name: Text Editor for org.gnome.TextEditor"},
      {"org.example.Nameless", "Nameless", prefix + "fallback via component: Nameless for org.example.Nameless"},
      {"gnome-calculator", "Gnome Calculator",
       prefix + "fallback via component: Gnome Calculator for gnome-calculator"},
  };
  for (const auto& [id, name, line] : cases) {
    // A fresh capture for each case, so each case sees only its own line.
    OutputCapture output;
    EXPECT_EQ(traits->bundleDisplayName(id), name) << id.toStdString();
    EXPECT_EQ(output.lines(), QStringList{line}) << id.toStdString();
  }
}

TEST_F(ApplicationLookupPortsTest, FrontmostApplicationIsTheLastRoute) {
  // Nothing has been brought to the front yet, so there is no identifier to resolve.
  EXPECT_EQ(traits->resolvedBundleID(), std::nullopt);
  workspace.addApplication({21, "", "Unidentified", ""});
  workspace.bringToFront(21);
  EXPECT_EQ(traits->resolvedBundleID(), QString("")) << "an empty identifier is passed on unchanged";
  workspace.addApplication({22, "org.gnome.TextEditor", "Text Editor", ""});
  workspace.bringToFront(22);
  EXPECT_EQ(traits->resolvedBundleID(), "org.gnome.TextEditor");

  // The extra function passed as the third argument answers ahead of the frontmost application, so
  // pid 22 still being in front does not change the result.
  traits->setApplicationLookup(
      makeApplicationLookup(workspace, entries, [] { return QString("firefox[docs.google.com]"); }));
  EXPECT_EQ(traits->resolvedBundleID(), "firefox[docs.google.com]");
}

}  // namespace
}  // namespace zq
