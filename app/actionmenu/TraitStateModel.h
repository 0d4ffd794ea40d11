#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <set>

#include "app/actionmenu/TraitStateSources.h"
#include "platform/foundation/NotificationCenter.h"

namespace zq {

// The writing preferences the review window and its two submenus show: the desired traits, the
// selected writing style and the application they apply to. Loaded when made, kept up to date
// from the stores' notifications, and refreshed on request. Main thread only; each property has
// its own change signal, emitted only when the value really changes (the trigger changes on
// every refresh).
class TraitStateModel : public QObject {
  Q_OBJECT

 public:
  static const QString kCurrentApplicationName;  // "Current Application"

  TraitStateModel(TraitStateSources sources, platform::NotificationCenter& notifications, QObject* parent = nullptr);
  ~TraitStateModel() override;

  const std::set<QString>& selectedTraitIDs() const { return selectedTraitIDs_; }
  const QString& selectedProfessionID() const { return selectedProfessionID_; }
  const std::optional<QString>& currentBundleID() const { return currentBundleID_; }
  const QUuid& viewUpdateTrigger() const { return viewUpdateTrigger_; }

  void setSelectedTraitIDs(std::set<QString> ids);
  void setSelectedProfessionID(const QString& id);
  void setCurrentBundleID(std::optional<QString> id);

  // "Current Application" without an identifier, else that application's readable name.
  QString currentAppDisplayName() const;
  // The stored profession selection, normalised.
  QString storedProfessionID() const;

  // Re-resolves the application (the given id, else the active one, else the resolved one) and
  // forces observers to redraw.
  void refreshBundleID(const std::optional<QString>& bundleID = std::nullopt);

 Q_SIGNALS:
  void selectedTraitIDsChanged();
  void selectedProfessionIDChanged();
  void currentBundleIDChanged();
  void viewUpdateTriggerChanged();
  // "ProfessionStateDidChange" arrived, whether or not the selection changed: the professions
  // catalogue may have been refreshed.
  void professionStateRefreshed();

 private:
  TraitStateSources sources_;
  std::set<QString> selectedTraitIDs_;
  QString selectedProfessionID_;
  std::optional<QString> currentBundleID_;
  QUuid viewUpdateTrigger_;
  platform::NotificationCenter::Token traitNotificationObserver_;
  platform::NotificationCenter::Token professionNotificationObserver_;
  platform::NotificationCenter::Token bundleIDNotificationObserver_;
};

}  // namespace zq
