/*
 * Runs the setup-check step: a fixed 600×600 panel with a progress header over a card that holds a
 * question, a stage area and Back / No / Yes buttons. Every stage change goes through rebuild(),
 * which rewrites the buttons and header and swaps the stage content: a desktop picture at stage 0,
 * a keyboard at the shortcut stage, and the sample text otherwise, with a review popover at the
 * apply stage. The answer buttons and goBack() change activeStageIndex_, publish it through
 * publishStage(), then call rebuild(). Key state comes from input monitors and hotkey
 * notifications into the HeldKeyTracker, and refreshCaps() recolours the caps from its pressed
 * set. The monitors are installed on show and dropped on hide and in the destructor.
 */
#include "app/onboarding/RightStepThreePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "app/actionmenu/ActionMenuHotkeyBinder.h"
#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/actionmenu/FeedbackCategory.h"
#include "app/onboarding/DesktopVisualView.h"
#include "app/onboarding/HeldKeyTracker.h"
#include "app/onboarding/KeyboardKeyCap.h"
#include "app/onboarding/LightAppearance.h"
#include "app/onboarding/OnboardingManager.h"
#include "app/onboarding/OnboardingNotificationNames.h"
#include "app/onboarding/OnboardingReviewPopover.h"
#include "app/onboarding/OnboardingSelectableTextView.h"
#include "app/onboarding/ProgressStageView.h"
#include "app/ui/ProminentButtonStyle.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SubtleButtonStyle.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// Header segment titles for stages 0 to 3. At kLastStage (4) no title is active and every index
// satisfies i < activeStageIndex_, so all four are drawn as passed.
const QStringList RightStepThreePanel::kStageTitles = {QStringLiteral("Check Icon"), QStringLiteral("Try Highlight"),
                                                       QStringLiteral("Try Shortcut"), QStringLiteral("Try Apply")};
// Shown until Apply succeeds. It differs from kCorrectedSample only in its first paragraph, which
// is the part highlightedSampleText marks.
const QString RightStepThreePanel::kUncorrectedSample = QStringLiteral(
    "The defendent's wrong doings is barred by the Statue of Limitations.\n\nThis represents a significant "
    "procedural hurdle that the prosecution cannot overcome. The time elapsed since the alleged events exceeds the "
    "statutory maximums defined in the relevant penal codes.\n\nTherefore, the case must be dismissed with "
    "prejudice.");
// Shown once hasAppliedChanges_ is true, so the highlighted first line visibly changes after
// Apply.
const QString RightStepThreePanel::kCorrectedSample = QString::fromUtf8(
    "The Defendant\u2019s conduct is barred by the Statute of Limitations.\n\nThis represents a significant "
    "procedural hurdle that the prosecution cannot overcome. The time elapsed since the alleged events exceeds the "
    "statutory maximums defined in the relevant penal codes.\n\nTherefore, the case must be dismissed with "
    "prejudice.");

namespace {

// The panel is square, and the card is centred in it horizontally: 80 + 440 + 80 = 600.
constexpr int kSide = 600;
constexpr int kCardWidth = 440;
constexpr int kCardHeight = 320;
constexpr int kCardRadius = 20;
constexpr int kSideInset = 80;
constexpr int kHeaderTop = 20;
constexpr int kHeaderHeight = 8;
constexpr int kCardAreaTop = 32;
// The card's three bands fill its height exactly: 80 question + 196 stage + 44 answers = 320.
constexpr int kQuestionHeight = 80;
constexpr int kStageHeight = 196;
constexpr int kAnswerHeight = 44;
constexpr int kBandPadding = 20;
constexpr int kQuestionFontSize = 16;
constexpr int kSampleFontSize = 13;
// Nine line-number labels, 16 px apart from y = 28. That is the same top inset given to the text
// view, so the labels sit level with the text lines.
constexpr int kLineNumberCount = 9;
constexpr int kLineNumberTop = 28;
constexpr int kLineNumberHeight = 16;
constexpr int kLineNumberWidth = 8;
constexpr int kTextInsetWidth = 18;
constexpr int kKeyRowWidth = 400;
constexpr int kKeyHeight = 70;
constexpr int kKeySpacing = 10;
constexpr int kPopoverOffset = 64;
// Alpha of the near-black ink used for the question, the sample text and the unlit shortcut caps.
constexpr qreal kInk = 0.85;
constexpr qreal kHighlightAlpha = 0.2;
const QString kHostName = QStringLiteral("Zenquill");

// How a cap of the keyboard is coloured: lit by its label, a key of the shortcut, or always dim.
enum CapRule { shortcutKey = 0, otherKey = 1, alwaysDim = 2 };

// Every grey in the panel is translucent black, so it tints whatever lies beneath it.
QColor black(qreal alpha) { return QColor::fromRgbF(0, 0, 0, alpha); }

// Applies the light appearance to each button so its look matches the card's white fill.
StyledButton* button(const QString& title, const StyledButton::Style& style) {
  auto* b = new StyledButton(title, style);
  LightAppearance::apply(*b);
  return b;
}

// Accent-coloured style, used for Yes on every stage before kLastStage.
StyledButton::Style prominent() { return ProminentButtonStyle{SystemColors::accent(), 5}; }

}  // namespace

