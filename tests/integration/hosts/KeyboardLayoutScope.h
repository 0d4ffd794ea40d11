#pragma once

#include <QString>
#include <QStringList>

namespace zq::testsupport {

// The session's keyboard layouts for the life of one test: sets the layouts the way a person
// does (setxkbmap) and locks one of their groups; the session's layouts and group come back when
// destroyed, so the next test starts from what the session had.
class KeyboardLayoutScope {
 public:
  // layouts: as setxkbmap takes them ("us", "us,ru"); group: the one locked, counted from 0.
  KeyboardLayoutScope(const QString& layouts, int group);
  ~KeyboardLayoutScope();
  KeyboardLayoutScope(const KeyboardLayoutScope&) = delete;
  KeyboardLayoutScope& operator=(const KeyboardLayoutScope&) = delete;

  // Whether the layouts are in force with the group locked; error() says why not.
  bool applied() const { return error_.isEmpty(); }
  QString error() const { return error_; }

  // The group in force now (0 for the first layout); -1 without a display.
  static int activeGroup();
  // Locks a group, as the person's group switch does, and waits until the server reports it.
  static bool lockGroup(int group);

 private:
  QStringList restoreArguments_;
  int restoreGroup_ = 0;
  QString error_;
};

}  // namespace zq::testsupport
