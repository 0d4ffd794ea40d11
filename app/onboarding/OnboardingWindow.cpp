/*
 * Builds the frameless onboarding window from two host widgets that hold swappable panes, its own
 * title-bar buttons and label, and a border overlay. The static layoutTitleBar and centeredFrame
 * compute geometry without a window. The member layoutTitleBar applies that geometry and raises
 * the chrome again after every pane swap. paintEvent fills the rounded outline, tints the left
 * pane and draws the divider, and Panels, when given, applies the rounded shape on show and on
 * resize. Close events and unmodified Return or Enter become the windowWillClose and
 * defaultActionRequested signals.
 */
#include "app/onboarding/OnboardingWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "app/onboarding/OnboardingWindowButton.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"
#include "platform/desktop/BackgroundDrag.h"
#include "platform/desktop/Panels.h"

namespace zq {

const QString OnboardingWindow::kTitle = QStringLiteral("Zenquill");

namespace {

// The hairline border and the divider between the panes.
constexpr qreal kHairlineOpacity = 0.1;
// The left pane's tint over the window colour, in place of a blurred sidebar.
constexpr qreal kSidebarTintOpacity = 0.03;

// The primary colour at 10% alpha, shared by the border and the pane divider.
QColor hairline(const QPalette& palette) {
  QColor colour = SystemColors::primary().resolve(palette);
  colour.setAlphaF(kHairlineOpacity);
  return colour;
}

// The rounded hairline around the whole window, over the panes (which paint edge to edge).
class BorderOverlay final : public QWidget {
 public:
  explicit BorderOverlay(QWidget* parent) : QWidget(parent) {
    // Clicks pass through the overlay to the buttons and panes below it, and the overlay paints no
    // background of its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hairline(palette()), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel pen on whole pixels just inside the window edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), OnboardingWindow::kCornerRadius,
                            OnboardingWindow::kCornerRadius);
  }
};

}  // namespace

OnboardingWindow::TitleBarFrames OnboardingWindow::layoutTitleBar(const QSize& content, int buttonSide,
                                                                  int labelLineHeight) {
  TitleBarFrames frames;
  const int y = kTitleBarInset;
  // For a button side of 14: close sits at x 16, minimise at 38 and zoom at 60, all at y 16.
  frames.close = QRect(kTitleBarInset, y, buttonSide, buttonSide);
  frames.minimise = frames.close.translated(buttonSide + kButtonSpacing, 0);
  frames.zoom = frames.minimise.translated(buttonSide + kButtonSpacing, 0);
  // The label spans the left pane minus both insets, with kMinimumTitleWidth as the floor: a
  // 900-wide content gives 300 − 32 = 268, while content 80 wide gives 48, which is raised to 60.
  const int width = std::max(std::min(content.width(), kLeftPaneWidth) - 2 * kTitleBarInset, kMinimumTitleWidth);
  const qreal centreLine = kTitleBarInset + buttonSide / 2.0;
  // Centres the label's line on the buttons' midline: a side of 14 and a line height of 16 give a
  // midline of 23 and a top of 15.
  frames.label = QRect(kTitleBarInset, int(std::floor(centreLine - labelLineHeight / 2.0)), width, labelLineHeight);
  return frames;
}

QRect OnboardingWindow::centeredFrame(const QRect& visible, const QSize& window) {
  // Example: a 1920×1080 area at the origin and a 900×600 window give x 510, y 240. A window
  // taller than the area is cut to the area's height and placed at its top.
  const int w = std::min(visible.width(), window.width());
  const int h = std::min(visible.height(), window.height());
  const int x = std::max(visible.left(),
                         std::min(visible.left() + visible.width() - w, visible.left() + (visible.width() - w) / 2));
  const int y = std::max(visible.top(),
                         std::min(visible.top() + visible.height() - h, visible.top() + (visible.height() - h) / 2));
  return QRect(x, y, w, h);
}