// The tracker is built in the initializer list because the observers registered below call keys_
// as soon as their notifications arrive.
RightStepThreePanel::RightStepThreePanel(OnboardingManager& manager, QWidget* parent)
    : QWidget(parent),
      manager_(manager),
      keys_(std::make_unique<HeldKeyTracker>(*manager.services().notifications, manager.services().keyboard, kXKeyCode,
                                             QStringLiteral("X"))) {
  setObjectName(QStringLiteral("rightStepThreePanel"));
  setFixedSize(kSide, kSide);
  setAccessibleName(QStringLiteral("Interactive walkthrough"));
  platform::NotificationCenter& center = *manager.services().notifications;
  // The practice overlay's will-show and did-hide notifications both lead to the same tracker
  // resync and cap repaint.
  for (const QString& name :
       {ActionMenuNotificationNames::kPracticeOverlayWillShow, ActionMenuNotificationNames::kPracticeOverlayDidHide}) {
    observers_.push_back(center.addObserver(name, [this](const platform::Notification&) {
      keys_->syncHeldKeys();
      refreshCaps();
    }));
  }
  observers_.push_back(center.addObserver(
      ActionMenuHotkeyBinder::kOnboardingShortcutHotkeyCaptured, [this](const platform::Notification&) {
        // All three modifiers are marked held at once. Alt's cap is alwaysDim, so in refreshCaps
        // only Shift and Super light, plus X whenever the tracker has it pressed.
        keys_->handleHotkeyCaptured({HeldKeyTracker::kSuper, HeldKeyTracker::kAlt, HeldKeyTracker::kShift});
        refreshCaps();
      }));
  observers_.push_back(center.addObserver(ActionMenuHotkeyBinder::kOnboardingShortcutHotkeyReleased,
                                          [this](const platform::Notification&) {
                                            keys_->handleHotkeyReleased();
                                            refreshCaps();
                                          }));

  card_ = new QWidget(this);
  // With the sizes above, the card sits at x = 80 and y = 32 + (600 − 32 − 320) / 2 = 156, centred
  // in the space below the header.
  card_->setGeometry(kSideInset, kCardAreaTop + (kSide - kCardAreaTop - kCardHeight) / 2, kCardWidth, kCardHeight);
  question_ = new QLabel(card_);
  question_->setObjectName(QStringLiteral("setupQuestion"));
  question_->setWordWrap(true);
  question_->setFont(SystemFont::ofSize(kQuestionFontSize, QFont::Bold));
  question_->setGeometry(kBandPadding, 0, kCardWidth - 2 * kBandPadding, kQuestionHeight);
  QPalette ink = question_->palette();
  ink.setColor(QPalette::WindowText, black(kInk));
  question_->setPalette(ink);
  // Empty host for the stage content. rebuild() reparents each new content widget into it and
  // sizes the widget against it.
  stageArea_ = new QWidget(card_);
  stageArea_->setGeometry(0, kQuestionHeight, kCardWidth, kStageHeight);

  auto* answers = new QWidget(card_);
  // The row starts at y = 320 − 44 − 20 + 10 = 266 and is 34 px tall. It ends at 300, leaving the
  // 20 px bottom padding.
  answers->setGeometry(kBandPadding, kCardHeight - kAnswerHeight - kBandPadding + 10, kCardWidth - 2 * kBandPadding,
                       kAnswerHeight - 10);
  auto* row = new QHBoxLayout(answers);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  back_ = button(QStringLiteral("Back"), SubtleButtonStyle{});
  no_ = button(QStringLiteral("No, Show Me"), SubtleButtonStyle{});
  yes_ = button(QStringLiteral("Yes"), prominent());
  back_->setObjectName(QStringLiteral("setupBack"));
  no_->setObjectName(QStringLiteral("setupNo"));
  yes_->setObjectName(QStringLiteral("setupYes"));
  row->addWidget(back_);
  row->addStretch(1);
  row->addWidget(no_);
  row->addWidget(yes_);
  connect(back_, &QAbstractButton::clicked, this, &RightStepThreePanel::goBack);
  connect(no_, &QAbstractButton::clicked, this, &RightStepThreePanel::answerNo);
  connect(yes_, &QAbstractButton::clicked, this, &RightStepThreePanel::answerYes);
  // rebuild() sets the buttons' text and state and the question, so it must run after all of them
  // exist.
  rebuild();
}

