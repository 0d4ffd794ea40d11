#pragma once

#include <QObject>
#include <QString>
#include <set>

namespace zq {

// What the writing submenus show and change of the review window's trait state: the selected
// traits and profession, and the name of the application being written in. The review window's
// model feeds it; changed() re-renders the check marks, and the submenus emit it after a choice so
// the host sees it at once.
class SubmenuTraitState : public QObject {
  Q_OBJECT

 public:
  static const QString kCurrentApplicationName;  // "Current Application"

  std::set<QString> selectedTraitIDs;
  QString selectedProfessionID;
  QString currentAppDisplayName = kCurrentApplicationName;

  void notifyChanged() { Q_EMIT changed(); }

 Q_SIGNALS:
  void changed();
};

}  // namespace zq
