/*
 * Builds and runs the feedback form: a category tip, a rounded field holding the message editor, a
 * row with the category button and the send button, and a help button pinned to the top-right
 * corner. The picker owned beside the controllers reports each chosen category to categoryChanged,
 * which rewrites the tip and the button text. refreshCategoryButton keeps the button's active look
 * in step with whether the category menu is presented, watching the menu's window for hide, show
 * and destruction. Callbacks that may run late hold weak copies of self_, which the destructor
 * empties. Pressing send reports telemetry, then hands the category and text to onSend.
 */
#include "app/feedback/SendFeedbackPanel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/feedback/FeedbackMessageEditor.h"
#include "app/onboarding/OnboardingPracticeTextView.h"
#include "app/tooltips/HoverTooltipModifier.h"
#include "app/tooltips/TooltipAnchorModifier.h"
#include "app/tooltips/TooltipContainerModifier.h"
#include "app/tooltips/TooltipManager.h"
#include "app/ui/GlassEffectView.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

const QString SendFeedbackPanel::kHelpChainName = QStringLiteral("Send Feedback Flow");
const QString SendFeedbackPanel::kHelpText = QStringLiteral("Show what each button does");

namespace {

// The fill uses this opacity in both appearances; the border is fainter on light (0.15) than on
// dark (0.25).
constexpr qreal kFieldFillOpacity = 0.05;
constexpr qreal kLightBorderOpacity = 0.15;
constexpr qreal kDarkBorderOpacity = 0.25;

// The "?" in the top-right corner: a plain symbol, brighter while the pointer is on it.
class HelpButton final : public QAbstractButton {
 public:
  // No focus, so clicking it never takes the keyboard from the editor.
  explicit HelpButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("feedbackHelp"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(SendFeedbackPanel::kHelpText);
    setFixedSize(SendFeedbackPanel::kHelpButtonSize, SendFeedbackPanel::kHelpButtonSize);
  }

 protected:
  // The symbol is drawn centred at a fixed pixel size, whatever the button's size, and its colour
  // is picked at each paint from the hover state.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const DynamicColor colour = underMouse() ? SystemColors::primary() : SystemColors::secondary();
    const int size = SendFeedbackPanel::kHelpSymbolPixelSize;
    const QPixmap symbol =
        symbolImage(QStringLiteral("questionmark.circle"), size, colour.resolve(palette()), devicePixelRatioF());
    painter.drawPixmap(QRect((width() - size) / 2, (height() - size) / 2, size, size), symbol);
  }
  // Enter and leave only repaint: the paint reads underMouse() to switch between the primary and
  // secondary colour.
  void enterEvent(QEnterEvent* event) override {
    update();
    QAbstractButton::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    update();
    QAbstractButton::leaveEvent(event);
  }
};

// The editor's rounded field: fill and border follow the palette at every paint.
class EditorField final : public QWidget {
 public:
  explicit EditorField(QWidget* parent) : QWidget(parent) {}

 protected:
  // The shape is inset by half the border width so the stroke stays inside the widget; with a
  // border 1 wide, the rectangle shrinks by 0.5 on each side.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = SendFeedbackPanel::kEditorBorderWidth / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), SendFeedbackPanel::kEditorCornerRadius,
                         SendFeedbackPanel::kEditorCornerRadius);
    painter.fillPath(shape, SendFeedbackPanel::editorFill().resolve(palette()));
    painter.setPen(QPen(SendFeedbackPanel::editorBorder().resolve(palette()), SendFeedbackPanel::kEditorBorderWidth));
    painter.drawPath(shape);
  }
  // Colours are resolved from the palette only while painting, so a palette change just needs a
  // repaint.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
  }
};

}  // namespace