// Releasing both tokens ends the monitors. The callbacks also hold a QPointer, so any event
// already queued finds a null panel and does nothing.
RightStepThreePanel::~RightStepThreePanel() { removeEventMonitors(); }

bool RightStepThreePanel::isTrayAtBottom() const {
  // An empty function counts as top, so the shell not answering shows the top-panel question and
  // picture.
  const std::function<bool()>& atBottom = manager_.services().isTrayAtBottom;
  return atBottom && atBottom();
}

// Stage 1 and any out-of-range stage fall to the default highlight question. kApplyStage and
// kLastStage share the Apply question.
QString RightStepThreePanel::questionText(int stage, bool trayAtBottom) {
  switch (stage) {
    case 0:
      return trayAtBottom ? QStringLiteral("Can you see the Zenquill icon in your bottom panel below?")
                          : QStringLiteral("Can you see the Zenquill icon in your top panel above?");
    case kShortcutStage:
      return QStringLiteral("When you press these shortcut keys on your keyboard, do the keys below turn blue?");
    case kApplyStage:
    case kLastStage:
      return QStringLiteral("After you press Apply, can you see the highlighted text change?");
    default:
      return QStringLiteral("Can you highlight Lines 1 and 2 from the text below?");
  }
}

QTextDocumentFragment RightStepThreePanel::highlightedSampleText(bool corrected, const QColor& highlight) {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat format;
  format.setFont(SystemFont::ofSize(kSampleFontSize));
  format.setForeground(black(kInk));
  // The whole sample goes in with one format, so any highlight is the only formatting difference.
  cursor.insertText(corrected ? kCorrectedSample : kUncorrectedSample, format);
  if (highlight.isValid()) {
    // The first line that is not blank, and only that one.
    const QString text = document.toPlainText();
    // start is the offset of the current line. Each skipped line adds its length + 1 for the '\n'
    // that split() removed. With the shown samples the first line is not blank, so start stays 0
    // and the range covers the first paragraph only.
    int start = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      if (!line.trimmed().isEmpty()) {
        QTextCursor range(&document);
        range.setPosition(start);
        range.setPosition(start + int(line.size()), QTextCursor::KeepAnchor);
        QTextCharFormat marked;
        marked.setBackground(highlight);
        range.mergeCharFormat(marked);
        break;
      }
      start += int(line.size()) + 1;
    }
  }
  // The fragment holds its own copy of the contents, so the local document can go out of scope.
  return QTextDocumentFragment(&document);
}

void RightStepThreePanel::setHasAppliedChanges(bool applied) {
  // Returning on an unchanged value avoids a needless rebuild, which would tear down and recreate
  // the stage content and the popover.
  if (applied == hasAppliedChanges_) return;
  hasAppliedChanges_ = applied;
  rebuild();
}

void RightStepThreePanel::publishStage() {
  // The manager is told first, then observers get the stage number under the "stage" key.
  manager_.setCurrentStage(activeStageIndex_);
  manager_.services().notifications->post(OnboardingNotificationNames::kOnboardingStageDidChange, {},
                                          QVariantMap{{QStringLiteral("stage"), activeStageIndex_}});
}

