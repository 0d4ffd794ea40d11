/*
 * Builds a mock application window for practising the shortcut: a centred, fixed-size window over
 * a cached soft shadow, holding a title bar, a body built from the current PracticeExample, and a
 * footer whose Back and Next buttons emit backPressed and nextPressed. The body is either a
 * document, with optional labelled field rows above the editor, or a chat, with a received message
 * and the editor inside a reply box; which one depends on whether the example's app name equals
 * kChatAppName. The constructor creates one OnboardingPracticeTextView, and each new body takes it
 * in, so setExample rebuilds only the title bar and body while the footer stays last in the
 * window's layout.
 */
#include "app/onboarding/InteractivePlatformPopover.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/onboarding/LightAppearance.h"
#include "app/onboarding/OnboardingPracticeTextView.h"
#include "app/onboarding/PracticeImages.h"
#include "app/onboarding/SoftShadow.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

const QString InteractivePlatformPopover::kChatAppName = QStringLiteral("Microsoft Teams");
const QString InteractivePlatformPopover::kMissingIconSymbol = QStringLiteral("app.dashed");
const QString InteractivePlatformPopover::kProfileImage = QStringLiteral("profile-orrin-80px");
const QString InteractivePlatformPopover::kSenderName = QStringLiteral("Orrin K");
const QString InteractivePlatformPopover::kReceivedMessage = QStringLiteral("Any updates on the project status?");

namespace {

constexpr int kTextPixelSize = 13;
constexpr int kEdgePadding = 20;
constexpr int kEditorSidePadding = 15;
constexpr int kIconCornerRadius = 5;
constexpr int kAvatarCornerRadius = 7;
constexpr int kAvatarInitialPixelSize = 15;
constexpr int kReplyBoxCornerRadius = 8;
constexpr int kReplyBoxPadding = 10;
constexpr int kNextCornerRadius = 5;
// The platform's standard orange, the colour of a sender without a picture.
const QColor kAvatarColour(255, 149, 0);

QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, opacity); }

// The label has no parent unless one is passed; it gets one when its layout is installed on a
// widget. Its colour goes through the palette's WindowText role.
QLabel* label(const QString& text, QFont::Weight weight, qreal opacity, QWidget* parent = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setFont(SystemFont::ofSize(kTextPixelSize, weight));
  QPalette colours = l->palette();
  colours.setColor(QPalette::WindowText, black(opacity));
  l->setPalette(colours);
  return l;
}

// A 1-pixel line of black at 0.1: the dividers.
class Divider final : public QWidget {
 public:
  explicit Divider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), black(0.1)); }
};