// picker_ is built from *controllers_, so controllers_ has to be declared before picker_ for this
// initializer list to be valid; both read services_ after it was moved in, which likewise needs
// services_ declared first.
SendFeedbackPanel::SendFeedbackPanel(FeedbackCategory category, Services services, std::function<void()> onClose,
                                     OnSend onSend, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      onClose_(std::move(onClose)),
      onSend_(std::move(onSend)),
      controllers_(std::make_unique<SendFeedbackControllers>(services_.submenus)),
      picker_(*controllers_, services_.events, [this](FeedbackCategory chosen) { categoryChanged(chosen); }),
      self_(std::make_shared<SendFeedbackPanel*>(this)) {
  setObjectName(QStringLiteral("sendFeedbackPanel"));
  setAttribute(Qt::WA_TranslucentBackground, false);
  picker_.setCategory(category);

  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(kEdgePadding, kTopPadding, kEdgePadding, kEdgePadding);
  form->setSpacing(kRowSpacing);

  // A fixed width lets the word-wrapped tip take the height its text needs at the form's width.
  tip_ = new QLabel(feedbackCategoryTip(category), this);
  tip_->setObjectName(QStringLiteral("feedbackTip"));
  tip_->setWordWrap(true);
  tip_->setFont(SystemFont::ofSize(kTipPixelSize, QFont::Light));
  tip_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  tip_->setFixedWidth(kFormWidth);
  form->addWidget(tip_);

  editorField_ = new EditorField(this);
  editorField_->setFixedSize(kFormWidth, kEditorHeight);
  auto* fieldLayout = new QVBoxLayout(editorField_);
  // A thin rim of the field around the text takes clicks of its own (they give the focus back).
  fieldLayout->setContentsMargins(kEditorFieldRim, kEditorFieldRim, kEditorFieldRim, kEditorFieldRim);
  // The editor is a child of the field, so it sits inside the rim; the scheduler pointer is
  // dereferenced here and must be set.
  editor_ = makeFeedbackMessageEditor(*services_.submenus.scheduler, *services_.notifications, editorField_);
  fieldLayout->addWidget(editor_);
  // Presses that land on the field's rim, not on the editor, reach eventFilter and give the editor
  // a new focus token.
  editorField_->installEventFilter(this);
  form->addWidget(editorField_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kButtonSpacing);
  categoryButton_ = new StyledButton(feedbackCategoryRawValue(category), SubtleButtonStyle{}, this);
  categoryButton_->setObjectName(QStringLiteral("feedbackCategory"));
  categoryButton_->setTrailingSymbol(QStringLiteral("chevron.down"), kChevronPixelSize);
  // Neither button takes focus, so pressing them leaves the keyboard in the editor.
  categoryButton_->setFocusPolicy(Qt::NoFocus);
  connect(categoryButton_, &QAbstractButton::clicked, this, [this] { pressCategory(); });
  TooltipAnchorModifier::apply(*categoryButton_, TooltipAnchorID::sendFeedbackCategoryButton);
  // The button itself is where the category menu opens below.
  picker_.setAnchor(categoryButton_);
  buttons->addWidget(categoryButton_);

  sendButton_ = new StyledButton(QStringLiteral("Send Feedback"),
                                 ProminentButtonStyle{SystemColors::accent(), kSendCornerRadius}, this);
  sendButton_->setObjectName(QStringLiteral("feedbackSend"));
  sendButton_->setFocusPolicy(Qt::NoFocus);
  // The send button stretches over what the category button leaves of the row.
  sendButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(sendButton_, &QAbstractButton::clicked, this, [this] { pressSend(); });
  TooltipAnchorModifier::apply(*sendButton_, TooltipAnchorID::sendFeedbackSendButton);
  buttons->addWidget(sendButton_);
  form->addLayout(buttons);
  // The stretch keeps the rows at the top when the panel is taller than they need.
  form->addStretch(1);

  // The help button is not in any layout; resizeEvent places it over the form.
  helpButton_ = new HelpButton(this);
  connect(helpButton_, &QAbstractButton::clicked, this, [this] { pressHelp(); });
  HoverTooltipModifier::apply(*helpButton_, kHelpText, HoverTooltipPlacement::below);
  TooltipAnchorModifier::apply(*helpButton_, TooltipAnchorID::sendFeedbackHelpButton);
  TooltipContainerModifier::apply(*this);

  setFixedWidth(kWidth);
  // Both calls need tip_, editor_ and categoryButton_ already created, so they come last.
  applyPaletteColours();
  refreshCategoryButton();
}

// Emptying self_ makes every weak copy fail to lock, so a queued refresh or a menu window's
// destruction after this point does nothing.
SendFeedbackPanel::~SendFeedbackPanel() { self_.reset(); }

QString SendFeedbackPanel::message() const { return editor_->toPlainText(); }

bool SendFeedbackPanel::isCategoryMenuOpen() const { return controllers_->category.isPresented(); }

// The first colour is for the light appearance and the second for the dark one: black or white at
// 5% opacity.
DynamicColor SendFeedbackPanel::editorFill() {
  return DynamicColor(DynamicColor::rgb(0, 0, 0, kFieldFillOpacity),
                      DynamicColor::rgb(255, 255, 255, kFieldFillOpacity));
}

DynamicColor SendFeedbackPanel::editorBorder() {
  return DynamicColor(DynamicColor::rgb(0, 0, 0, kLightBorderOpacity),
                      DynamicColor::rgb(255, 255, 255, kDarkBorderOpacity));
}

// Fresh page ids are made on each call, so each tour gets its own pages; the send button's page
// comes first.
TooltipContent SendFeedbackPanel::helpContent() {
  TooltipContent content;
  content.pages = {
      {QUuid::createUuid(), QStringLiteral("Send Feedback"),
       QStringLiteral("Send your feedback to the founders to help us improve Zenquill."),
       TooltipAnchorID::sendFeedbackSendButton},
      // The wording (spelling included) is the product's own.
      {QUuid::createUuid(), QStringLiteral("Choose a Category"),
       QStringLiteral("Choose your feedback type to see relevent tips for writing your message."),
       TooltipAnchorID::sendFeedbackCategoryButton},
  };
  return content;
}

// The first step shows at once, later ones after the chain manager's minimum step delay, and the
// tooltips stay attached to this window.
TooltipChainManager::Options SendFeedbackPanel::helpChainOptions() {
  TooltipChainManager::Options options;
  options.name = kHelpChainName;
  options.fallbackArrowEdge = TooltipArrowEdge::leading;
  options.initialDelay = platform::Millis(0);
  options.attachToParentWindow = true;
  options.stepDelay = TooltipChainManager::kMinimumStepDelay;
  return options;
}

// extras comes by value; the four fixed keys are inserted last, so they replace any entries of the
// same name the caller passed.
void SendFeedbackPanel::sendEvent(const QString& event, const QString& control, const QString& controlType,
                                  QMap<QString, QString> extras) const {
  extras.insert(QStringLiteral("source"), QStringLiteral("status_item"));
  extras.insert(QStringLiteral("surface"), QStringLiteral("action_menu.more"));
  extras.insert(QStringLiteral("control"), control);
  extras.insert(QStringLiteral("control_type"), controlType);
  services_.events.send(event, extras);
}

// Any tooltip is dismissed and any running chain cancelled before starting, so each press restarts
// the tour from its first page and only one tour runs.
void SendFeedbackPanel::pressHelp() {
  sendEvent(QStringLiteral("send_feedback_window_help_pressed"), QStringLiteral("send_feedback_help"),
            QStringLiteral("icon_button"));
  // Only the manager's own dismissal: it checks whether a tooltip is shown and clears its state.
  if (services_.tooltipManager) services_.tooltipManager->dismiss();
  if (services_.chainManager) {
    services_.chainManager->cancelActiveChain();
    services_.chainManager->startChain({helpContent()}, helpChainOptions());
  }
}

// The button is refreshed at once, so it looks active as soon as the menu opens.
void SendFeedbackPanel::pressCategory() {
  picker_.pressCategoryButton();
  refreshCategoryButton();
}

void SendFeedbackPanel::pressSend() {
  // The category is read once, so the telemetry and onSend get the same value.
  const FeedbackCategory chosen = category();
  sendEvent(QStringLiteral("send_feedback_window_send_feedback_pressed"), QStringLiteral("send_feedback_submit"),
            QStringLiteral("button"), {{QStringLiteral("category"), feedbackCategoryTelemetryValue(chosen)}});
  // Sending may close (and later free) this form: nothing of it is used after the call.
  const OnSend onSend = onSend_;
  const QString typed = message();
  if (onSend) onSend(chosen, typed);
}

// Closes the category menu, any tooltip and any tour, then puts the category button back to its
// inactive look.
void SendFeedbackPanel::disappear() {
  controllers_->category.dismiss();
  if (services_.tooltipManager) services_.tooltipManager->dismiss();
  if (services_.chainManager) services_.chainManager->cancelActiveChain();
  refreshCategoryButton();
}

// Called by the picker when a category is chosen; the new text changes the button's width, so its
// geometry is updated.
void SendFeedbackPanel::categoryChanged(FeedbackCategory chosen) {
  tip_->setText(feedbackCategoryTip(chosen));
  categoryButton_->setText(feedbackCategoryRawValue(chosen));
  categoryButton_->updateGeometry();
  refreshCategoryButton();
}

// The style is rebuilt from scratch on each call, with isActive following whether the menu is
// presented.
void SendFeedbackPanel::refreshCategoryButton() {
  const bool open = isCategoryMenuOpen();
  SubtleButtonStyle style;
  style.isActive = open;
  categoryButton_->setButtonStyle(style);
  // The menu also closes on clicks elsewhere: its window going away switches the button back.
  QWidget* menuWindow = controllers_->category.window();
  // Each new menu window is hooked only once: comparing with the one already watched keeps
  // repeated refreshes from adding more filters and connections.
  if (menuWindow && menuWindow != watchedMenuWindow_) {
    watchedMenuWindow_ = menuWindow;
    menuWindow->installEventFilter(this);
    std::weak_ptr<SendFeedbackPanel*> weak = self_;
    connect(menuWindow, &QObject::destroyed, this, [weak] {
      if (std::shared_ptr<SendFeedbackPanel*> self = weak.lock()) (*self)->refreshCategoryButton();
    });
  }
}

void SendFeedbackPanel::applyPaletteColours() {
  QPalette tipPalette = tip_->palette();
  // The tip's colour is resolved against the panel's palette, so it follows light and dark on each
  // palette change.
  tipPalette.setColor(QPalette::WindowText, SystemColors::secondary().resolve(palette()));
  tip_->setPalette(tipPalette);
  // The editor's style sheet keeps it from following palette changes: its text colour is given.
  editor_->setTextColor(palette().color(QPalette::Text));
}

void SendFeedbackPanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyPaletteColours();
  QWidget::changeEvent(event);
}