void RightStepThreePanel::answerYes() {
  // Clamped so repeated calls stay at 4. hasAppliedChanges_ is kept, so stage 4 still shows the
  // corrected text.
  activeStageIndex_ = std::min(activeStageIndex_ + 1, kLastStage);
  publishStage();
  rebuild();
}

void RightStepThreePanel::answerNo() {
  platform::NotificationCenter& center = *manager_.services().notifications;
  // At the icon question, "No" posts the mouse-hole effect. Every later stage opens the feedback
  // form with the support category.
  if (activeStageIndex_ == 0) {
    center.post(OnboardingNotificationNames::kShowMouseholeEffect);
  } else {
    center.post(ActionMenuNotificationNames::kOpenSendFeedback, FeedbackCategory::support);
  }
}

void RightStepThreePanel::goBack() {
  // No-op at stage 0. Clearing hasAppliedChanges_ means going from 4 back to 3 shows the
  // uncorrected text and a fresh review popover.
  if (activeStageIndex_ <= 0) return;
  activeStageIndex_ -= 1;
  hasAppliedChanges_ = false;
  publishStage();
  rebuild();
}

void RightStepThreePanel::rebuild() {
  question_->setText(questionText(activeStageIndex_, isTrayAtBottom()));
  // Back is visible on stages 0 to 3 and enabled on 1 to 3. At kLastStage it is hidden, and No and
  // Yes are disabled.
  back_->setVisible(activeStageIndex_ <= kApplyStage);
  back_->setEnabled(activeStageIndex_ > 0 && activeStageIndex_ <= kApplyStage);
  no_->setText(activeStageIndex_ == 0 ? QStringLiteral("No, Show Me") : QStringLiteral("No, Message Support"));
  no_->updateGeometry();
  // Laid out now, not on the next loop turn: the longer title would otherwise be drawn elided at the
  // shorter one's width until then.
  if (QLayout* row = no_->parentWidget()->layout()) row->activate();
  no_->setEnabled(activeStageIndex_ <= kApplyStage);
  yes_->setEnabled(activeStageIndex_ <= kApplyStage);
  yes_->setButtonStyle(activeStageIndex_ < kLastStage ? prominent() : StyledButton::Style(SubtleButtonStyle{}));

  // The header is recreated rather than updated because each ProgressStageView receives its active
  // and passed flags only when it is constructed.
  delete header_;
  header_ = new QWidget(this);
  header_->setGeometry(kSideInset, kHeaderTop, kCardWidth, kHeaderHeight + 8);
  header_->setAccessibleName(QStringLiteral("Progress"));
  header_->setAccessibleDescription(kStageTitles.join(QStringLiteral(", ")));
  auto* stages = new QHBoxLayout(header_);
  stages->setContentsMargins(0, 0, 0, 0);
  stages->setSpacing(0);
  for (int i = 0; i < kStageTitles.size(); ++i) {
    stages->addWidget(new ProgressStageView(kStageTitles[i], i == activeStageIndex_, i < activeStageIndex_,
                                            i != kStageTitles.size() - 1, kHeaderHeight + 8, 10));
  }
  header_->show();

  // Apply's click may be what brought us here: the old pieces go on a later turn.
  for (QWidget* old : {stageContent_, static_cast<QWidget*>(popover_)}) {
    if (!old) continue;
    old->hide();
    old->deleteLater();
  }
  // The cap lists point into the old keyboard, which is being deleted. They are emptied so
  // refreshCaps never touches those caps. buildKeyboard refills them when the shortcut stage
  // returns.
  popover_ = nullptr;
  caps_.clear();
  capLabels_.clear();
  capRules_.clear();
  if (activeStageIndex_ == 0) {
    stageContent_ =
        new DesktopVisualView(*manager_.services().scheduler, isTrayAtBottom() ? DesktopVisualView::PanelEdge::bottom
                                                                               : DesktopVisualView::PanelEdge::top);
  } else if (activeStageIndex_ == kShortcutStage) {
    stageContent_ = buildKeyboard();
  } else {
    stageContent_ = buildSampleText();
  }
  // The content is sized to its hint, bounded by the area, and centred horizontally at the top.
  // The keyboard's fixed 440 px width equals the area's, so its offset is (440 − 440) / 2 = 0.
  stageContent_->setParent(stageArea_);
  stageContent_->setGeometry(
      QRect(QPoint(), stageContent_->sizeHint().boundedTo(stageArea_->size()))
          .translated((stageArea_->width() - std::min(stageContent_->sizeHint().width(), stageArea_->width())) / 2, 0));
  // The sample-text stages ignore the size hint and fill the whole 440×196 area.
  if (activeStageIndex_ != 0 && activeStageIndex_ != kShortcutStage) stageContent_->setGeometry(stageArea_->rect());
  stageContent_->show();
  // The popover appears only at the apply stage before the change is applied. Once
  // setHasAppliedChanges(true) rebuilds, this condition is false and the popover is gone.
  if (activeStageIndex_ == kApplyStage && !hasAppliedChanges_) {
    popover_ = new OnboardingReviewPopover(
        [panel = QPointer<RightStepThreePanel>(this)](bool applied) {
          // Apply's own click is still running inside the popover: it goes on a later turn.
          if (panel) panel->setHasAppliedChanges(applied);
        },
        card_);
    const QSize size = popover_->sizeHint();
    // Centred on the card horizontally and on the stage band vertically, then moved 64 px down.
    // For a 200×100 hint, x = 120 and y = 80 + 48 + 64 = 192.
    popover_->setGeometry((kCardWidth - size.width()) / 2,
                          kQuestionHeight + (kStageHeight - size.height()) / 2 + kPopoverOffset, size.width(),
                          size.height());
    popover_->show();
  }
  refreshCaps();
  update();
}