// The title bar: icon, application name, a faint tint and the divider under it.
class TitleBar final : public QWidget {
 public:
  TitleBar(const QImage& icon, const QString& name, QWidget* parent) : QWidget(parent), icon_(icon), name_(name) {
    setFixedHeight(InteractivePlatformPopover::kTitleBarHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tint reaches the window's edges, inside its rounded corners.
    QPainterPath window;
    // The clip is the whole window's rounded rectangle, which is taller than the bar. Only the
    // bar's top corners come out rounded, and the tint and divider stop at the window's curve.
    window.addRoundedRect(QRectF(0, 0, width(), InteractivePlatformPopover::kWindowSide),
                          InteractivePlatformPopover::kCornerRadius, InteractivePlatformPopover::kCornerRadius);
    painter.setClipPath(window);
    painter.fillRect(rect(), black(0.03));
    // The divider sits on the bar's last pixel row.
    painter.fillRect(QRect(0, height() - 1, width(), 1), black(0.1));
    painter.setClipping(false);

    const int side = InteractivePlatformPopover::kIconSide;
    const QRectF iconBox(kEdgePadding, (height() - side) / 2.0, side, side);
    QPainterPath rounded;
    rounded.addRoundedRect(iconBox, kIconCornerRadius, kIconCornerRadius);
    painter.save();
    painter.setClipPath(rounded);
    // The icon is clipped to rounded corners, then outlined with a faint 1-px stroke.
    painter.drawImage(iconBox, icon_);
    painter.restore();
    painter.setPen(QPen(black(0.1), 1));
    painter.drawPath(rounded);

    painter.setFont(SystemFont::ofSize(kTextPixelSize, QFont::Bold));
    painter.setPen(black(0.85));
    painter.drawText(QRectF(iconBox.right() + 5, 0, width() - iconBox.right() - 5 - kEdgePadding, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, name_);
  }

 private:
  QImage icon_;
  QString name_;
};

// The sender's picture, or their initial on a tinted square.
class Avatar final : public QWidget {
 public:
  explicit Avatar(QWidget* parent) : QWidget(parent) {
    setFixedSize(InteractivePlatformPopover::kAvatarSide, InteractivePlatformPopover::kAvatarSide);
    picture_ = PracticeImages::load(InteractivePlatformPopover::kProfileImage, InteractivePlatformPopover::kAvatarSide,
                                    devicePixelRatioF());
  }
  bool hasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so the 1-px stroke falls on whole pixels inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kAvatarCornerRadius, kAvatarCornerRadius);
    if (hasPicture()) {
      painter.save();
      painter.setClipPath(shape);
      painter.drawImage(QRectF(rect()), picture_);
      painter.restore();
    } else {
      QColor tint = kAvatarColour;
      tint.setAlphaF(0.15);
      painter.fillPath(shape, tint);
      painter.setFont(SystemFont::ofSize(kAvatarInitialPixelSize, QFont::Bold));
      painter.setPen(kAvatarColour);
      const QString name = InteractivePlatformPopover::kSenderName;
      // The first character of kSenderName, or U when that name is empty.
      painter.drawText(rect(), Qt::AlignCenter, name.isEmpty() ? QStringLiteral("U") : name.left(1));
    }
    painter.setPen(QPen(black(0.1), 1));
    painter.drawPath(shape);
  }

 private:
  QImage picture_;
};

// The chat's reply box behind the editor.
class ReplyBox final : public QWidget {
 public:
  explicit ReplyBox(QWidget* parent) : QWidget(parent) {
    // The padding is added on top of kReplyBoxHeight, so after the inner margins the editor gets
    // exactly that height.
    setFixedHeight(InteractivePlatformPopover::kReplyBoxHeight + 2 * kReplyBoxPadding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kReplyBoxCornerRadius, kReplyBoxCornerRadius);
    painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.5));
    painter.setPen(QPen(black(0.15), 1));
    painter.drawPath(shape);
  }
};

// Two layers of black at 0.25: a wide one offset 10 px down and a tight one around the window.
QList<SoftShadow::Layer> windowShadows() {
  return {{black(0.25), 20, QPointF(0, 10)}, {black(0.25), 3, QPointF(0, 0)}};
}

}  // namespace

InteractivePlatformPopover::InteractivePlatformPopover(platform::Scheduler& scheduler,
                                                       platform::NotificationCenter& notifications, QWidget* parent)
    : QWidget(parent) {
  LightAppearance::apply(*this);
  window_ = new QWidget(this);
  windowLayout_ = new QVBoxLayout(window_);
  windowLayout_->setContentsMargins(0, 0, 0, 0);
  windowLayout_->setSpacing(0);

  // Created without a parent; the body builders place it in the current body.
  editor_ = new OnboardingPracticeTextView(scheduler, notifications);
  editor_->setTextColor(Qt::black);

  auto* footer = new QWidget(window_);
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(kEdgePadding, 0, kEdgePadding, kEdgePadding);
  footerRow->setSpacing(12);
  back_ = new StyledButton(tr("Back"), SubtleButtonStyle{}, footer);
  next_ = new StyledButton(tr("Next"), ProminentButtonStyle{SystemColors::accent(), kNextCornerRadius}, footer);
  for (StyledButton* button : {back_, next_}) button->setFont(SystemFont::ofSize(kTextPixelSize, QFont::Medium));
  footerRow->addWidget(back_);
  footerRow->addStretch(1);
  footerRow->addWidget(next_);
  connect(back_, &QAbstractButton::clicked, this, &InteractivePlatformPopover::backPressed);
  connect(next_, &QAbstractButton::clicked, this, &InteractivePlatformPopover::nextPressed);
  // The footer is added first and stays last, because rebuildBody inserts the title bar and body
  // at indexes 0 and 1 above it.
  windowLayout_->addWidget(footer);

  // Both buttons are still enabled here, so this leaves them without an effect.
  refreshButtonOpacity();
  // Starts on the first practice example; practiceExamples() must not be empty.
  setExample(practiceExamples().first());
  resize(sizeHint());
}

