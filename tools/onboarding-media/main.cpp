// Draws the onboarding's pictures (the sand gradient, the mock desktop's wallpaper, a still per
// step) and the frames of its two step videos: a sentence being polished, and the accessibility
// switch being turned on. Everything is drawn here with Qt; nothing is taken from elsewhere.
//
//   zq-onboarding-media <images folder> <frames folder>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

// Both videos are square. At kFramesPerSecond, the 4 s demo is 80 frames and the 3 s access video
// is 60.
constexpr int kVideoSide = 600;
constexpr int kFramesPerSecond = 20;
const QColor kInk(30, 30, 30);
const QColor kAccent(64, 110, 230);

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal) {
  // A fixed family and a pixel size make text the same size in every run, whatever the screen's
  // DPI.
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(pixelSize);
  f.setWeight(weight);
  return f;
}

// 0 → 1 with a gentle start and end.
qreal ease(qreal t) {
  t = std::clamp(t, 0.0, 1.0);
  // This is a smoothstep curve: t = 0.25 gives 0.15625, t = 0.5 gives 0.5, and both ends have zero
  // slope.
  return t * t * (3 - 2 * t);
}

// Where `t` lies between `from` and `to`, as 0 → 1.
qreal phase(qreal t, qreal from, qreal to) { return ease((t - from) / (to - from)); }

void paintSand(QPainter& painter, const QRectF& area) {
  QLinearGradient base(area.topLeft(), area.bottomRight());
  base.setColorAt(0, QColor(248, 236, 219));
  base.setColorAt(0.55, QColor(240, 218, 188));
  base.setColorAt(1, QColor(229, 194, 158));
  painter.fillRect(area, base);
  // A soft highlight is laid over the diagonal base. On a 600 × 600 area it is centred at (180,
  // 150) with radius 360, fading to transparent at its edge.
  QRadialGradient glow(area.left() + area.width() * 0.3, area.top() + area.height() * 0.25, area.width() * 0.6);
  glow.setColorAt(0, QColor(255, 250, 240, 150));
  glow.setColorAt(1, QColor(255, 250, 240, 0));
  painter.fillRect(area, glow);
}

bool save(const QImage& image, const QString& path) {
  if (image.save(path)) return true;
  // The failure is reported here, and false makes main stop writing and exit with 1.
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

QImage gradient() {
  // Drawn small: a smooth gradient scales up without showing it, and the file stays small.
  QImage image(300, 300, QImage::Format_RGB32);
  QPainter painter(&image);
  paintSand(painter, image.rect());
  return image;
}

QImage wallpaper() {
  QImage image(800, 316, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, image.height());
  sky.setColorAt(0, QColor(196, 220, 245));
  sky.setColorAt(1, QColor(247, 232, 214));
  painter.fillRect(image.rect(), sky);
  const QColor hills[] = {QColor(214, 186, 150), QColor(190, 160, 124)};
  for (int layer = 0; layer < 2; ++layer) {
    QPainterPath path;
    // The ridge bases sit at 62 % and 76 % of the height: about 196 and 240 px on 316. The second,
    // darker layer is painted over the first.
    const qreal base = image.height() * (0.62 + 0.14 * layer);
    path.moveTo(0, image.height());
    for (int x = 0; x <= image.width(); x += 8) {
      // Two sines with periods of roughly 817 and 295 px, sampled every 8 px, make an irregular
      // ridge. The per-layer phase shift keeps the two ridges from lining up.
      path.lineTo(x, base - 28 * std::sin(x / 130.0 + layer * 1.7) - 14 * std::sin(x / 47.0 + layer));
    }
    path.lineTo(image.width(), image.height());
    painter.fillPath(path, hills[layer]);
  }
  return image;
}

QImage stepStill(int step) {
  // Shown at most 240 × 322: drawn at that size, the still stays a few kilobytes.
  QImage image(240, 322, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawing is laid out in a 480 × 644 space and halved onto the 240 × 322 image, so the 160 px
  // digit comes out 80 px high.
  painter.scale(0.5, 0.5);
  paintSand(painter, QRect(0, 0, 480, 644));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 200));
  // The card spans x 60 to 420, centred in the 480-wide space; the digit is centred inside it.
  painter.drawRoundedRect(QRectF(60, 120, 360, 404), 36, 36);
  painter.setPen(kInk);
  painter.setFont(font(160, QFont::Bold));
  painter.drawText(QRectF(60, 120, 360, 404), Qt::AlignCenter, QString::number(step));
  return image;
}