QWidget* RightStepThreePanel::buildKeyboard() {
  auto* keyboard = new QWidget;
  keyboard->setObjectName(QStringLiteral("setupKeyboard"));
  auto* rows = new QVBoxLayout(keyboard);
  // The top margin (196 − 2·70 − 10) / 2 = 23 centres the two 70 px rows and their 10 px gap
  // vertically.
  rows->setContentsMargins(kBandPadding, (kStageHeight - 2 * kKeyHeight - kKeySpacing) / 2, kBandPadding, 0);
  rows->setSpacing(kKeySpacing);
  const QFont symbol = SystemFont::ofSize(16, QFont::DemiBold);
  const QFont name = SystemFont::ofSize(12);
  // lightsOn is the name matched against the tracker's pressed set, and rule is a CapRule value.
  // Both row totals come to 400 px with spacing: 160 + 3·70 + 3·10, and 65 + 65 + 70 + 90 + 70 +
  // 4·10.
  struct Key {
    int width;
    KeyboardKeyCap::CornerStyle corner;
    Qt::Alignment alignment;
    int padding;
    KeyboardKeyCap::Label label;
    QString lightsOn;
    int rule;
  };
  using Corner = KeyboardKeyCap::CornerStyle;
  const Qt::Alignment topLeading = Qt::AlignTop | Qt::AlignLeft;
  const Qt::Alignment topTrailing = Qt::AlignTop | Qt::AlignRight;
  const Qt::Alignment bottomLeading = Qt::AlignBottom | Qt::AlignLeft;
  const QList<QList<Key>> layout = {
      {{160,
        Corner::standard,
        topLeading,
        10,
        {QString::fromUtf8("\u21E7"), symbol, QStringLiteral("shift"), name},
        HeldKeyTracker::kShift,
        shortcutKey},
       {70, Corner::standard, Qt::AlignCenter, 0, {QStringLiteral("Z"), symbol, {}, {}}, QStringLiteral("Z"), otherKey},
       {70,
        Corner::standard,
        Qt::AlignCenter,
        0,
        {QStringLiteral("X"), symbol, {}, {}},
        QStringLiteral("X"),
        shortcutKey},
       {70,
        Corner::standard,
        Qt::AlignCenter,
        0,
        {QStringLiteral("C"), symbol, {}, {}},
        QStringLiteral("C"),
        otherKey}},
      {{65, Corner::fnKey, bottomLeading, 10, {QStringLiteral("Ctrl"), name, {}, {}}, QStringLiteral("Ctrl"), otherKey},
       {65, Corner::standard, topTrailing, 10, {QStringLiteral("Fn"), name, {}, {}}, {}, alwaysDim},
       {70,
        Corner::standard,
        topTrailing,
        10,
        {QStringLiteral("Super"), name, {}, {}},
        HeldKeyTracker::kSuper,
        shortcutKey},
       {90, Corner::standard, topTrailing, 10, {QStringLiteral("Alt"), name, {}, {}}, {}, alwaysDim},
       {70, Corner::leading, bottomLeading, 10, {QStringLiteral("space"), name, {}, {}}, {}, alwaysDim}},
  };
  // caps_, capLabels_ and capRules_ are appended together, so index i names the same key in all
  // three for refreshCaps.
  for (const QList<Key>& keys : layout) {
    auto* line = new QHBoxLayout;
    line->setSpacing(kKeySpacing);
    line->setContentsMargins(0, 0, 0, 0);
    for (const Key& key : keys) {
      auto* cap = new KeyboardKeyCap(key.width, kKeyHeight, key.corner, key.alignment,
                                     QMargins(key.padding, key.padding, key.padding, key.padding), key.label);
      caps_ << cap;
      capLabels_ << key.lightsOn;
      capRules_ << key.rule;
      line->addWidget(cap);
    }
    line->addStretch(1);
    rows->addLayout(line);
  }
  rows->addStretch(1);
  // Fixed at kKeyRowWidth plus both paddings, 440 × 196, which is exactly the stage area.
  keyboard->setFixedSize(kKeyRowWidth + 2 * kBandPadding, kStageHeight);
  return keyboard;
}

