#include <gtest/gtest.h>

#include "platform/desktop/MountInfo.h"
#include "tests/support/QtPrinters.h"

namespace zq::platform {
namespace {

// A trimmed /proc/self/mountinfo: the root, a removable image with a space in its name, a disk
// under /media and a bind mount stacked on the image's folder.
const QString kTable = QStringLiteral(
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "40 22 0:35 / /proc rw,nosuid shared:13 - proc proc rw\n"
    "101 22 7:3 / /media/ann/Zenquill\\040Installer ro,nosuid shared:60 - iso9660 /dev/loop3 ro\n"
    "102 22 8:17 / /media/ann/Backup rw,nosuid shared:61 master:2 - vfat /dev/sdb1 rw\n"
    "103 22 7:4 / /media/ann/Zenquill ro shared:62 - squashfs /dev/loop4 ro\n"
    "bad line\n");

TEST(MountInfo, TheLongestMountPointHoldingAPathWins) {
  const QList<MountInfo::Mount> mounts = MountInfo::parse(kTable);
  ASSERT_EQ(mounts.size(), 5);
  EXPECT_EQ(mounts[2].mountPoint, "/media/ann/Zenquill Installer");  // \040 is a space

  const struct {
    const char* path;
    const char* source;
    bool image;
  } cases[] = {
      {"/media/ann/Zenquill Installer/zenquill-installer", "/dev/loop3", true},
      {"/media/ann/Zenquill/zenquill-installer", "/dev/loop4", true},
      {"/media/ann/Backup/zenquill-installer", "/dev/sdb1", false},
      {"/media/ann/ZenquillX/zenquill-installer", "/dev/nvme0n1p2", false},  // a prefix is not a parent
      {"/home/ann/Downloads/zenquill-installer", "/dev/nvme0n1p2", false},
  };
  for (const auto& c : cases) {
    const auto mount = MountInfo::mountHolding(mounts, QString::fromUtf8(c.path));
    ASSERT_TRUE(mount) << c.path;
    EXPECT_EQ(mount->source, c.source) << c.path;
    EXPECT_EQ(MountInfo::isImage(*mount), c.image) << c.path;
  }
}

TEST(MountInfo, EscapedCharactersAndTheOwnTableAreRead) {
  const auto mounts = MountInfo::parse(QStringLiteral("1 0 0:1 / /a\\011b\\134c\\012d rw - tmpfs x\\040y rw\n"));
  ASSERT_EQ(mounts.size(), 1);
  EXPECT_EQ(mounts[0].mountPoint, "/a\tb\\c\nd");
  EXPECT_EQ(mounts[0].source, "x y");
  // This process's own table always holds the root.
  const auto own = MountInfo::mountHolding(MountInfo::parse(MountInfo::readOwn()), QStringLiteral("/"));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->mountPoint, "/");
}

}  // namespace
}  // namespace zq::platform
