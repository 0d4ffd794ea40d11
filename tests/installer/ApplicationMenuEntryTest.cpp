// The application menu entry the installer writes: a valid desktop entry by the desktop's own
// validator, with the "Keyboard Shortcuts" action, for awkward program paths too.
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "installer/InstallerKit/ApplicationMenuEntry.h"
#include "tests/support/TempHome.h"

namespace zq::installer::testing {
namespace {

TEST(ApplicationMenuEntry, IsValidAndCarriesTheKeyboardShortcutsAction) {
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate (package desktop-file-utils) is missing";
  testsupport::TempHome home;
  const QList<std::pair<QString, QString>> cases{
      {"/opt/Zenquill.app/bin/zenquill", "/opt/Zenquill.app/bin/zenquill"},
      {home.path() + "/My Apps/Zenquill.app/bin/zenquill", "\"" + home.path() + "/My Apps/Zenquill.app/bin/zenquill\""},
      {"/x/100%/$HOME/zenquill", "\"/x/100%%/\\\\$HOME/zenquill\""},
  };
  for (const auto& [program, exec] : cases) {
    SCOPED_TRACE(program.toStdString());
    const ApplicationMenuEntry::Outcome outcome = ApplicationMenuEntry::install(program);
    ASSERT_EQ(outcome.error, QString());
    ASSERT_EQ(outcome.leftAlone, QString());
    QFile file(ApplicationMenuEntry::path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("\nExec=" + exec + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nActions=KeyboardShortcuts;\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nIcon=ai.zenquill.mac\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n[Desktop Action KeyboardShortcuts]\nName=Keyboard Shortcuts\nExec=" + exec +
                              " --keyboard-shortcuts\n"))
        << text.toStdString();

    QProcess validate;
    validate.start(validator, {ApplicationMenuEntry::path()});
    ASSERT_TRUE(validate.waitForFinished());
    EXPECT_EQ(validate.exitCode(), 0);
    // Hints and warnings too: the entry is written exactly as the desktop expects it.
    EXPECT_EQ(validate.readAll(), QByteArray()) << text.toStdString();
  }
  EXPECT_TRUE(ApplicationMenuEntry::path().startsWith(home.path()));
  EXPECT_TRUE(ApplicationMenuEntry::path().endsWith("/applications/ai.zenquill.mac.desktop"));
  // A program path an Exec line cannot carry is refused, and nothing is written for it.
  EXPECT_NE(ApplicationMenuEntry::install("/x/a\nb").error, QString());
}

}  // namespace
}  // namespace zq::installer::testing
