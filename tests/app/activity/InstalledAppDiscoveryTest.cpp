/*
 * Checks how installed applications are found from desktop entries in user and system data
 * folders, and how their icons are found. The fixture writes entry files and square images into a
 * temporary directory. Its discover() runs InstalledAppDiscovery over XdgDesktopEntries, listing
 * the user's folder before the system's, and over DesktopIconFiles, which resolves icon names
 * under the theme named Fancy. The tests then read back which ids become tiles, their names,
 * modification times and scaled icons. A last check feeds path-like names straight to
 * DesktopIconFiles.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "app/activity/InstalledAppDiscovery.h"
#include "platform/desktop/DesktopIconFiles.h"
#include "platform/desktop/XdgDesktopEntries.h"

namespace zq {
namespace {

// Two data folders, the user's and the system's, holding desktop entries and icons as a desktop
// installs them.
class DiscoveryFolders : public ::testing::Test {
 protected:
  // Each folder stands in for one data directory and is created only when something is written
  // into it.
  QString user() const { return dir.path() + "/user"; }
  QString system() const { return dir.path() + "/system"; }

  void writeEntry(const QString& dataDir, const QString& id, const QString& name, const QString& icon,
                  const QString& extra = {}) {
    QDir().mkpath(dataDir + "/applications");
    QFile file(dataDir + "/applications/" + id + ".desktop");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=sh\nIcon=%2\n%3")
                   .arg(name, icon, extra)
                   .toUtf8());
  }
  static void writeImage(const QString& path, int size, QColor colour) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    // The image format follows the path's suffix, so the same helper writes both .png and .xpm
    // files.
    ASSERT_TRUE(image.save(path));
  }

  DiscoveryResult discover() {
    // User applications come first, so an entry with the same id in both folders resolves to the
    // user's copy.
    platform::XdgDesktopEntries entries({user() + "/applications", system() + "/applications"});
    const platform::DesktopIconFiles icons({user(), system()}, QStringLiteral("Fancy"));
    return InstalledAppDiscovery::discover(entries,
                                           [&icons](const QString& icon, int size) { return icons.image(icon, size); });
  }

  QTemporaryDir dir;
};

TEST_F(DiscoveryFolders, UserEntryWinsNoDisplayIsNoTileAndIconsComeFromEveryPlace) {
  writeEntry(system(), "org.example.Same", "System Copy", "same");
  writeEntry(user(), "org.example.Same", "User Copy", "same");
  writeEntry(system(), "org.example.Hidden", "Helper", "", "NoDisplay=true\n");
  writeEntry(system(), "org.example.Absolute", "Absolute", dir.path() + "/pictures/absolute.png");
  writeEntry(system(), "org.example.Pixmap", "Pixmap", "pix");
  writeEntry(system(), "org.example.NoIcon", "No Icon", "missing-icon");
  writeImage(dir.path() + "/pictures/absolute.png", 64, Qt::red);
  writeImage(system() + "/icons/hicolor/48x48/apps/same.png", 48, Qt::green);
  // The system hicolor image is green, so a blue centre proves the themed user icon was picked.
  writeImage(user() + "/icons/Fancy/scalable/apps/same.png", 128, Qt::blue);  // the theme wins over hicolor
  writeImage(system() + "/pixmaps/pix.xpm", 16, Qt::yellow);

  const DiscoveryResult result = discover();
  QStringList ids;
  for (const DiscoveryLaunchTile& tile : result.tiles) ids << tile.bundleIdentifier;
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"org.example.Absolute", "org.example.NoIcon", "org.example.Pixmap", "org.example.Same"}));
  EXPECT_TRUE(result.installed.contains("org.example.Hidden")) << "read, for names, though never a tile";

  for (const DiscoveryLaunchTile& tile : result.tiles) {
    EXPECT_TRUE(tile.modifiedAt.has_value()) << tile.bundleIdentifier.toStdString();
    if (tile.bundleIdentifier == "org.example.NoIcon") {
      EXPECT_TRUE(tile.icon.isNull()) << "the row draws its placeholder";
      continue;
    }
    // Every found icon comes back at 32 by 32 whatever its source size (16, 48, 64 or 128), so the
    // centre pixel at 16,16 shows its colour.
    ASSERT_EQ(tile.icon.size(), QSize(32, 32)) << tile.bundleIdentifier.toStdString();
    const QColor centre = tile.icon.pixelColor(16, 16);
    if (tile.bundleIdentifier == "org.example.Same") {
      EXPECT_EQ(tile.name, "User Copy");
      EXPECT_EQ(centre, QColor(Qt::blue));
    }
    if (tile.bundleIdentifier == "org.example.Absolute") EXPECT_EQ(centre, QColor(Qt::red));
    if (tile.bundleIdentifier == "org.example.Pixmap") EXPECT_EQ(centre, QColor(Qt::yellow));
  }
}

TEST_F(DiscoveryFolders, MissingFoldersGiveNothingAndNewestFilesComeFirst) {
  EXPECT_TRUE(discover().tiles.isEmpty());
  // Empty icon names give tiles with no icon, so only order and times matter here.
  writeEntry(system(), "org.example.Old", "Old", "");
  writeEntry(system(), "org.example.New", "New", "");
  QFile old(system() + "/applications/org.example.Old.desktop");
  ASSERT_TRUE(old.open(QIODevice::ReadWrite));
  // Backdating one file makes it the older by its modification time alone, since both were written
  // moments apart.
  ASSERT_TRUE(old.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime));
  old.close();
  const DiscoveryResult result = discover();
  ASSERT_EQ(result.tiles.size(), 2);
  EXPECT_EQ(result.tiles[0].bundleIdentifier, "org.example.New");
  EXPECT_EQ(result.tiles[1].modifiedAt, QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC));
  // Each run makes new tiles.
  EXPECT_NE(discover().tiles[0].id, result.tiles[0].id);
}

TEST(DesktopIconFiles, NamesThatLookLikePathsFindNothing) {
  QTemporaryDir dir;
  const platform::DesktopIconFiles icons({dir.path()}, {});
  // Neither a relative climb out of the folder nor an absolute path counts as an icon name.
  EXPECT_TRUE(icons.find("../../etc/passwd").isEmpty());
  EXPECT_TRUE(icons.find("/nonexistent/icon.png").isEmpty());
  EXPECT_TRUE(icons.image("", 32).isNull());
}

}  // namespace
}  // namespace zq
