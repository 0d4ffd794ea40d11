#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/desktop/XdgDesktopEntries.h"

using zq::platform::XdgDesktopEntries;

namespace {

class XdgDesktopEntriesTest : public ::testing::Test {
 protected:
  void write(const QString& root, const QString& relative, const QByteArray& content) {
    const QString path = dir.path() + u'/' + root + u'/' + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  XdgDesktopEntries index() { return XdgDesktopEntries({dir.path() + "/user", dir.path() + "/system"}); }
  QTemporaryDir dir;
};

TEST_F(XdgDesktopEntriesTest, UserEntriesOverrideSystemOnesAndHiddenRemovesAnId) {
  write("system", "org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=System Editor\nExec=editor %F\nIcon=editor\n");
  write("user", "org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=My Editor\nExec=/opt/editor/bin/editor --new %U\n"
        "StartupWMClass=EditorWin\n");
  write("system", "org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\n");
  write("user", "org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
  write("system", "vendor/tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\n");
  write("system", "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.test\n");
  write("system", "nameless.desktop", "[Desktop Entry]\nType=Application\nExec=x\n");

  XdgDesktopEntries entries = index();
  QStringList ids;
  for (const auto& e : entries.entries()) ids << e.id;
  EXPECT_EQ(ids, (QStringList{"org.example.Editor", "vendor-tool"}));

  const auto editor = entries.entry("org.example.Editor");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->name, "My Editor");
  EXPECT_EQ(editor->arguments, (QStringList{"/opt/editor/bin/editor", "--new"}));
  EXPECT_EQ(editor->executableName(), "editor");
  EXPECT_EQ(entries.entryForWindowClass("editorwin")->id, "org.example.Editor");
  EXPECT_EQ(entries.entryForExecutable("/usr/bin/editor")->id, "org.example.Editor");
  EXPECT_EQ(entries.entryForWindowClass("vendor-tool")->id, "vendor-tool");
  EXPECT_FALSE(entries.entry("org.example.Gone"));
  EXPECT_FALSE(entries.entryForWindowClass("Unknown"));
}

TEST(XdgDesktopEntriesExec, SplitsByQuotingRulesAndDropsFieldCodes) {
  struct Case {
    QString exec;
    QStringList arguments;
  };
  const Case cases[] = {
      {"editor %F", {"editor"}},
      {"\"/opt/My App/run\" --flag=\"a b\" %u", {"/opt/My App/run", "--flag=a b"}},
      {"sh -c \"echo \\\"hi\\\" \\$HOME\"", {"sh", "-c", "echo \"hi\" $HOME"}},
      {"app 100%% %i %c", {"app", "100%"}},
      {"  spaced   out  ", {"spaced", "out"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exec.toStdString());
    EXPECT_EQ(XdgDesktopEntries::splitExec(c.exec), c.arguments);
  }
}

}  // namespace