QWidget* RightStepThreePanel::buildSampleText() {
  auto* area = new QWidget;
  auto* text = new OnboardingSelectableTextView(area);
  text->setObjectName(QStringLiteral("setupSampleText"));
  text->setInset(QSize(kTextInsetWidth, kLineNumberTop));
  text->setShowsVerticalScroller(false);
  QColor highlight = SystemColors::accent().resolve(palette());
  highlight.setAlphaF(kHighlightAlpha);
  text->setAttributedText(
      highlightedSampleText(hasAppliedChanges_, activeStageIndex_ >= kShortcutStage ? highlight : QColor()));
  text->setGeometry(kBandPadding, 0, kCardWidth - 2 * kBandPadding, kStageHeight);
  for (int n = 1; n <= kLineNumberCount; ++n) {
    auto* number = new QLabel(QString::number(n), area);
    number->setFont(SystemFont::ofSize(kSampleFontSize, n <= 2 ? QFont::DemiBold : QFont::Normal));
    number->setAlignment(Qt::AlignCenter);
    QPalette palette = number->palette();
    palette.setColor(QPalette::WindowText, n <= 2 ? SystemColors::accent().resolve(palette) : black(0.25));
    number->setPalette(palette);
    // Mouse events pass through the labels to the text view below, so a selection drag can start
    // over a line number.
    number->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each label is centred in the 18 px text inset: x = 20 + (18 − 8) / 2 = 25, with a width of
    // 12.
    number->setGeometry(kBandPadding + (kTextInsetWidth - kLineNumberWidth) / 2,
                        kLineNumberTop + (n - 1) * kLineNumberHeight, kLineNumberWidth + 4, kLineNumberHeight);
  }
  return area;
}

// Away from the shortcut stage caps_ is empty and the loop does nothing.
void RightStepThreePanel::refreshCaps() {
  const QSet<QString>& pressed = keys_->pressedKeys();
  const QColor accent = SystemColors::accent().resolve(palette());
  for (int index = 0; index < caps_.size(); ++index) {
    // A cap lights only if its rule is not alwaysDim, its name is non-empty, and that name is
    // pressed. Holding Shift and Z lights both, since otherKey caps light too. X stays mid-grey
    // because it is a shortcut key at the shortcut stage.
    const bool lit =
        capRules_[index] != alwaysDim && !capLabels_[index].isEmpty() && pressed.contains(capLabels_[index]);
    if (lit) {
      caps_[index]->setColours(accent, accent, Qt::white);
    } else if (capRules_[index] == shortcutKey && activeStageIndex_ == kShortcutStage) {
      caps_[index]->setColours(black(0.1), black(0.1), black(kInk));
    } else {
      caps_[index]->setColours(black(0.02), black(0.02), black(0.05));
    }
  }
}