void InteractivePlatformPopover::setExample(const PracticeExample& example) {
  example_ = example;
  rebuildBody();
}

void InteractivePlatformPopover::rebuildBody() {
  // The editor outlives the bodies it moves between.
  editor_->setParent(nullptr);
  // Deleting the old bar and body deletes their children too, which is why the editor was detached
  // first.
  delete titleBar_;
  delete body_;

  titleIcon_ = {};
  titleIconIsStandIn_ = false;
  // An SF example names a symbol, not an image, so no image load is tried for it.
  if (!example_.isSF) titleIcon_ = PracticeImages::load(example_.appIcon, kIconSide, devicePixelRatioF());
  if (titleIcon_.isNull()) {
    const QString symbol = example_.isSF ? example_.appIcon : kMissingIconSymbol;
    titleIcon_ =
        symbolImage(symbol, kIconSide, SystemColors::secondary().resolve(palette()), devicePixelRatioF()).toImage();
    titleIconIsStandIn_ = !example_.isSF;
  }
  titleBar_ = new TitleBar(titleIcon_, example_.appName, window_);
  isChat_ = example_.appName == kChatAppName;
  body_ = isChat_ ? chatBody() : documentBody();
  windowLayout_->insertWidget(0, titleBar_);
  // Stretch 1 lets the body take the space left between the title bar and the footer.
  windowLayout_->insertWidget(1, body_, 1);
  // Qt hides a widget whose parent changes, so the editor must be shown again in its new body.
  editor_->show();
}

QWidget* InteractivePlatformPopover::documentBody() {
  auto* body = new QWidget(window_);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QVBoxLayout;
  header->setContentsMargins(kEdgePadding, kEdgePadding, kEdgePadding, kEdgePadding);
  header->setSpacing(20);
  // headerRows_ and headerDivider_ record the header's shape: one row per field, and a divider
  // only when there are fields.
  headerRows_ = 0;
  if (!example_.fields.isEmpty()) {
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (const PracticeExample::Field& field : example_.fields) {
      auto* row = new QHBoxLayout;
      row->setSpacing(10);
      row->addWidget(label(field.label, QFont::DemiBold, 0.5));
      row->addWidget(label(field.text, QFont::Normal, 0.5));
      row->addStretch(1);
      rows->addLayout(row);
      ++headerRows_;
    }
    header->addLayout(rows);
    header->addWidget(new Divider);
  }
  headerDivider_ = !example_.fields.isEmpty();
  column->addLayout(header);

  auto* editorBox = new QVBoxLayout;
  editorBox->setContentsMargins(kEditorSidePadding, 0, kEditorSidePadding, kEdgePadding);
  editorBox->addWidget(editor_);
  column->addLayout(editorBox, 1);
  return body;
}

