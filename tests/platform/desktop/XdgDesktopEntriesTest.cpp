/*
 * Checks how XdgDesktopEntries indexes applications from a user and a system applications folder,
 * and how DesktopEntryLauncher starts an indexed entry. Each test owns a DesktopEntryFixture, so
 * entry files are written below its user/ and system/ folders, and the programs they name are
 * recorder scripts found on PATH. Launches are observed only through the argument files those
 * recorders leave, polled until they appear. Environment changes made here, such as LANGUAGE and
 * the session bus address, are undone when the fixture is destroyed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "platform/desktop/DesktopEntryLauncher.h"
#include "platform/desktop/XdgDesktopEntries.h"
#include "tests/platform/desktop/DesktopEntryFixture.h"
#include "tests/support/QtPrinters.h"

using zq::platform::DesktopEntry;
using zq::platform::DesktopEntryLauncher;
using zq::platform::XdgDesktopEntries;
using zq::testsupport::DesktopEntryFixture;

namespace {

// The index's desktop name; the OnlyShowIn and NotShowIn rows match against it.
constexpr char kDesktop[] = "ZqTestDesktop";

class XdgDesktopEntriesTest : public ::testing::Test {
 protected:
  void write(const QString& root, const QString& relative, const QByteArray& content) {
    // The ASSERT sits in a void helper, so a failed write ends the helper and fails the test.
    ASSERT_FALSE(fixture.write(root + u'/' + relative, content).isEmpty());
  }
  // The user folder is listed first, and its entries override system entries with the same id.
  XdgDesktopEntries index() { return XdgDesktopEntries({fixture.userDir(), fixture.systemDir()}, kDesktop); }
  DesktopEntryFixture fixture;
};

TEST_F(XdgDesktopEntriesTest, UserEntriesOverrideSystemOnesAndHiddenRemovesAnId) {
  // The programs the entries name must exist, or the entries are not installed applications.
  for (const char* program : {"editor", "tool", "gone", "x"}) fixture.addRecorder(program);
  // A second "editor" outside bin/, which the user entry names by absolute path.
  const QString optEditor = fixture.addRecorder("editor", "opt/editor/bin/editor");
  write("system", "org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=System Editor\nExec=editor %F\nIcon=editor\n");
  write("user", "org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=My Editor\nExec=" + optEditor.toUtf8() +
            " --new %U\n"
            "StartupWMClass=EditorWin\n");
  write("system", "org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\n");
  // The user's Hidden=true removes the id even though the system entry is usable.
  write("user", "org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
  write("system", "vendor/tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n");
  // Neither of these is listed: one is not Type=Application and the other has no Name.
  write("system", "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.test\n");
  write("system", "nameless.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");

  XdgDesktopEntries entries = index();
  QStringList ids;
  for (const auto& e : entries.entries()) ids << e.id;
  // The id comes from the path below the applications folder, with slashes turned into dashes:
  // vendor/tool.desktop gives "vendor-tool".
  EXPECT_EQ(ids, (QStringList{"org.example.Editor", "vendor-tool"}));

  const auto editor = entries.entry("org.example.Editor");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->name, "My Editor");
  // The user entry wins, and the %U field code is not kept among the arguments.
  EXPECT_EQ(editor->arguments, (QStringList{optEditor, "--new"}));
  // executableName is the file name of the first argument, so the path /…/opt/editor/bin/editor
  // gives "editor".
  EXPECT_EQ(editor->executableName(), "editor");
  // Window classes match regardless of case, and a different path ending in the same program name
  // still finds the entry; the tool has no StartupWMClass, so its id serves as its class.
  EXPECT_EQ(entries.entryForWindowClass("editorwin")->id, "org.example.Editor");
  EXPECT_EQ(entries.entryForExecutable("/usr/bin/editor")->id, "org.example.Editor");
  EXPECT_EQ(entries.entryForWindowClass("vendor-tool")->id, "vendor-tool");
  EXPECT_FALSE(entries.entry("org.example.Gone"));
  EXPECT_FALSE(entries.entryForWindowClass("Unknown"));
}

// What the desktop-entry format asks of a reader, one entry per row.
TEST_F(XdgDesktopEntriesTest, ReadsEntriesByTheDesktopEntryRules) {
  fixture.addRecorder("zq-app");
  // "My App" holds a space, so the Exec line must quote this path.
  const QString spaced = fixture.addRecorder("run", "My App/run");
  // LANGUAGE ll_CC makes Name[ll_CC] preferred over Name[ll], which is preferred over Name.
  fixture.setEnvironment("LANGUAGE", "ll_CC");
  struct Row {
    const char* what;
    QString id;
    QByteArray body;  // after "[Desktop Entry]\nType=Application\n"
    bool listed;
    QString name;
    QStringList arguments;
    bool noDisplay;
    QStringList mimeTypes;
  };
  // Traced for the last row: the file holds \\" and \\$, the first unescaping of values turns
  // these into \" and \$, and Exec quoting then gives echo "hi" $HOME. Rows naming a missing
  // program through Exec or TryExec are not listed, while OnlyShowIn, NotShowIn and NoDisplay keep
  // an entry but set noDisplay.
  const Row rows[] = {
      {"Terminal=true",
       "term",
       "Name=Term\nExec=zq-app --in-terminal\nTerminal=true\n",
       true,
       "Term",
       {"zq-app", "--in-terminal"},
       false,
       {}},
      {"DBusActivatable=true without Exec",
       "org.example.Service",
       "Name=Service\nDBusActivatable=true\n",
       true,
       "Service",
       {},
       false,
       {}},
      {"TryExec of a missing program",
       "tryexec",
       "Name=T\nExec=zq-app\nTryExec=zq-not-installed\n",
       false,
       {},
       {},
       false,
       {}},
      {"Exec of a missing program", "noexec", "Name=N\nExec=zq-not-installed --x\n", false, {}, {}, false, {}},
      {"OnlyShowIn another desktop",
       "only",
       "Name=O\nExec=zq-app\nOnlyShowIn=OtherDesk;\n",
       true,
       "O",
       {"zq-app"},
       true,
       {}},
      {"OnlyShowIn this desktop",
       "onlyhere",
       "Name=O\nExec=zq-app\nOnlyShowIn=OtherDesk;ZqTestDesktop;\n",
       true,
       "O",
       {"zq-app"},
       false,
       {}},
      {"NotShowIn this desktop",
       "notshown",
       "Name=O\nExec=zq-app\nNotShowIn=ZqTestDesktop;\n",
       true,
       "O",
       {"zq-app"},
       true,
       {}},
      {"NoDisplay=true", "nodisplay", "Name=O\nExec=zq-app\nNoDisplay=true\n", true, "O", {"zq-app"}, true, {}},
      {"localized Name[ll_CC]",
       "localized",
       "Name=Plain\nName[ll]=Language\nName[ll_CC]=Country\nExec=zq-app\n",
       true,
       "Country",
       {"zq-app"},
       false,
       {}},
      {"Name[ll] when there is no Name[ll_CC]",
       "language",
       "Name=Plain\nName[ll]=Language\nExec=zq-app\n",
       true,
       "Language",
       {"zq-app"},
       false,
       {}},
      {"quoted arguments and field codes",
       "quoted",
       "Name=Q\nExec=\"" + spaced.toUtf8() +
           "\" --flag=\"a b\" 100%% %U %i\nMimeType=text/plain;x-scheme-handler/tg;\n",
       true,
       "Q",
       {spaced, "--flag=a b", "100%"},
       false,
       {"text/plain", "x-scheme-handler/tg"}},
      {"escaped quotes inside quotes",
       "shell",
       "Name=S\nExec=zq-app -c \"echo \\\\\"hi\\\\\" \\\\$HOME\"\n",
       true,
       "S",
       {"zq-app", "-c", "echo \"hi\" $HOME"},
       false,
       {}},
  };
  // Each row's body gets the common group and type lines in front of it.
  for (const Row& row : rows) write("system", row.id + ".desktop", "[Desktop Entry]\nType=Application\n" + row.body);

  XdgDesktopEntries entries = index();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto entry = entries.entry(row.id);
    // This stops at the first row whose listing differs, before its fields are compared.
    ASSERT_EQ(bool(entry), row.listed);
    if (!entry) continue;
    EXPECT_EQ(entry->name, row.name);
    EXPECT_EQ(entry->arguments, row.arguments);
    EXPECT_EQ(entry->noDisplay, row.noDisplay);
    EXPECT_EQ(entry->mimeTypes, row.mimeTypes);
  }
}

// Launching goes through GIO: it builds the argument vector from Exec, expands field codes and
// puts Terminal=true programs into a terminal. No X server is needed to start a program.
TEST_F(XdgDesktopEntriesTest, LaunchesEntriesAsTheDesktopWould) {
  fixture.addRecorder("zq-app");
  fixture.addRecorder("zq-term-app");
  const QString spaced = fixture.addRecorder("run", "My App/run");
  // Whichever terminal GIO looks for first is found in our bin folder before any installed one.
  const QStringList terminals{"xdg-terminal-exec", "kgx",   "gnome-terminal", "mate-terminal",
                              "xfce4-terminal",    "tilix", "konsole",        "nxterm",
                              "color-xterm",       "rxvt",  "dtterm",         "xterm"};
  // Each candidate terminal is a recorder, so whichever one GIO picks is ours and leaves its
  // arguments.
  for (const QString& terminal : terminals) fixture.addRecorder(terminal);
  // No session bus: a DBusActivatable entry falls back to its Exec line.
  fixture.setEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zq-no-bus");
  write("system", "quoted.desktop",
        "[Desktop Entry]\nType=Application\nName=Q\nIcon=zq-icon\nExec=\"" + spaced.toUtf8() +
            "\" --flag=\"a b\" 100%% %U %i\n");
  write("system", "term.desktop",
        "[Desktop Entry]\nType=Application\nName=T\nExec=zq-term-app --in-terminal\nTerminal=true\n");
  // Path names a folder that does not exist, so this launch must fail.
  write("system", "broken.desktop",
        "[Desktop Entry]\nType=Application\nName=B\nExec=zq-app\nPath=" + fixture.path().toUtf8() + "/missing\n");
  XdgDesktopEntries entries = index();

  ASSERT_TRUE(DesktopEntryLauncher::launch(*entries.entry("quoted")));
  ASSERT_TRUE(DesktopEntryLauncher::launch(*entries.entry("term")));
  const auto broken = DesktopEntryLauncher::launch(*entries.entry("broken"));

  QStringList ran;
  // The launcher starts programs without waiting for them, so this polls until the quoted program
  // and some terminal have recorded, rebuilding the list on each try.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    ran.clear();
    for (const QString& terminal : terminals)
      if (fixture.recorded(terminal)) ran << terminal;
    return fixture.recorded("run") && !ran.isEmpty();
  }));
  // "100%%" becomes "100%", %U with no files expands to nothing, and %i expands to "--icon" plus
  // the Icon value.
  EXPECT_EQ(*fixture.recorded("run"), (QStringList{"--flag=a b", "100%", "--icon", "zq-icon"}));
  ASSERT_EQ(ran.size(), 1);
  const QStringList terminalArguments = *fixture.recorded(ran.first());
  // Only the last two terminal arguments are compared, since terminals take the command to run in
  // different ways.
  EXPECT_EQ(terminalArguments.mid(terminalArguments.size() - 2), (QStringList{"zq-term-app", "--in-terminal"}))
      << terminalArguments.join(' ').toStdString();
  // The terminal recorder never runs its command, so a record here would mean the program was
  // started without the terminal.
  EXPECT_FALSE(fixture.recorded("zq-term-app")) << "the terminal starts the program, not GIO";

  EXPECT_FALSE(broken);
  EXPECT_TRUE(broken.errorMessage.contains("missing")) << broken.errorMessage.toStdString();
  // The broken entry's program never ran.
  EXPECT_FALSE(fixture.recorded("zq-app"));

  // A default entry has no file path, so there is nothing to launch from.
  DesktopEntry withoutFile;
  withoutFile.id = "nofile";
  EXPECT_FALSE(DesktopEntryLauncher::launch(withoutFile));
  fixture.write("system/gone.desktop", "[Desktop Entry]\nType=Application\nName=G\nExec=zq-app\n");
  const auto gone = XdgDesktopEntries({fixture.systemDir()}, kDesktop).entry("gone");
  ASSERT_TRUE(gone);
  // The entry was indexed while its file existed; deleting the file afterwards must make the
  // launch fail with an error that names the file's path.
  QFile::remove(gone->filePath);
  const auto vanished = DesktopEntryLauncher::launch(*gone);
  EXPECT_FALSE(vanished);
  EXPECT_TRUE(vanished.errorMessage.contains(gone->filePath)) << vanished.errorMessage.toStdString();
}

}  // namespace