// A card with a line of text in it, as a writing application shows it.
void paintDocument(QPainter& painter, const QRectF& card) {
  painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(card, 18, 18);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 14));
  // This is the title bar: a rounded 44 px strip. The plain rectangle from 26 to 44 squares off
  // its lower corners, so only the top ones look round.
  painter.drawRoundedRect(QRectF(card.left(), card.top(), card.width(), 44), 18, 18);
  painter.drawRect(QRectF(card.left(), card.top() + 26, card.width(), 18));
  for (int dot = 0; dot < 3; ++dot) {
    painter.setBrush(QColor(0, 0, 0, 40));
    // Three window dots sit at x offsets 22, 40 and 58, on the bar's centre line y + 22.
    painter.drawEllipse(QPointF(card.left() + 22 + dot * 18, card.top() + 22), 5, 5);
  }
}

// Step one: a sentence with mistakes is highlighted, the shortcut is pressed, the polished
// sentence takes its place. Four seconds, then it starts over.
QImage demoFrame(qreal t) {
  QImage image(kVideoSide, kVideoSide, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paintSand(painter, image.rect());
  const QRectF card(70, 150, 460, 260);
  paintDocument(painter, card);
  const QRectF textBox = card.adjusted(30, 74, -30, -30);
  const QString rough = QStringLiteral("their going to send the report tomorow, and it have all the numbers.");
  const QString polished = QStringLiteral("They're sending the report tomorrow, and it has all the numbers.");
  // Across the 4 s loop, several steps follow in turn. The highlight sweeps from t = 0.15 to 0.35,
  // and the keys are lit from 0.42 to 0.6. The text is swapped after 0.62 and fades in until 0.72.
  // The check fades in from 0.65 to 0.75.
  const qreal highlight = phase(t, 0.15, 0.35);
  const bool replaced = t > 0.62;
  painter.setFont(font(22));
  const QFontMetricsF metrics(painter.font());
  // The bounds of the wrapped text give the highlight's extent. At highlight 0.5, the tint covers
  // the left half of the text block's width.
  const QRectF bounds = metrics.boundingRect(textBox, Qt::TextWordWrap, replaced ? polished : rough).translated(0, 0);
  if (!replaced && highlight > 0) {
    QColor tint = kAccent;
    tint.setAlpha(60);
    painter.fillRect(QRectF(bounds.left(), bounds.top(), bounds.width() * highlight, bounds.height()), tint);
  }
  QColor ink = kInk;
  // Just after the swap, phase is near 0, so the polished text starts transparent and reaches full
  // ink at t = 0.72.
  if (replaced) ink.setAlphaF(phase(t, 0.62, 0.72));
  painter.setPen(ink);
  painter.drawText(textBox, Qt::TextWordWrap, replaced ? polished : rough);
  // The key caps of the shortcut, lit while it is held.
  const QStringList keys = {QStringLiteral("Super"), QStringLiteral("Shift"), QStringLiteral("X")};
  const bool held = t > 0.42 && t < 0.6;
  qreal x = 170;
  painter.setFont(font(18, QFont::DemiBold));
  for (const QString& key : keys) {
    // Each cap is the label's advance plus 36 px of padding, with 12 px between caps, starting at
    // x = 170.
    const qreal width = QFontMetricsF(painter.font()).horizontalAdvance(key) + 36;
    const QRectF cap(x, 450, width, 48);
    painter.setPen(QPen(held ? kAccent : QColor(0, 0, 0, 40), 1));
    painter.setBrush(held ? kAccent : QColor(255, 255, 255, 200));
    painter.drawRoundedRect(cap, 10, 10);
    painter.setPen(held ? Qt::white : kInk);
    painter.drawText(cap, Qt::AlignCenter, key);
    x += width + 12;
  }
  if (replaced) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(52, 168, 83, int(255 * phase(t, 0.65, 0.75))));
    // The check sits in the title bar's right end, at the same height as the window dots.
    painter.drawEllipse(QPointF(card.right() - 34, card.top() + 22), 12, 12);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c(card.right() - 34, card.top() + 22);
    painter.drawPolyline(QPolygonF({c + QPointF(-6, 0), c + QPointF(-2, 4), c + QPointF(6, -5)}));
  }
  return image;
}