OnboardingWindow::OnboardingWindow(platform::Panels* panels, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), panels_(panels) {
  setObjectName(QStringLiteral("onboardingWindow"));
  setWindowTitle(kTitle);
  // A translucent background leaves the area outside the rounded outline unpainted by paintEvent.
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(kWidth, kHeight);
  setFocusPolicy(Qt::StrongFocus);

  leftHost_ = new QWidget(this);
  leftHost_->setObjectName(QStringLiteral("onboardingLeftHost"));
  leftHost_->setGeometry(0, 0, kLeftPaneWidth, kHeight);
  rightHost_ = new QWidget(this);
  rightHost_->setObjectName(QStringLiteral("onboardingRightHost"));
  rightHost_->setGeometry(kLeftPaneWidth, 0, kWidth - kLeftPaneWidth, kHeight);

  close_ = new OnboardingWindowButton(OnboardingWindowButton::Kind::close, this);
  minimise_ = new OnboardingWindowButton(OnboardingWindowButton::Kind::minimise, this);
  zoom_ = new OnboardingWindowButton(OnboardingWindowButton::Kind::zoom, this);
  zoom_->setEnabled(false);  // a fixed-size window has nothing to zoom to
  // The button goes through QWidget::close, so closeEvent emits windowWillClose just as it does
  // for any other close.
  connect(close_, &QAbstractButton::clicked, this, &QWidget::close);
  connect(minimise_, &QAbstractButton::clicked, this, &QWidget::showMinimized);

  titleLabel_ = new QLabel(kTitle, this);
  titleLabel_->setObjectName(QStringLiteral("onboardingTitleLabel"));
  titleLabel_->setFont(SystemFont::ofSize(kTitleFontSize));
  titleLabel_->setAlignment(Qt::AlignCenter);
  titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette secondary = titleLabel_->palette();
  // The secondary colour is resolved against the label's palette once, at construction.
  secondary.setColor(QPalette::WindowText, SystemColors::secondary().resolve(secondary));
  titleLabel_->setPalette(secondary);

  // The overlay covers the whole window and is created after the hosts, so it starts above them.
  border_ = new BorderOverlay(this);
  border_->setGeometry(rect());

  platform::BackgroundDrag::install(*this);
  // Places the chrome at construction; resizes and pane swaps run this again.
  layoutTitleBar();
}

void OnboardingWindow::layoutTitleBar() {
  const QFontMetrics metrics(titleLabel_->font());
  const TitleBarFrames frames = layoutTitleBar(size(), OnboardingWindowButton::kSide, metrics.height());
  close_->setGeometry(frames.close);
  minimise_->setGeometry(frames.minimise);
  zoom_->setGeometry(frames.zoom);
  titleLabel_->setGeometry(frames.label);
  border_->setGeometry(rect());
  // Above the panes, which are rebuilt on every step.
  for (QWidget* widget : {border_, static_cast<QWidget*>(close_), static_cast<QWidget*>(minimise_),
                          static_cast<QWidget*>(zoom_), static_cast<QWidget*>(titleLabel_)}) {
    widget->raise();
  }
}

void OnboardingWindow::centerOnScreen() {
  // A window not yet shown may have no screen, in which case the primary screen is used; with
  // neither, the window stays where it is.
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  setGeometry(centeredFrame(screen->availableGeometry(), size()));
}

void OnboardingWindow::setLeftPane(QWidget* pane) { replacePane(leftPane_, leftHost_, pane); }

void OnboardingWindow::setRightPane(QWidget* pane) { replacePane(rightPane_, rightHost_, pane); }

void OnboardingWindow::replacePane(QPointer<QWidget>& slot, QWidget* host, QWidget* pane) {
  // Setting the same pane again does nothing, so that pane is not hidden or deleted.
  if (slot == pane) return;
  if (QWidget* old = slot.data()) {
    // The click that asked for the new step may still be running inside the old pane.
    old->hide();
    old->deleteLater();
  }
  slot = pane;
  // A null pane only empties the slot and skips the layout pass.
  if (!pane) return;
  pane->setParent(host);
  // The pane is sized to its host's rect so it fills its half; the hosts sit at x 0 and x 300.
  pane->setGeometry(host->rect());
  pane->show();
  // Raises the border, buttons and label again after each swap.
  layoutTitleBar();
}

void OnboardingWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
  // The window colour fills only the rounded outline; outside it, the translucent background stays
  // unpainted.
  painter.fillPath(outline, palette().color(QPalette::Window));
  QPainterPath left;
  left.addRect(QRectF(0, 0, kLeftPaneWidth, kHeight));
  QColor tint = SystemColors::primary().resolve(palette());
  tint.setAlphaF(kSidebarTintOpacity);
  // Intersecting with the outline keeps the tint out of the left pane's rounded corners.
  painter.fillPath(outline.intersected(left), tint);
  painter.setPen(QPen(hairline(palette()), 1));
  // The divider sits at x 299.5 so its 1-pixel pen covers the left pane's last column.
  painter.drawLine(QPointF(kLeftPaneWidth - 0.5, 0), QPointF(kLeftPaneWidth - 0.5, kHeight));
}

void OnboardingWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutTitleBar();
  // When Panels is given, the rounded shape is applied again for the new size.
  if (panels_) panels_->applyRoundedShape(*this, kCornerRadius);
}

void OnboardingWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The rounded shape is applied again each time the window is shown.
  if (panels_) panels_->applyRoundedShape(*this, kCornerRadius);
}

void OnboardingWindow::closeEvent(QCloseEvent* event) {
  // Emitted for each close that reaches closeEvent, before the close is accepted.
  Q_EMIT windowWillClose();
  event->accept();
}

void OnboardingWindow::keyPressEvent(QKeyEvent* event) {
  // Only unmodified Return or Enter count; Shift+Return and other keys pass on to QWidget's
  // handler.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    Q_EMIT defaultActionRequested();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zq
