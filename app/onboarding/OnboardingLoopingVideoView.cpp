/*
 * Plays one bundled video in a loop without sound and paints the frames itself. The player feeds a
 * video sink; takeFrame keeps the latest frame as an image and repaints; paintEvent draws the
 * centred part of that image that covers the view. The video bytes are copied into a temporary
 * file for the player to read. The player exists only when the video was found at construction;
 * otherwise the view stays a placeholder, though it still records the playing flag.
 */
#include "app/onboarding/OnboardingLoopingVideoView.h"

#include <QDir>
#include <QMediaPlayer>
#include <QPainter>
#include <QTemporaryFile>
#include <QVideoFrame>
#include <QVideoSink>

#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "platform/foundation/Resources.h"

namespace zq {

namespace {

constexpr qreal kPlaceholderFillOpacity = 0.1;

}  // namespace

std::optional<QByteArray> OnboardingLoopingVideoView::videoData(const QString& assetName) {
  return platform::Resources::data(QStringLiteral("videos/") + assetName + QStringLiteral(".mp4"));
}

QRectF OnboardingLoopingVideoView::aspectFillSource(const QSizeF& frame, const QSizeF& target) {
  // An empty frame or an empty target draws the whole frame, unscaled.
  if (frame.isEmpty() || target.isEmpty()) return QRectF(QPointF(), frame);
  // The larger factor makes the frame cover both sides. For a 1920×1080 frame in a 400×400 view,
  // scale = max(0.208, 0.370) = 0.370, so the shown part is 1080×1080, starting at x = 420, y = 0.
  const qreal scale = std::max(target.width() / frame.width(), target.height() / frame.height());
  const QSizeF shown(target.width() / scale, target.height() / scale);
  return QRectF(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
}

OnboardingLoopingVideoView::OnboardingLoopingVideoView(const QString& assetName, bool isPlaying, QWidget* parent)
    : QWidget(parent), isPlaying_(isPlaying) {
  setObjectName(QStringLiteral("onboardingVideo"));
  if (!videoData(assetName)) return;  // the placeholder, for good
  player_ = new QMediaPlayer(this);
  sink_ = new QVideoSink(this);
  player_->setVideoSink(sink_);
  // No audio output is attached: the videos are silent, and nothing plays through the speakers.
  player_->setLoops(QMediaPlayer::Infinite);
  // Each new frame reaches takeFrame, which repaints the view.
  connect(sink_, &QVideoSink::videoFrameChanged, this, &OnboardingLoopingVideoView::takeFrame);
  configure(assetName);
}

OnboardingLoopingVideoView::~OnboardingLoopingVideoView() {
  if (player_) player_->stop();
}

bool OnboardingLoopingVideoView::configure(const QString& assetName) {
  const std::optional<QByteArray> data = videoData(assetName);
  if (!data) return false;
  auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("zenquill-video-XXXXXX.mp4")));
  // If opening, writing all the bytes or flushing fails, the player keeps its previous source and
  // the previous file stays alive.
  if (!file->open() || file->write(*data) != data->size() || !file->flush()) return false;
  player_->stop();
  player_->setSource(QUrl::fromLocalFile(file->fileName()));
  // The old file is released only after the player has been pointed at the new one.
  file_ = std::move(file);
  currentAssetName_ = assetName;
  // The play or pause state carries over to the reloaded video.
  applyPlaying();
  return true;
}

void OnboardingLoopingVideoView::setAssetName(const QString& assetName) {
  if (!player_ || assetName == currentAssetName_) return;
  if (!videoData(assetName)) return;
  configure(assetName);
}

void OnboardingLoopingVideoView::setPlaying(bool playing) {
  isPlaying_ = playing;
  applyPlaying();
}

void OnboardingLoopingVideoView::applyPlaying() {
  if (!player_) return;
  if (isPlaying_) {
    player_->play();
  } else {
    player_->pause();
  }
}

void OnboardingLoopingVideoView::takeFrame(const QVideoFrame& frame) {
  // Invalid frames are skipped, so the last good image stays on screen.
  if (!frame.isValid()) return;
  frame_ = frame.toImage();
  update();
  // Emitted once for each frame that was accepted and scheduled for painting.
  Q_EMIT frameShown();
}

void OnboardingLoopingVideoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (isPlaceholder()) {
    QColor fill = SystemColors::primary().resolve(palette());
    fill.setAlphaF(kPlaceholderFillOpacity);
    painter.fillRect(rect(), fill);
    const QPixmap symbol = symbolImage(QStringLiteral("exclamationmark.triangle"), kPlaceholderSymbolSide,
                                       SystemColors::secondary().resolve(palette()), devicePixelRatioF());
    const QRect box(QPoint(), QSize(kPlaceholderSymbolSide, kPlaceholderSymbolSide));
    painter.drawPixmap(box.translated(rect().center() - box.center()), symbol);
    return;
  }
  // Before the first frame arrives, nothing is drawn over the widget's background.
  if (frame_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(rect()), frame_, aspectFillSource(frame_.size(), size()));
}

}  // namespace zq