QWidget* InteractivePlatformPopover::chatBody() {
  headerRows_ = 0;
  headerDivider_ = false;
  auto* body = new QWidget(window_);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The leading stretch pushes the message and the reply box to the bottom of the body, as in a
  // chat.
  column->addStretch(1);

  auto* received = new QHBoxLayout;
  received->setContentsMargins(kEdgePadding, 0, kEdgePadding, kEdgePadding);
  received->setSpacing(10);
  received->addWidget(new Avatar(body));
  auto* words = new QVBoxLayout;
  words->setSpacing(4);
  words->addWidget(label(kSenderName, QFont::Bold, 0.85));
  QLabel* message = label(kReceivedMessage, QFont::Normal, 0.85);
  message->setWordWrap(true);
  words->addWidget(message);
  received->addLayout(words, 1);
  column->addLayout(received);

  auto* replyRow = new QVBoxLayout;
  replyRow->setContentsMargins(kEditorSidePadding, 0, kEditorSidePadding, kEdgePadding);
  auto* box = new ReplyBox(body);
  auto* inBox = new QVBoxLayout(box);
  inBox->setContentsMargins(kReplyBoxPadding, kReplyBoxPadding, kReplyBoxPadding, kReplyBoxPadding);
  // Here the editor's parent becomes the reply box inside the body, so the next rebuildBody has to
  // detach it before the body is deleted.
  inBox->addWidget(editor_);
  replyRow->addWidget(box);
  column->addLayout(replyRow);
  return body;
}

void InteractivePlatformPopover::setBackDisabled(bool disabled) {
  back_->setEnabled(!disabled);
  refreshButtonOpacity();
}

void InteractivePlatformPopover::setBackHidden(bool hidden) {
  // Hidden, not just invisible: the spacer then pushes Next alone to the right edge.
  back_->setHidden(hidden);
}

void InteractivePlatformPopover::setNextDisabled(bool disabled) {
  next_->setEnabled(!disabled);
  refreshButtonOpacity();
}

void InteractivePlatformPopover::refreshButtonOpacity() {
  // An effect only while disabled: an enabled button paints straight, the cheaper way.
  for (auto [button, opacity] : {std::pair{back_, kDisabledBackOpacity}, std::pair{next_, kDisabledNextOpacity}}) {
    // setGraphicsEffect(nullptr) deletes any installed effect, so a button disabled again gets a
    // fresh one.
    if (button->isEnabled()) {
      button->setGraphicsEffect(nullptr);
      continue;
    }
    // An existing opacity effect is reused, so repeated disables only change its opacity.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
    if (!effect) button->setGraphicsEffect(effect = new QGraphicsOpacityEffect(button));
    effect->setOpacity(opacity);
  }
}

QSize InteractivePlatformPopover::sizeHint() const {
  // The widget exceeds the window by kShadowMargin on every side, leaving room for the shadow.
  return QSize(kWindowSide + 2 * kShadowMargin, kWindowSide + 2 * kShadowMargin);
}

QRect InteractivePlatformPopover::windowRect() const {
  // Centred, so at the hinted size the window starts kShadowMargin in from each edge.
  return QRect(QPoint((width() - kWindowSide) / 2, (height() - kWindowSide) / 2), QSize(kWindowSide, kWindowSide));
}

void InteractivePlatformPopover::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  window_->setGeometry(windowRect());
  // Clearing the cached shadow makes the next paint render it for the new size.
  shadow_ = {};
}

void InteractivePlatformPopover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF window = windowRect();
  // Rendered lazily over the whole widget and reused until the next resize.
  if (shadow_.isNull())
    shadow_ = SoftShadow::render(rect(), window, kCornerRadius, windowShadows(), devicePixelRatioF());
  painter.drawImage(QPointF(0, 0), shadow_);
  QPainterPath shape;
  shape.addRoundedRect(window, kCornerRadius, kCornerRadius);
  // White at 0.85 under a faint 0.5-px border; the child window's contents paint on top.
  painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.85));
  painter.setPen(QPen(black(0.1), 0.5));
  painter.drawPath(shape);
}

}  // namespace zq
