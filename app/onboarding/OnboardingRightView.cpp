/*
 * Builds the right pane once, for the step the binding holds at construction: that number, capped
 * at the list's length, picks a content widget from makeContent. The content is centred in the
 * 600-square pane, or in a 240 by 322 frame past the step count. Step five also gets a confetti
 * emitter behind the content, and handleStepChange switches it on in scheduled work that the
 * destructor cancels if still pending. The video and its play and pause control share
 * isVideoPlaying_, flipped by toggleVideo. paintEvent draws the sand gradient aspect-filled under
 * a clip rounded only on the right.
 */
#include "app/onboarding/OnboardingRightView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "app/onboarding/ConfettiEmitterView.h"
#include "app/onboarding/LightAppearance.h"
#include "app/onboarding/OnboardingLoopingVideoView.h"
#include "app/onboarding/OnboardingManager.h"
#include "app/onboarding/OnboardingVideoControls.h"
#include "app/onboarding/OnboardingWindow.h"
#include "app/onboarding/RightStepFivePanel.h"
#include "app/onboarding/RightStepFourPanel.h"
#include "app/onboarding/RightStepThreePanel.h"
#include "platform/foundation/Resources.h"

namespace zq {

const QString OnboardingRightView::kGradientResource = QStringLiteral("images/gradient-sand-background.png");
const QString OnboardingRightView::kVideoNames[2] = {QStringLiteral("onboarding-visual-demo"),
                                                     QStringLiteral("onboarding-visual-access")};

namespace {

constexpr int kCheckStep = 3;
constexpr int kPracticeStep = 4;
constexpr int kTilesStep = 5;
constexpr QSize kStillFrame{240, 322};

}  // namespace

OnboardingRightView::OnboardingRightView(OnboardingManager& manager, QList<OnboardingStep> steps,
                                         OnboardingStepBinding currentStep, QWidget* parent)
    : QWidget(parent), manager_(manager), steps_(std::move(steps)), currentStep_(std::move(currentStep)) {
  setObjectName(QStringLiteral("onboardingRightView"));
  setFixedSize(kSide, kSide);
  setFocusPolicy(Qt::StrongFocus);
  // A missing or undecodable resource leaves gradient_ null; paintEvent then draws no background
  // and hasGradient reports false.
  if (const std::optional<QByteArray> bytes = platform::Resources::data(kGradientResource)) {
    gradient_ = QImage::fromData(*bytes);
  }
  // Example: a binding of 7 with five steps gives 5, the tiles step.
  const int step = displayedStep();
  if (step == kTilesStep) {
    // Covers the whole pane and is lowered below the content once that is added.
    confetti_ = new ConfettiEmitterView(*manager_.services().scheduler, this);
    confetti_->setGeometry(rect());
  }
  content_ = makeContent(step);
  content_->setParent(this);
  // Translating by the centre difference centres the frame: for the 240-wide still, (600 - 240) /
  // 2 puts it at x 180.
  const QRect frame = step <= OnboardingStep::kCount ? rect() : QRect(QPoint(), kStillFrame);
  content_->setGeometry(frame.translated(rect().center() - frame.center()));
  if (confetti_) confetti_->lower();
  // Zero or a negative step is raised to 1 here; handleStepChange acts only on 5.
  handleStepChange(std::max(step, 1));
}

OnboardingRightView::~OnboardingRightView() {
  // Cancels a confetti start still pending so it does not run after the pane is gone.
  if (confettiWorkItem_) confettiWorkItem_->cancel();
}

// Caps the bound value at the number of steps with no lower bound, so 0 or less reaches
// makeContent, which shows the first video for it.
int OnboardingRightView::displayedStep() const { return std::min<int>(steps_.size(), currentStep_.get()); }

bool OnboardingRightView::isConfettiActive() const { return confetti_ && confetti_->isActive(); }

QWidget* OnboardingRightView::makeContent(int step) {
  // Steps one and two, and anything below, stack the video and its control in one grid cell so the
  // control sits over the video.
  if (step <= 2) {
    auto* holder = new QWidget;
    auto* layers = new QGridLayout(holder);
    layers->setContentsMargins(0, 0, 0, 0);
    // Step 1 or less plays the demo video, step 2 the access one; both start in the current
    // playing state.
    video_ = new OnboardingLoopingVideoView(kVideoNames[step <= 1 ? 0 : 1], isVideoPlaying_);
    // The control only calls back into toggleVideo, which keeps the video and the control in step.
    controls_ = new OnboardingVideoControls([this] { toggleVideo(); });
    controls_->setPlaying(isVideoPlaying_);
    layers->addWidget(video_, 0, 0);
    layers->addWidget(controls_, 0, 0);
    return holder;
  }
  if (step == kCheckStep) return new RightStepThreePanel(manager_);
  if (step == kPracticeStep) {
    auto* panel = new RightStepFourPanel(manager_);
    // Step four's panel is made light whatever the desktop's theme.
    LightAppearance::apply(*panel);
    return panel;
  }
  if (step == kTilesStep) return new RightStepFivePanel(manager_);
  // No step of the list gets here; a longer list would show its step's still.
  auto* still = new QLabel;
  // Clamped so the index stays within the list: step 7 with five steps would show the fifth still.
  const OnboardingStep& shown = steps_.at(std::clamp(step, 1, int(steps_.size())) - 1);
  // The media URL's path is loaded as a Qt resource by prefixing a colon.
  still->setPixmap(QPixmap(QStringLiteral(":") + shown.mediaURL.path()));
  still->setScaledContents(true);
  return still;
}

void OnboardingRightView::handleStepChange(int step) {
  // Cancels any earlier start and switches the emitter off first, so each call leaves at most one
  // start pending.
  if (confettiWorkItem_) confettiWorkItem_->cancel();
  if (confetti_) confetti_->setActive(false);
  if (step != kTilesStep || !confetti_) return;
  // On a later turn, so the burst starts after the step has been drawn with the confetti off.
  confettiWorkItem_ = manager_.services().scheduler->after(platform::Millis(0), [view = QPointer(this)] {
    if (view && view->confetti_) view->confetti_->setActive(true);
  });
}

void OnboardingRightView::toggleVideo() {
  isVideoPlaying_ = !isVideoPlaying_;
  // Either widget is null when the pane shows a step without video.
  if (video_) video_->setPlaying(isVideoPlaying_);
  if (controls_) controls_->setPlaying(isVideoPlaying_);
}

void OnboardingRightView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Rounded where the window's right corners are.
  QPainterPath clip;
  // A rounded rectangle plus a plain strip as wide as the radius along the left edge: with winding
  // fill their union squares off the left corners and keeps the right ones rounded.
  clip.setFillRule(Qt::WindingFill);
  clip.addRoundedRect(QRectF(rect()), OnboardingWindow::kCornerRadius, OnboardingWindow::kCornerRadius);
  clip.addRect(QRectF(0, 0, OnboardingWindow::kCornerRadius, height()));
  painter.setClipPath(clip.simplified());
  // The clip is already set; with no gradient the pane paints nothing of its own.
  if (gradient_.isNull()) return;
  // Draws the part of the image that aspectFillSource picks into the whole pane, so it fills
  // without distortion.
  painter.drawImage(QRectF(rect()), gradient_, OnboardingLoopingVideoView::aspectFillSource(gradient_.size(), size()));
}

}  // namespace zq
