// The installer's desktop entries over a person's own: their autostart entry and application menu
// entry as they left them (line ends, indentation, bytes that are not UTF-8, a wrapper around the
// program, start at login switched off), through the whole installer on real files.
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/desktop/KeyFileReader.h"
#include "platform/foundation/Paths.h"
#include "tests/installer/InstallerFixture.h"
#include "tests/support/OwnerPermissions.h"

namespace zq::installer::testing {
namespace {

// Marks every fixture entry, so a test can tell that no log line quotes an entry's contents.
constexpr char kPrivate[] = "PERSONAL-7f3a";

// A file that cannot be opened reads as empty, so a missing entry compares equal to an empty byte
// array.
QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes parent folders first. On failure the ASSERT ends only this helper, so the calling test
// runs on and fails later on the contents check.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QString menuEntry() { return platform::Paths::dataHome() + "/applications/ai.zenquill.mac.desktop"; }
QString iconFile() { return platform::Paths::dataHome() + "/icons/hicolor/scalable/apps/ai.zenquill.mac.svg"; }

// desktop-file-validate's complaints about a file; empty when it has none.
QString validation(const QString& path) {
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  // A missing validator returns a message rather than an empty string, so every check against an
  // empty string fails instead of passing unchecked.
  if (validator.isEmpty()) return QStringLiteral("desktop-file-validate (package desktop-file-utils) is missing");
  QProcess validate;
  validate.start(validator, {path});
  validate.waitForFinished();
  const QString output = QString::fromUtf8(validate.readAll());
  // A non-zero exit is prefixed with its code, so a failure never compares equal to empty even
  // when the tool prints nothing.
  return validate.exitCode() == 0 ? output : QStringLiteral("exit %1: ").arg(validate.exitCode()) + output;
}

// One row of a merge test: the entry as the person left it, and the exact bytes expected after the
// install.
struct Merged {
  const char* shape;
  QByteArray before;   // "@OLD@" for an old program path, "@X@" for the private mark
  QByteArray after;    // "@NEW@" for the installed program as an Exec argument
  bool valid = false;  // whether the merged entry passes desktop-file-validate
};

QByteArray expand(QByteArray text, const QByteArray& program) {
  // Replaces @OLD@ first, then @NEW@ with the raw path bytes, so the expectations hold only while
  // the fixture's program path needs no Exec quoting.
  return text.replace("@OLD@", "/old/place/bin/zenquill").replace("@NEW@", program).replace("@X@", kPrivate);
}

// What the installer answers about an entry it leaves alone, and that it quotes nothing of it.
void expectNoContentsLogged(const OutputLog& log) {
  // Each line the log returns is scanned for the mark.
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(kPrivate)) << line.toStdString();
}

// GLib, as a desktop that reads past a byte-order mark, reads the person's switches the same after
// the merge, and reads an Icon.
void expectGLibReadsTheSwitchesAsBefore(QByteArray before, QByteArray after) {
  // The three UTF-8 bytes of a byte-order mark.
  const QByteArray mark("\xEF\xBB\xBF");
  // The mark is removed from both sides before parsing, so the comparison sees the keys that a
  // desktop reading past the mark sees.
  if (before.startsWith(mark)) before.remove(0, mark.size());
  if (after.startsWith(mark)) after.remove(0, mark.size());
  const platform::KeyFileReader was(before);
  const platform::KeyFileReader is(after);
  // Only the merged entry is required to load; the reader of the old entry is used as it is.
  ASSERT_TRUE(is.loaded()) << is.error().toStdString();
  // Each switch must read the same as before, including where it was absent from both.
  for (const char* key : {"Hidden", "X-GNOME-Autostart-enabled", "NoDisplay"}) {
    EXPECT_EQ(is.booleanValue("Desktop Entry", key), was.booleanValue("Desktop Entry", key)) << key;
  }
  // Icon must be present after the merge, whether kept or added.
  EXPECT_NE(is.rawValue("Desktop Entry", "Icon"), std::nullopt);
}

// Each row is an entry the installer must merge: its program path is brought up to date and
// everything else is kept.
TEST(AutostartEntries, APersonsEntryKeepsEveryByteItsSwitchesAndItsWrapperAndNamesTheNewProgram) {
  // An Icon line naming the installed icon is added only where the Desktop Entry group had none,
  // after the group's last line and with the file's own line end. A file ending without a line end
  // gets one first, so a final Exec line gains a line end before the Icon line. A lone CR ending a
  // CRLF file stays in the last value, and a CRLF follows it. Only the program's own path changes:
  // wrappers, flags, field codes and other groups stay, and an entry without Exec gets one before
  // the group's blank line.
  const QList<Merged> cases{
      {"CRLF line ends",
       "[Desktop Entry]\r\nType=Application\r\nName=Zenquill @X@\r\nExec=@OLD@\r\nIcon=mine\r\nHidden=true\r\n"
       "X-GNOME-Autostart-enabled=false\r\n",
       "[Desktop Entry]\r\nType=Application\r\nName=Zenquill @X@\r\nExec=@NEW@\r\nIcon=mine\r\nHidden=true\r\n"
       "X-GNOME-Autostart-enabled=false\r\n"},
      {"indented header and keys, spaces around =, trailing white space",
       "# @X@\n  [Desktop Entry]\n\tName=Zenquill\n  Exec = @OLD@ --flag  \n  Hidden=true\n",
       "# @X@\n  [Desktop Entry]\n\tName=Zenquill\n  Exec = @NEW@ --flag  \n  Hidden=true\nIcon=ai.zenquill.mac\n"},
      {"bytes that are not UTF-8 and a byte-order mark",
       "\xEF\xBB\xBF[Desktop Entry]\nName=Zenquill\nName[fr]=Caf\xE9 "
       "@X@\nExec=@OLD@\nX-GNOME-Autostart-enabled=false\n",
       "\xEF\xBB\xBF[Desktop Entry]\nName=Zenquill\nName[fr]=Caf\xE9 @X@\nExec=@NEW@\nX-GNOME-Autostart-enabled=false\n"
       "Icon=ai.zenquill.mac\n"},
      {"a wrapper before the program",
       "[Desktop Entry]\nName=@X@\nExec=env QT_SCALE_FACTOR=2 @OLD@ --quiet\nIcon=mine\n",
       "[Desktop Entry]\nName=@X@\nExec=env QT_SCALE_FACTOR=2 @NEW@ --quiet\nIcon=mine\n"},
      {"the old program quoted, with a field code after it",
       "[Desktop Entry]\nName=@X@\nExec=nice -n 5 \"/old/my place/zenquill\" %U\nIcon=mine\n",
       "[Desktop Entry]\nName=@X@\nExec=nice -n 5 @NEW@ %U\nIcon=mine\n"},
      {"two [Desktop Entry] groups: GLib reads the later one's Exec",
       "[Desktop Entry]\nName=@X@\nExec=/first/bin/zenquill\nIcon=mine\n\n[Other]\nExec=@OLD@\n\n"
       "[Desktop Entry]\nExec=@OLD@\nHidden=true\n",
       "[Desktop Entry]\nName=@X@\nExec=/first/bin/zenquill\nIcon=mine\n\n[Other]\nExec=@OLD@\n\n"
       "[Desktop Entry]\nExec=@NEW@\nHidden=true\n"},
      {"two [Desktop Entry] groups, Exec only in the first: GLib merges them",
       "[Desktop Entry]\nName=@X@\nExec=@OLD@\nIcon=mine\n[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n",
       "[Desktop Entry]\nName=@X@\nExec=@NEW@\nIcon=mine\n[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n"},
      {"TryExec, and no line end at the end", "[Desktop Entry]\nName=@X@\nTryExec=@OLD@\nExec=@OLD@",
       "[Desktop Entry]\nName=@X@\nTryExec=@NEW@\nExec=@NEW@\nIcon=ai.zenquill.mac\n"},
      {"no Exec at all", "[Desktop Entry]\r\nName=@X@\r\nHidden=true\r\n\r\n[Extra]\r\nA=b\r\n",
       "[Desktop Entry]\r\nName=@X@\r\nHidden=true\r\nExec=@NEW@\r\nIcon=ai.zenquill.mac\r\n\r\n[Extra]\r\nA=b\r\n"},
      {"LF, no line end at the end", "[Desktop Entry]\nName=@X@\nExec=@OLD@ --quiet\nHidden=true",
       "[Desktop Entry]\nName=@X@\nExec=@NEW@ --quiet\nHidden=true\nIcon=ai.zenquill.mac\n"},
      {"CRLF, no line end at the end, the old program's path holding a space",
       "[Desktop Entry]\r\nName=@X@\r\nX-GNOME-Autostart-enabled=false\r\nExec=\"/old/my place/zenquill\"",
       "[Desktop Entry]\r\nName=@X@\r\nX-GNOME-Autostart-enabled=false\r\nExec=@NEW@\r\nIcon=ai.zenquill.mac\r\n"},
      {"CRLF, the last line ending in a CR alone, which GLib keeps in its value",
       "[Desktop Entry]\r\nName=@X@\r\nExec=@OLD@\r\nHidden=true\r",
       "[Desktop Entry]\r\nName=@X@\r\nExec=@NEW@\r\nHidden=true\r\r\nIcon=ai.zenquill.mac\r\n"},
  };
  for (const Merged& row : cases) {
    SCOPED_TRACE(row.shape);
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    // The installed program's path, as the expectations spell @NEW@.
    const QByteArray program = (fixture.systemDestination() + "/bin/zenquill").toUtf8();
    // The person's entry is written before the install runs, so the installer meets it as an
    // existing file.
    writeBytes(platform::Paths::autostartEntry(), expand(row.before, program));

    EXPECT_EQ(fixture.runApplication(), 0);

    // Exact bytes rather than parsed values, so line ends, indentation and bytes that are not
    // UTF-8 must come through unchanged.
    EXPECT_EQ(readBytes(platform::Paths::autostartEntry()), expand(row.after, program));
    // Checked on the file as written, beside the byte comparison, so a changed switch is named
    // even where the bytes differ.
    expectGLibReadsTheSwitchesAsBefore(expand(row.before, program), readBytes(platform::Paths::autostartEntry()));
    EXPECT_TRUE(fixture.log.recorded().contains("configureLaunchAgent() kept the autostart entry at " +
                                                platform::Paths::autostartEntry() +
                                                ", only its program brought up to date"));
    // Login-item progress still reports completion when the person's entry is kept.
    EXPECT_TRUE(fixture.progress.contains("Adding to Login Items - completed"))
        << fixture.progress.join("\n").toStdString();
    expectNoContentsLogged(fixture.log);
  }
}

// One row of a left-alone test: the entry, and the reason the installer must give for keeping it.
struct LeftAlone {
  const char* shape;
  QByteArray entry;  // "@X@" for the private mark
  QString why;       // the end of the message
};

// Why an entry whose program is started by the person's own command stays as it is.
const QString kShellCommand = QStringLiteral(
    "its Desktop Entry group's Exec starts zenquill from a shell command of the person's own (%1); kept as it is");
const QString kOwnCommand = QStringLiteral(
    "its Desktop Entry group's Exec starts zenquill from a command of the person's own (an argument holding more "
    "than the program's path); kept as it is");

// Unlike the merge test, these entries stay byte for byte, and the reason is both printed and
// recorded.
TEST(AutostartEntries, AnEntryThatCannotBeMergedIsLeftAsItIsAndTheInstallerSaysSo) {
  // 300 KiB of filler puts the entry over the 262144-byte limit, while it stays an otherwise valid
  // entry.
  const QByteArray big =
      "[Desktop Entry]\nExec=/old/place/bin/zenquill\nHidden=true\n# @X@" + QByteArray(300 * 1024, 'x') + "\n";
  // Each row is refused for the reason given. The last row differs from the merged CRLF case: in
  // an LF file, adding a line end before Icon would take the trailing CR out of Hidden's value.
  const QList<LeftAlone> cases{
      {"over the size limit", big, "it is larger than 262144 bytes"},
      {"not text", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR @X@"), "it is not text (it holds a NUL byte)"},
      {"a NUL byte in an entry", QByteArrayLiteral("[Desktop Entry]\nExec=/old/place/bin/zenquill\0@X@\nHidden=true\n"),
       "it is not text (it holds a NUL byte)"},
      {"a line GLib refuses", "[Desktop Entry]\nExec=/old/place/bin/zenquill\nHidden=true\n@X@\n",
       "GLib cannot read it: a line is neither a group, a key nor a comment"},
      {"carriage returns alone as line ends", "[Desktop Entry]\rExec=/old/place/bin/zenquill\rName=@X@\r",
       "GLib cannot read it: it does not start with a group"},
      {"no [Desktop Entry] group", "[Desktop Action X]\nExec=/old/place/bin/zenquill @X@\n",
       "it has no [Desktop Entry] group"},
      {"a script of the person's own", "[Desktop Entry]\nExec=/home/me/bin/start-writing.sh @X@\nHidden=true\n",
       "the Exec line of its Desktop Entry group does not name the program zenquill"},
      {"a shell line GLib would split otherwise",
       "[Desktop Entry]\nExec=sh -c 'sleep 5; /old/place/bin/zenquill' @X@\nX-GNOME-Autostart-enabled=false\n",
       "the Exec line of its Desktop Entry group cannot be read"},
      {"an unclosed quote", "[Desktop Entry]\nExec=\"/old/place/bin/zenquill @X@\nHidden=true\n",
       "the Exec line of its Desktop Entry group cannot be read"},
      {"a shell command: a delay before the program",
       "[Desktop Entry]\nName=@X@\nExec=sh -c \"sleep 5; /old/place/bin/zenquill\"\nHidden=true\n",
       kShellCommand.arg("sh -c")},
      {"bash, the program after &&",
       "[Desktop Entry]\nExec=bash -c \"sleep 10 && /old/place/bin/zenquill\"\nName=@X@\n"
       "X-GNOME-Autostart-enabled=false\n",
       kShellCommand.arg("bash -c")},
      {"a shell that execs the program",
       "[Desktop Entry]\nName=@X@\nExec=sh -c \"exec /old/place/bin/zenquill\"\nHidden=true\n",
       kShellCommand.arg("sh -c")},
      {"a shell behind env",
       "[Desktop Entry]\nExec=env A=b sh -c \"sleep 5; /old/place/bin/zenquill\"\nHidden=true\n# @X@\n",
       kShellCommand.arg("sh -c")},
      {"a login shell whose command is the program's path alone",
       "[Desktop Entry]\nName=@X@\nExec=/bin/sh -lc /old/place/bin/zenquill\nX-GNOME-Autostart-enabled=false\n",
       kShellCommand.arg("sh -lc")},
      {"the program inside an option of another program",
       "[Desktop Entry]\nExec=/usr/bin/launcher --program=/old/place/bin/zenquill @X@\nHidden=true\n", kOwnCommand},
      {"a command line quoted as one argument",
       "[Desktop Entry]\nName=@X@\nExec=\"/opt/run -q /old/place/bin/zenquill\"\nHidden=true\n", kOwnCommand},
      {"LF, the last line ending in a CR alone, which the line end before Icon would take from its value",
       "[Desktop Entry]\nName=@X@\nExec=/old/place/bin/zenquill\nHidden=true\r",
       "merging would change how GLib reads its other keys"},
  };
  for (const LeftAlone& row : cases) {
    SCOPED_TRACE(row.shape);
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    QByteArray entry = row.entry;
    // Only the mark is substituted; these entries keep the old program's literal path.
    entry.replace("@X@", kPrivate);
    writeBytes(platform::Paths::autostartEntry(), entry);

    EXPECT_EQ(fixture.runApplication(), 0);

    EXPECT_EQ(readBytes(platform::Paths::autostartEntry()), entry);
    const QString message = "configureLaunchAgent() left the autostart entry at " + platform::Paths::autostartEntry() +
                            " as it is: " + row.why;
    // The same message is printed and then recorded, in that order, and it ends with the row's
    // reason.
    EXPECT_TRUE(fixture.log.inOrder({"print: " + message, "record: " + message}))
        << fixture.log.lines().join('\n').toStdString();
    // The write message must not appear in the record either.
    EXPECT_FALSE(fixture.log.recorded().contains(
        "configureLaunchAgent() wrote plist (bootstrap deferred until after first launch)"));
    EXPECT_TRUE(fixture.progress.contains("Adding to Login Items - completed"))
        << fixture.progress.join("\n").toStdString();
    expectNoContentsLogged(fixture.log);
  }
}

TEST(AutostartEntries, AnEntryTheInstallerCannotOpenIsLeftAsItIs) {
  testsupport::OwnerPermissions permissions;
  // Skipped where permission bits would not stop the installer from reading the file.
  if (!permissions.enforced()) GTEST_SKIP() << "permission bits cannot be enforced here";
  {
    SCOPED_TRACE("unreadable");
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    writeBytes(platform::Paths::autostartEntry(), "[Desktop Entry]\nExec=/old/place/bin/zenquill\nHidden=true\n");
    // The entry is write-only for the owner, so opening it to read fails.
    QFile::setPermissions(platform::Paths::autostartEntry(), QFile::WriteOwner);
    EXPECT_EQ(fixture.runApplication(), 0);
    // Read permission is given back so the test itself can read the unchanged bytes.
    QFile::setPermissions(platform::Paths::autostartEntry(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readBytes(platform::Paths::autostartEntry()),
              "[Desktop Entry]\nExec=/old/place/bin/zenquill\nHidden=true\n");
    // Matched by prefix, since the reason goes on with the error that the failed open reports.
    EXPECT_FALSE(fixture.log.printed()
                     .filter("configureLaunchAgent() left the autostart entry at " + platform::Paths::autostartEntry() +
                             " as it is: it cannot be read: ")
                     .isEmpty())
        << fixture.log.lines().join('\n').toStdString();
  }
  {
    SCOPED_TRACE("a folder in its place");
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    // A folder stands at the entry's path; it must still be a folder after the install.
    QDir().mkpath(platform::Paths::autostartEntry());
    EXPECT_EQ(fixture.runApplication(), 0);
    EXPECT_TRUE(QFileInfo(platform::Paths::autostartEntry()).isDir());
    EXPECT_TRUE(fixture.log.printed().contains("configureLaunchAgent() left the autostart entry at " +
                                               platform::Paths::autostartEntry() + " as it is: it is not a plain file"))
        << fixture.log.lines().join('\n').toStdString();
  }
}

// Our own entries: both name the installed icon, which is the bundle's, and both are valid.
TEST(ApplicationMenuEntries, AFreshInstallInstallsTheIconAndBothEntriesNameIt) {
  InstallerFixture fixture;
  fixture.launchedProgramsRun();
  EXPECT_EQ(fixture.runApplication(), 0);
  // The installed icon is byte for byte the bundle's icon.
  EXPECT_EQ(readBytes(iconFile()), QByteArray(kBundleIcon));
  // On a fresh install both entries are the installer's own, so both must name the installed icon.
  for (const QString& entry : {menuEntry(), platform::Paths::autostartEntry()}) {
    SCOPED_TRACE(entry.toStdString());
    EXPECT_TRUE(readBytes(entry).contains("\nIcon=ai.zenquill.mac\n")) << readBytes(entry).toStdString();
    // The menu entry and the autostart entry both pass the validator with no output.
    EXPECT_EQ(validation(entry), QString());
  }
  EXPECT_TRUE(fixture.log.recorded().contains("addApplicationMenuEntry() icon in place at " + iconFile()));
  // A bundle without the icon is still installed; only the record tells.
  InstallerFixture withoutIcon;
  withoutIcon.launchedProgramsRun();
  // With the icon removed from the payload, the install still exits 0; only the record carries the
  // non-fatal message.
  QFile::remove(withoutIcon.payload() + "/share/icons/hicolor/scalable/apps/ai.zenquill.mac.svg");
  EXPECT_EQ(withoutIcon.runApplication(), 0);
  EXPECT_FALSE(withoutIcon.log.recorded()
                   .filter("addApplicationMenuEntry() could not install the icon (non-fatal): ")
                   .isEmpty());
}

TEST(ApplicationMenuEntries, AReinstallChangesOnlyTheProgramInThePersonsMenuEntry) {
  // In the first row, Icon goes after the group's last key and before the blank line, both the
  // main Exec and the action's Exec are updated, and only this row is run through the validator.
  // The second row keeps its own Icon and the env wrapper in the action. The third row has the
  // main group last, ending in a lone CR that stays before the added CRLF.
  const QList<Merged> cases{
      {"hidden, own comment, an entry written before icons",
       "[Desktop Entry]\nType=Application\nName=Zenquill\nComment=My @X@ helper\nExec=@OLD@\nTerminal=false\n"
       "Categories=Utility;TextTools;\nStartupNotify=false\nNoDisplay=true\nActions=KeyboardShortcuts;\n\n"
       "[Desktop Action KeyboardShortcuts]\nName=Keyboard Shortcuts\nExec=@OLD@ --keyboard-shortcuts\n",
       "[Desktop Entry]\nType=Application\nName=Zenquill\nComment=My @X@ helper\nExec=@NEW@\nTerminal=false\n"
       "Categories=Utility;TextTools;\nStartupNotify=false\nNoDisplay=true\nActions=KeyboardShortcuts;\n"
       "Icon=ai.zenquill.mac\n\n"
       "[Desktop Action KeyboardShortcuts]\nName=Keyboard Shortcuts\nExec=@NEW@ --keyboard-shortcuts\n",
       true},
      {"own icon, TryExec, a wrapper in the action, CRLF",
       "[Desktop "
       "Entry]\r\nName=@X@\r\nIcon=my-icon\r\nTryExec=@OLD@\r\nExec=@OLD@\r\nActions=KeyboardShortcuts;\r\n\r\n"
       "[Desktop Action KeyboardShortcuts]\r\nName=Keys\r\nExec=env LANG=C @OLD@ --keyboard-shortcuts\r\n",
       "[Desktop "
       "Entry]\r\nName=@X@\r\nIcon=my-icon\r\nTryExec=@NEW@\r\nExec=@NEW@\r\nActions=KeyboardShortcuts;\r\n\r\n"
       "[Desktop Action KeyboardShortcuts]\r\nName=Keys\r\nExec=env LANG=C @NEW@ --keyboard-shortcuts\r\n"},
      {"the main group last, CRLF, its last line ending in a CR alone",
       "[Desktop Action KeyboardShortcuts]\r\nName=Keys\r\nExec=@OLD@ --keyboard-shortcuts\r\n\r\n"
       "[Desktop Entry]\r\nName=@X@\r\nExec=@OLD@\r\nActions=KeyboardShortcuts;\r\nNoDisplay=true\r",
       "[Desktop Action KeyboardShortcuts]\r\nName=Keys\r\nExec=@NEW@ --keyboard-shortcuts\r\n\r\n"
       "[Desktop Entry]\r\nName=@X@\r\nExec=@NEW@\r\nActions=KeyboardShortcuts;\r\nNoDisplay=true\r\r\n"
       "Icon=ai.zenquill.mac\r\n"},
  };
  for (const Merged& row : cases) {
    SCOPED_TRACE(row.shape);
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    const QByteArray program = (fixture.systemDestination() + "/bin/zenquill").toUtf8();
    writeBytes(menuEntry(), expand(row.before, program));
    EXPECT_EQ(fixture.runApplication(), 0);
    EXPECT_EQ(readBytes(menuEntry()), expand(row.after, program));
    expectGLibReadsTheSwitchesAsBefore(expand(row.before, program), readBytes(menuEntry()));
    // Validation runs only for rows marked valid, and Merged defaults to false.
    if (row.valid) {
      EXPECT_EQ(validation(menuEntry()), QString());
    }
    expectNoContentsLogged(fixture.log);
  }
  // One it cannot merge stays as it is, and the installer says so.
  const QList<LeftAlone> own{
      {"a launcher of the person's own", "[Desktop Entry]\nName=@X@\nExec=/home/me/bin/my-launcher\nNoDisplay=true\n",
       "the Exec line of its Desktop Entry group does not name the program zenquill"},
      {"the action's program started by a shell command",
       "[Desktop Entry]\nName=@X@\nExec=/old/place/bin/zenquill\nActions=KeyboardShortcuts;\nNoDisplay=true\n\n"
       "[Desktop Action KeyboardShortcuts]\nName=Keys\n"
       "Exec=sh -c \"sleep 1; /old/place/bin/zenquill --keyboard-shortcuts\"\n",
       "its Desktop Action KeyboardShortcuts group's Exec starts zenquill from a shell command of the person's own "
       "(sh -c); kept as it is"},
  };
  // Each menu entry left alone keeps its bytes, and the installer prints why.
  for (const LeftAlone& row : own) {
    SCOPED_TRACE(row.shape);
    InstallerFixture fixture;
    fixture.launchedProgramsRun();
    // An empty program is enough, because these entries hold no @NEW@ or @OLD@ placeholder.
    const QByteArray entry = expand(row.entry, {});
    writeBytes(menuEntry(), entry);
    EXPECT_EQ(fixture.runApplication(), 0);
    EXPECT_EQ(readBytes(menuEntry()), entry);
    // The menu entry's message is printed under addApplicationMenuEntry, and a shell command
    // inside an action group is named by that group.
    EXPECT_TRUE(fixture.log.printed().contains("addApplicationMenuEntry() left the application menu entry at " +
                                               menuEntry() + " as it is: " + row.why))
        << fixture.log.lines().join('\n').toStdString();
    expectNoContentsLogged(fixture.log);
  }
}

}  // namespace
}  // namespace zq::installer::testing
