#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

class QMediaPlayer;
class QTemporaryFile;
class QVideoFrame;
class QVideoSink;

namespace zq {

// A muted step video that repeats forever, painted from the player's frames so that it fills the
// view and keeps its aspect (cropping the overflow). Videos ship in our resources as
// "videos/<name>.mp4"; a missing one gives the placeholder (a faint area with a warning symbol),
// for the life of the view. Main thread only.
class OnboardingLoopingVideoView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPlaceholderSymbolSide = 24;

  // The bytes of the video named `assetName`, or nothing.
  static std::optional<QByteArray> videoData(const QString& assetName);

  OnboardingLoopingVideoView(const QString& assetName, bool isPlaying, QWidget* parent = nullptr);
  ~OnboardingLoopingVideoView() override;

  bool isPlaceholder() const { return player_ == nullptr; }
  QString currentAssetName() const { return currentAssetName_; }
  bool isPlaying() const { return isPlaying_; }
  // Another video reloads the same player; the same name changes nothing. A name without a video
  // leaves the current one as it is.
  void setAssetName(const QString& assetName);
  void setPlaying(bool playing);
  QMediaPlayer* player() const { return player_; }
  const QImage& currentFrame() const { return frame_; }
  // The part of the frame shown: the frame scaled to cover `target`, centred.
  static QRectF aspectFillSource(const QSizeF& frame, const QSizeF& target);

 Q_SIGNALS:
  void frameShown();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool configure(const QString& assetName);
  void applyPlaying();
  void takeFrame(const QVideoFrame& frame);

  QMediaPlayer* player_ = nullptr;
  QVideoSink* sink_ = nullptr;
  // The player reads the video from a private file of ours; it lives as long as the player uses it.
  std::unique_ptr<QTemporaryFile> file_;
  QString currentAssetName_;
  bool isPlaying_ = true;
  QImage frame_;
};

}  // namespace zq