// Step two: a settings list where the pointer turns on the switch beside "Zenquill". Three
// seconds, then it starts over.
QImage accessFrame(qreal t) {
  QImage image(kVideoSide, kVideoSide, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paintSand(painter, image.rect());
  const QRectF card(90, 130, 420, 340);
  paintDocument(painter, card);
  painter.setPen(kInk);
  painter.setFont(font(20, QFont::DemiBold));
  painter.drawText(QRectF(card.left() + 30, card.top() + 60, 360, 30), QStringLiteral("Accessibility"));
  const QStringList rows = {QStringLiteral("Screen reader"), QStringLiteral("Zenquill"),
                            QStringLiteral("On-screen keyboard")};
  // Over the 3 s loop the switch flips between t = 0.45 and 0.55, about 1.35 to 1.65 s. This is
  // after the pointer has arrived at 0.42.
  const qreal on = phase(t, 0.45, 0.55);
  for (int row = 0; row < rows.size(); ++row) {
    const QRectF line(card.left() + 30, card.top() + 110 + row * 64, 360, 52);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, row == 1 ? 16 : 8));
    painter.drawRoundedRect(line, 12, 12);
    painter.setPen(kInk);
    painter.setFont(font(18, row == 1 ? QFont::DemiBold : QFont::Normal));
    painter.drawText(line.adjusted(18, 0, 0, 0), Qt::AlignVCenter, rows[row]);
    // Only the "Zenquill" row animates; the other switches stay off.
    const qreal state = row == 1 ? on : 0;
    const QRectF track(line.right() - 72, line.center().y() - 14, 52, 28);
    QColor trackColour = QColor(0, 0, 0, 40);
    // Each channel goes linearly from grey 0.25 toward kAccent as state runs from 0 to 1. Alpha
    // rises from 0.16 to fully opaque.
    if (state > 0)
      trackColour = QColor::fromRgbF(0.25 + (kAccent.redF() - 0.25) * state, 0.25 + (kAccent.greenF() - 0.25) * state,
                                     0.25 + (kAccent.blueF() - 0.25) * state, 0.16 + 0.84 * state);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, 14, 14);
    painter.setBrush(Qt::white);
    // The knob slides 24 px: from 14 px past the track's left edge to 38, within the 52 px track.
    painter.drawEllipse(QPointF(track.left() + 14 + 24 * state, track.center().y()), 11, 11);
  }
  // The pointer glides to the switch, clicks, and rests.
  const QPointF start(200, 520);
  // The target is (434, 330): the vertical centre of the "Zenquill" row, inside its switch track,
  // which spans x 408 to 460.
  const QPointF target(card.left() + 30 + 360 - 46, card.top() + 110 + 64 + 26);
  const QPointF tip = start + (target - start) * phase(t, 0.1, 0.42);
  QPainterPath arrow;
  // The arrow outline is drawn relative to the tip, so moving the tip moves the whole pointer.
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(0, 26));
  arrow.lineTo(tip + QPointF(7, 20));
  arrow.lineTo(tip + QPointF(13, 31));
  arrow.lineTo(tip + QPointF(18, 28));
  arrow.lineTo(tip + QPointF(12, 18));
  arrow.lineTo(tip + QPointF(20, 17));
  arrow.closeSubpath();
  painter.setPen(QPen(Qt::white, 2));
  painter.setBrush(kInk);
  painter.drawPath(arrow);
  return image;
}

bool writeFrames(const QString& folder, int frames, QImage (*draw)(qreal)) {
  if (!QDir().mkpath(folder)) return false;
  for (int frame = 0; frame < frames; ++frame) {
    // t = frame / frames never reaches 1. For 80 frames it runs 0, 0.0125 … 0.9875, so the last
    // frame does not repeat the first when the loop restarts. Names are zero-padded to three
    // digits: frame-000 … frame-079.
    if (!save(draw(qreal(frame) / frames),
              QStringLiteral("%1/frame-%2.png").arg(folder).arg(frame, 3, 10, QChar('0')))) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The application object is made before any drawing, since fonts and text rendering in Qt need a
  // QGuiApplication.
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <images folder> <frames folder>\n", argv[0]);
    return 2;
  }
  const QString images = QString::fromLocal8Bit(argv[1]);
  const QString frames = QString::fromLocal8Bit(argv[2]);
  // Only the images folder is made here; each frames subfolder is made by writeFrames.
  if (!QDir().mkpath(images)) return 1;
  bool ok =
      save(gradient(), images + "/gradient-sand-background.png") && save(wallpaper(), images + "/desktop-visual.png");
  // Once ok is false, the && chain skips every later save and frame set, and the exit code is 1.
  for (int step = 1; ok && step <= 5; ++step)
    ok = save(stepStill(step), images + QStringLiteral("/onboarding-step-%1.png").arg(step));
  ok = ok && writeFrames(frames + "/onboarding-visual-demo", 4 * kFramesPerSecond, demoFrame) &&
       writeFrames(frames + "/onboarding-visual-access", 3 * kFramesPerSecond, accessFrame);
  return ok ? 0 : 1;
}
