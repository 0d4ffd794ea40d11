/*
 * Holds the desired trait IDs, the profession ID and the current application's bundle ID. It reads
 * them from TraitStateSources when constructed, and three notification observers registered in the
 * constructor keep them current. Every setter compares first and emits its change signal only on a
 * real change. refreshBundleID re-resolves the application through a chain of fallbacks and always
 * renews the view trigger. The observers capture a QPointer, so a notification delivered after
 * destruction finds it null and, except for the bundle-ID log line, does nothing.
 */
#include "app/actionmenu/TraitStateModel.h"

#include <QPointer>
#include <QVariant>

#include "platform/foundation/LogLine.h"

namespace zq {

namespace {
const QString kTraitStateDidChange = QStringLiteral("TraitStateDidChange");
const QString kProfessionStateDidChange = QStringLiteral("ProfessionStateDidChange");
const QString kBundleIDDidChange = QStringLiteral("BundleIDDidChange");

template <typename T>
T ask(const std::function<T()>& fn) {
  // An unset source gives the default value: an empty set, an empty string or nullopt.
  return fn ? fn() : T{};
}

// 32 upper-case hexadecimal digits in groups of 8-4-4-4-12.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
}  // namespace

const QString TraitStateModel::kCurrentApplicationName = QStringLiteral("Current Application");

TraitStateModel::TraitStateModel(TraitStateSources sources, platform::NotificationCenter& notifications,
                                 QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {
  selectedTraitIDs_ = ask(sources_.desiredTraitIDs);
  selectedProfessionID_ = storedProfessionID();
  currentBundleID_ = ask(sources_.activeBundleID);
  // Falls back only when the active source gives nullopt; an empty string counts as an answer.
  if (!currentBundleID_) currentBundleID_ = ask(sources_.resolvedBundleID);
  // Random at first, so the first refresh always changes it.
  viewUpdateTrigger_ = QUuid::createUuid();

  // The stores post these on the main queue; the observers hold the model weakly, since a post
  // may race the model's destruction on another thread's notification.
  QPointer<TraitStateModel> self(this);
  traitNotificationObserver_ = notifications.addObserver(kTraitStateDidChange, [self](const platform::Notification&) {
    // Re-reads the whole set; the setter emits only when the contents differ.
    if (self) self->setSelectedTraitIDs(ask(self->sources_.desiredTraitIDs));
  });
  professionNotificationObserver_ =
      notifications.addObserver(kProfessionStateDidChange, [self](const platform::Notification&) {
        if (!self) return;
        self->setSelectedProfessionID(self->storedProfessionID());
        // Emitted even when the setter above found no change.
        Q_EMIT self->professionStateRefreshed();
      });
  bundleIDNotificationObserver_ =
      notifications.addObserver(kBundleIDDidChange, [self](const platform::Notification& note) {
        const QVariant value = note.userInfo.value(QStringLiteral("bundleId"));
        std::optional<QString> id;
        // Accepts only a string value. A missing key or a value of another type leaves nullopt,
        // and refreshBundleID then fills it from the active and resolved sources.
        if (value.typeId() == QMetaType::QString) id = value.toString();
        logLine(
            QStringLiteral("[ZQ-Mac][ActionMenu] Received bundleIDDidChange notification, refreshing bundle ID to ") +
            id.value_or(QStringLiteral("nil")));
        if (self) self->refreshBundleID(id);
      });
}

TraitStateModel::~TraitStateModel() {
  traitNotificationObserver_.reset();
  professionNotificationObserver_.reset();
  bundleIDNotificationObserver_.reset();
}

void TraitStateModel::setSelectedTraitIDs(std::set<QString> ids) {
  // std::set compares contents, so the same IDs in another insertion order emit nothing.
  if (ids == selectedTraitIDs_) return;
  selectedTraitIDs_ = std::move(ids);
  Q_EMIT selectedTraitIDsChanged();
}

void TraitStateModel::setSelectedProfessionID(const QString& id) {
  if (id == selectedProfessionID_) return;
  selectedProfessionID_ = id;
  Q_EMIT selectedProfessionIDChanged();
}

void TraitStateModel::setCurrentBundleID(std::optional<QString> id) {
  // nullopt and an empty string differ, so moving between them emits.
  if (id == currentBundleID_) return;
  currentBundleID_ = std::move(id);
  Q_EMIT currentBundleIDChanged();
}

QString TraitStateModel::currentAppDisplayName() const {
  // An empty identifier shows the same generic name as no identifier.
  if (!currentBundleID_ || currentBundleID_->isEmpty()) return kCurrentApplicationName;
  // Without a display-name source the raw identifier is shown.
  return sources_.bundleDisplayName ? sources_.bundleDisplayName(*currentBundleID_) : *currentBundleID_;
}

QString TraitStateModel::storedProfessionID() const {
  const QString id = ask(sources_.selectedProfessionID);
  // A source that answers "" or is unset gives "general".
  return id.isEmpty() ? QStringLiteral("general") : id;
}

void TraitStateModel::refreshBundleID(const std::optional<QString>& bundleID) {
  std::optional<QString> id = bundleID;
  // The given id wins; otherwise the active and then the resolved application are asked, as in the
  // constructor.
  if (!id) id = ask(sources_.activeBundleID);
  if (!id) id = ask(sources_.resolvedBundleID);
  // Read before the setter changes the identifier, so the log shows the old name.
  const QString oldName = currentAppDisplayName();
  QString newName = kCurrentApplicationName;
  if (id) {
    setCurrentBundleID(*id);
    // Computed from the id itself, so an empty id is passed to the display-name source here.
    newName = sources_.bundleDisplayName ? sources_.bundleDisplayName(*id) : *id;
  } else {
    setCurrentBundleID(std::nullopt);
  }
  logLine(QStringLiteral("[ZQ-Mac][ActionMenu] Refreshing bundle ID display: '") + oldName + QStringLiteral("' -> '") +
          newName + QStringLiteral("'"));
  // A fresh UUID on every call, so observers redraw even when the identifier did not change.
  viewUpdateTrigger_ = QUuid::createUuid();
  Q_EMIT viewUpdateTriggerChanged();
  logLine(QStringLiteral("[ZQ-Mac][ActionMenu] Forced view update with new trigger: ") + uuidText(viewUpdateTrigger_));
}

}  // namespace zq
