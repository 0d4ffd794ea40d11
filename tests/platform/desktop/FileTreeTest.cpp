/*
 * Runs FileTree's copy, remove and replace on real temporary folders and inspects the results with
 * lstat and readlink. The first test checks that a copy keeps permission bits and symbolic links
 * but drops set-ID bits. The second checks that a copy that fails, or that meets an existing
 * destination, leaves nothing new behind. The third checks that replace swaps whole trees rather
 * than merging them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/desktop/FileTree.h"
#include "tests/support/OwnerPermissions.h"
#include "tests/support/QtPrinters.h"

namespace zq::platform {
namespace {

// lstat reports a link's own mode, not its target's; the 07777 mask keeps the permission, set-ID
// and sticky bits and drops the file type.
mode_t modeOf(const QString& path) {
  struct stat info {};
  ::lstat(QFile::encodeName(path).constData(), &info);
  return info.st_mode & 07777;
}

// The mode is applied after the bytes are written, so modes such as 0400 or 0000 do not block the
// write itself.
void write(const QString& path, const QByteArray& bytes, mode_t mode) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  file.close();
  ::chmod(QFile::encodeName(path).constData(), mode);
}

TEST(FileTree, CopyKeepsModesAndLinksButNotSetIdBits) {
  QTemporaryDir dir;
  const QString from = dir.path() + "/from";
  QDir().mkpath(from + "/bin");
  QDir().mkpath(from + "/locked");
  // 04755 sets the set-user-ID bit, which the copy must drop, leaving 0755.
  write(from + "/bin/tool", "#!/bin/sh\n", 04755);
  write(from + "/locked/secret", "s", 0400);
  ::chmod(QFile::encodeName(from + "/locked").constData(), 0500);
  // A relative link, an absolute link and a link to nothing must all come out as links with
  // unchanged targets.
  QFile::link("bin/tool", from + "/relative");
  QFile::link("/etc/hostname", from + "/absolute");
  QFile::link("missing", from + "/dangling");

  ASSERT_EQ(FileTree::copy(from, dir.path() + "/to"), std::nullopt);
  const QString to = dir.path() + "/to";
  EXPECT_EQ(modeOf(to + "/bin/tool"), 0755u);  // the set-user-ID bit is gone
  EXPECT_EQ(modeOf(to + "/locked"), 0500u);
  EXPECT_EQ(modeOf(to + "/locked/secret"), 0400u);
  // "#!/bin/sh\n" is 10 bytes, so the content arrived whole.
  EXPECT_EQ(QFile(to + "/bin/tool").size(), 10);
  const struct {
    const char* name;
    const char* target;
  } links[] = {{"relative", "bin/tool"}, {"absolute", "/etc/hostname"}, {"dangling", "missing"}};
  for (const auto& link : links) {
    char target[256] = {};
    // readlink writes no terminating zero; the zeroed buffer, read with one byte held back,
    // supplies it.
    ASSERT_GT(::readlink(QFile::encodeName(to + "/" + link.name).constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, link.target);
  }
  // A read-only tree is removed whole.
  EXPECT_EQ(FileTree::remove(to), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(to));
  ::chmod(QFile::encodeName(from + "/locked").constData(), 0700);
}

TEST(FileTree, AFailedCopyLeavesNothingAndSaysWhy) {
  testsupport::OwnerPermissions permissions;
  // Without enforced permission bits the unreadable file would copy and the test would mean
  // nothing.
  if (!permissions.enforced()) GTEST_SKIP() << "permission bits cannot be enforced here";
  QTemporaryDir dir;
  const QString from = dir.path() + "/from";
  QDir().mkpath(from);
  write(from + "/a", "a", 0644);
  write(from + "/unreadable", "x", 0000);
  const auto error = FileTree::copy(from, dir.path() + "/to");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isPermission());
  // The message names the failing path followed by the system's reason.
  EXPECT_EQ(error->message, "Cannot read " + from + "/unreadable: Permission denied");
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/to"));
  // An existing destination is refused and left alone.
  QDir().mkpath(dir.path() + "/taken");
  // A truthy result is an error: the destination already exists.
  EXPECT_TRUE(FileTree::copy(from, dir.path() + "/taken"));
  EXPECT_TRUE(QFileInfo(dir.path() + "/taken").isDir());
}

TEST(FileTree, ReplaceSwapsWholeTreesAndMovesIntoAnEmptyPlace) {
  QTemporaryDir dir;
  QDir().mkpath(dir.path() + "/new");
  write(dir.path() + "/new/version", "2", 0644);
  QDir().mkpath(dir.path() + "/live");
  write(dir.path() + "/live/version", "1", 0644);
  write(dir.path() + "/live/only-old", "x", 0644);

  // The new tree takes the live name, and the old live tree moves to the new tree's name.
  ASSERT_EQ(FileTree::replace(dir.path() + "/new", dir.path() + "/live"), std::nullopt);
  EXPECT_EQ(QFile(dir.path() + "/live/version").size(), 1);
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/live/only-old"));  // no merge
  EXPECT_TRUE(QFileInfo::exists(dir.path() + "/new/only-old"));    // the old tree, to be removed

  // When the destination does not exist, the tree is simply moved and its old name disappears.
  ASSERT_EQ(FileTree::replace(dir.path() + "/new", dir.path() + "/fresh"), std::nullopt);
  EXPECT_TRUE(QFileInfo::exists(dir.path() + "/fresh/only-old"));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/new"));
}

}  // namespace
}  // namespace zq::platform
