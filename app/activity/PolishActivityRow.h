#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "app/activity/ActivityServices.h"
#include "app/activity/PolishActivityEntry.h"

class QLabel;
class QMessageBox;
class QVBoxLayout;

namespace zq {

class ActivityIconButton;

// One stored rewrite in the day list: its time, its diff, and in the top-right corner copy, show
// or hide removed text, delete (while hovered) and like (while hovered or liked). Like and delete
// go to the history store; once it has finished, the row posts "ActivityWindowRefresh" and the
// window reloads and rebuilds it. A right-click offers the same delete; every delete is confirmed.
class PolishActivityRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTimeWidth = 60;
  static constexpr int kContentTopPadding = 20;
  static constexpr int kActionsTopPadding = 16;
  static constexpr int kHorizontalPadding = 20;
  static constexpr int kBottomPadding = 20;
  static constexpr int kSpacing = 10;
  static constexpr int kLineSpacing = 2;
  static constexpr int kActionSpacing = 5;
  static constexpr int kFontPixelSize = 13;
  // How long the copy button shows its confirmation.
  static constexpr platform::Millis kCopyConfirmation{1200};
  static const QString kShowRemovedKey;    // "zq.diff.showStrikethroughs"
  static const QString kTimeFormat;        // "h:mm AP"
  static const QString kDeleteAlertTitle;  // "Delete Rewrite Entry?"
  static const QString kDeleteAlertMessage;

  enum class DeleteSource { button, contextMenu };

  PolishActivityRow(const PolishActivityEntry& entry, ActivityServices& services, QWidget* parent = nullptr);

  const PolishActivityEntry& entry() const { return entry_; }
  // The same rewrite as reloaded (its like may have changed): the row keeps its hover, copy
  // confirmation and open delete alert.
  void setEntry(const PolishActivityEntry& entry);
  // The shared preference, default on.
  static bool showRemovedPreference(const platform::Preferences& preferences);
  void setShowRemoved(bool showRemoved);
  bool showRemoved() const { return showRemoved_; }

  // The row's actions, as its controls run them.
  void toggleLike();
  void copyPolishedText();
  void toggleShowRemoved();
  void requestDelete(DeleteSource source);
  void confirmDelete();

  bool isHovering() const { return isHovering_; }
  void setHovering(bool hovering);
  bool didCopy() const { return didCopy_; }
  // The open delete alert, null when none.
  QMessageBox* deleteAlert() const { return deleteAlert_; }

  // Made on first use.
  ActivityIconButton* copyButton() {
    ensureActions();
    return copy_;
  }
  ActivityIconButton* likeButton() {
    ensureActions();
    return like_;
  }
  int visibleLineCount() const;
  QString timeText() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void sendEvent(const QString& event, const QString& control, const QString& controlType,
                 std::optional<QString> state = std::nullopt) const;
  void rebuildLines();
  void ensureActions();
  void refreshButtons();
  void placeActions();

  PolishActivityEntry entry_;
  ActivityServices& services_;
  bool showRemoved_ = true;
  bool isHovering_ = false;
  bool didCopy_ = false;
  class ActivityLabel* time_ = nullptr;
  QWidget* column_ = nullptr;
  QVBoxLayout* lines_ = nullptr;
  QWidget* actions_ = nullptr;
  QWidget* hoverCluster_ = nullptr;
  ActivityIconButton* copy_ = nullptr;
  ActivityIconButton* showRemovedButton_ = nullptr;
  ActivityIconButton* delete_ = nullptr;
  ActivityIconButton* like_ = nullptr;
  QPointer<QMessageBox> deleteAlert_;
};

}  // namespace zq
