#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/actionmenu/FeedbackCategory.h"
#include "app/actionmenu/submenus/FeedbackCategoryPicker.h"
#include "app/actionmenu/submenus/SendFeedbackControllers.h"
#include "app/actionmenu/submenus/SubmenuServices.h"
#include "app/backend/UsageEventReporter.h"
#include "app/tooltips/TooltipChainManager.h"
#include "app/tooltips/TooltipContent.h"
#include "app/ui/DynamicColor.h"

class QAbstractButton;
class QLabel;

namespace zq {

namespace platform {
class NotificationCenter;
}
class OnboardingPracticeTextView;
class StyledButton;
class TooltipManager;

// The feedback form: the writing tip of the chosen category, the message editor, the category
// button with its menu, "Send Feedback" and a help button that starts a short guided tour of the
// form. It never talks to the backend: "Send Feedback" hands the category and the message, exactly
// as typed, to its host. Every control sends its usage event before it acts. Main thread only.
class SendFeedbackPanel : public QWidget {
  Q_OBJECT

 public:
  using OnSend = std::function<void(FeedbackCategory category, const QString& message)>;

  // What the form works with: the application's guided-tooltip manager, whose own dismissal
  // decides whether a tooltip is shown, and its tour runner. Its three controls register as
  // guided-tooltip anchors with the shared anchor registry.
  struct Services {
    SubmenuServices submenus;  // its scheduler also serves the editor
    platform::NotificationCenter* notifications = nullptr;
    UsageEventReporter events;
    TooltipManager* tooltipManager = nullptr;
    TooltipChainManager* chainManager = nullptr;
  };

  static constexpr int kWidth = 320;
  static constexpr int kFormWidth = 300;
  static constexpr int kTopPadding = 32;  // room for the title bar's height and the help button
  static constexpr int kEdgePadding = 10;
  static constexpr int kRowSpacing = 10;
  static constexpr int kButtonSpacing = 5;
  static constexpr int kEditorHeight = 80;
  static constexpr qreal kEditorCornerRadius = 10;
  static constexpr qreal kEditorBorderWidth = 0.5;
  static constexpr int kEditorFieldRim = 2;
  static constexpr qreal kCornerRadius = 10;
  static constexpr int kTipPixelSize = 12;
  static constexpr int kChevronPixelSize = 10;
  static constexpr int kHelpSymbolPixelSize = 13;
  static constexpr int kHelpButtonSize = 16;
  static constexpr int kHelpPadding = 7;
  static constexpr qreal kSendCornerRadius = 5;
  static const QString kHelpChainName;  // "Send Feedback Flow"
  static const QString kHelpText;       // "Show what each button does"

  SendFeedbackPanel(FeedbackCategory category, Services services, std::function<void()> onClose, OnSend onSend,
                    QWidget* parent = nullptr);
  ~SendFeedbackPanel() override;

  FeedbackCategory category() const { return picker_.category(); }
  QString message() const;
  // Whether the category menu is open (the category button shows as active meanwhile).
  bool isCategoryMenuOpen() const;
  // Raised each time the form is shown and on every single click on the editor's field outside its
  // text (a click in the text focuses it where it was clicked); the editor takes the keyboard
  // focus on a later turn whenever it sees a new value.
  int focusToken() const { return focusToken_; }

  // The editor's rounded field, in the light or dark look of the palette.
  static DynamicColor editorFill();
  static DynamicColor editorBorder();

  // The controls' actions, as a click runs them.
  void pressHelp();
  void pressCategory();
  void pressSend();
  // The window closed: the category menu, a shown guided tooltip and the active tour end.
  void disappear();

  // The pieces, for the window and for tests.
  QLabel* tip() const { return tip_; }
  OnboardingPracticeTextView* editor() const { return editor_; }
  QWidget* editorField() const { return editorField_; }
  StyledButton* categoryButton() const { return categoryButton_; }
  StyledButton* sendButton() const { return sendButton_; }
  QAbstractButton* helpButton() const { return helpButton_; }
  SendFeedbackControllers& controllers() { return *controllers_; }
  const std::function<void()>& onClose() const { return onClose_; }

  // The help tour: one content of two pages (each with a new identity, each pointing at a control
  // of the form, so each becomes a step), and how it runs: no substitute anchor, the first step at
  // once, above the form's window and moving with it, nothing on its first show or at its end.
  static TooltipContent helpContent();
  static TooltipChainManager::Options helpChainOptions();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyPaletteColours();
  void sendEvent(const QString& event, const QString& control, const QString& controlType,
                 QMap<QString, QString> extras = {}) const;
  void categoryChanged(FeedbackCategory category);
  void refreshCategoryButton();
  void raiseFocusToken();

  Services services_;
  std::function<void()> onClose_;
  OnSend onSend_;
  std::unique_ptr<SendFeedbackControllers> controllers_;
  FeedbackCategoryPicker picker_;
  QLabel* tip_ = nullptr;
  QWidget* editorField_ = nullptr;
  OnboardingPracticeTextView* editor_ = nullptr;
  StyledButton* categoryButton_ = nullptr;
  StyledButton* sendButton_ = nullptr;
  QAbstractButton* helpButton_ = nullptr;
  QPointer<QWidget> watchedMenuWindow_;
  int focusToken_ = 0;
  std::shared_ptr<SendFeedbackPanel*> self_;
};

}  // namespace zq