void RightStepThreePanel::handleKeyEvent(const platform::KeyEvent& event) {
  // The tracker is updated before the repaint, so the caps show this event's effect.
  keys_->handleKeyEvent(event);
  refreshCaps();
}

bool RightStepThreePanel::shouldSwallowKeyEvent(const platform::KeyEvent& event) const {
  // Only X, only at the shortcut stage, and never modifier-only flag changes.
  if (activeStageIndex_ != kShortcutStage || event.keyCode != kXKeyCode) return false;
  if (event.kind == platform::KeyEvent::Kind::flagsChanged) return false;
  // Only keys typed into the onboarding window: our other windows keep their keys.
  const QWidget* top = window();
  // A null event window, or a panel with no native window handle yet, lets the event through.
  return event.window && top && event.window == top->windowHandle();
}

void RightStepThreePanel::installEventMonitors() {
  platform::InputMonitor* monitor = manager_.services().inputMonitor;
  // Without an input monitor, keys reach the panel only through the hotkey and overlay
  // notifications.
  if (!monitor) return;
  QPointer<RightStepThreePanel> self(this);
  // Each monitor is added once, so showing the panel again does not stack callbacks.
  if (!localMonitor_) {
    localMonitor_ = monitor->addLocalKeyEventMonitor([self](const platform::KeyEvent& event) {
      if (!self) return false;
      self->handleKeyEvent(event);
      // The local monitor updates the caps synchronously, and its return value decides whether the
      // event is swallowed.
      return self->shouldSwallowKeyEvent(event);
    });
  }
  if (!globalMonitor_) {
    platform::Scheduler* scheduler = manager_.services().scheduler;
    // Global events only update the caps. They go through the scheduler's async queue before
    // touching the widget and are never swallowed.
    globalMonitor_ = monitor->addGlobalKeyEventMonitor([self, scheduler](const platform::KeyEvent& event) {
      scheduler->async([self, event] {
        if (self) self->handleKeyEvent(event);
      });
    });
  }
}

void RightStepThreePanel::removeEventMonitors() {
  localMonitor_.reset();
  globalMonitor_.reset();
}

void RightStepThreePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Publishing on show tells the left pane the current stage even when nothing has changed.
  publishStage();
  // The tracker starts empty on each show and posts that empty state before the monitors begin
  // feeding it.
  keys_->clear();
  keys_->postPressedKeys();
  installEventMonitors();
  refreshCaps();
}

void RightStepThreePanel::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Only the monitors stop here. The notification observers stay registered for the panel's
  // lifetime.
  removeEventMonitors();
}

void RightStepThreePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The card is inset by 0.25 px so the 0.5 px outline stroke stays inside the card's geometry.
  const QRectF card = QRectF(card_->geometry()).adjusted(0.25, 0.25, -0.25, -0.25);
  QPainterPath outline;
  outline.addRoundedRect(card, kCardRadius, kCardRadius);
  // A soft shadow, then the card, its question band and the line under it.
  for (int ring = 6; ring >= 1; --ring) {
    QPainterPath shadow;
    shadow.addRoundedRect(card.adjusted(-ring, -ring + 6, ring, ring + 6), kCardRadius + ring, kCardRadius + ring);
    painter.fillPath(shadow, black(0.012 * (7 - ring)));
  }
  painter.fillPath(outline, QColor::fromRgbF(1, 1, 1, 0.88));
  painter.save();
  // The clip keeps the band's fill within the rounded top corners. The 1 px line sits at y = top +
  // 79, the band's last row.
  painter.setClipPath(outline);
  painter.fillRect(QRectF(card.left(), card.top(), card.width(), kQuestionHeight), black(0.03));
  painter.fillRect(QRectF(card.left(), card.top() + kQuestionHeight - 1, card.width(), 1), black(0.1));
  painter.restore();
  painter.setPen(QPen(black(0.1), 0.5));
  painter.drawPath(outline);
}

}  // namespace zq