// Each show and each press on the field's rim hands the editor a higher token than the one before.
void SendFeedbackPanel::raiseFocusToken() { editor_->setFocusToken(++focusToken_); }

void SendFeedbackPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  raiseFocusToken();
}

void SendFeedbackPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Pinned kHelpPadding from the top and right edges; for example, a panel 400 wide with padding 8
  // and a 20-wide button puts it at x 372. Raising it keeps it above the form's widgets, since no
  // layout keeps them apart.
  helpButton_->move(width() - kHelpPadding - helpButton_->width(), kHelpPadding);
  helpButton_->raise();
}

// Only the rounded window shape is painted; the children draw over it.
void SendFeedbackPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  // The submenus' popover fill: no blur on this desktop, a painted translucent fill.
  GlassEffectView::paint(painter, shape, GlassEffectStyle::standardWindow, palette());
}

bool SendFeedbackPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editorField_ && event->type() == QEvent::MouseButtonPress) {
    raiseFocusToken();
  } else if (watched == watchedMenuWindow_ && (event->type() == QEvent::Hide || event->type() == QEvent::Show)) {
    std::weak_ptr<SendFeedbackPanel*> weak = self_;
    // After the controller has finished with its window.
    QMetaObject::invokeMethod(
        this,
        [weak] {
          if (std::shared_ptr<SendFeedbackPanel*> self = weak.lock()) (*self)->refreshCategoryButton();
        },
        Qt::QueuedConnection);
  }
  // Events are passed on, never consumed, so the field and the menu window still handle them as
  // usual.
  return QWidget::eventFilter(watched, event);
}

}  // namespace zq
