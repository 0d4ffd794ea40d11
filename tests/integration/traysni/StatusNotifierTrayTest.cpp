/*
 * Tests the status item against a StatusNotifierWatcher, run as a Python script on the session
 * bus, instead of an XEmbed tray. WatcherFixture starts the script and waits for its "ready" line.
 * It keeps every line of output read so far in output_, so a later wait also finds lines that came
 * before it. The test reads the item's bus name from the "registered" line and sends Activate from
 * a second connection named "host". It checks that the menu opens at the given point. It then
 * fetches the published IconPixmap and checks that the 22-pixel image stands out on both a light
 * and a dark backdrop.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include "platform/desktop/QtStatusItem.h"
#include "tests/app/shell/StatusMenuFixture.h"
#include "tests/support/IconContrast.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/Xdotool.h"

namespace zq::statusmenutest {
namespace {

using testsupport::xdotool;

constexpr int kStartTimeoutMs = 5000;
constexpr int kEventTimeoutMs = 3000;
// The icon size a panel of 24 pixels shows.
constexpr int kPanelIconSize = 22;
constexpr double kReadableContrast = 0.4;

// The images an item publishes as "IconPixmap": (width, height, ARGB32 in network byte order).
std::vector<QImage> publishedPixmaps(QDBusConnection& bus, const QString& sender) {
  QDBusMessage get =
      QDBusMessage::createMethodCall(sender, QStringLiteral("/StatusNotifierItem"),
                                     QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
  // Asynchronous, with our event loop running: the item answers from this very thread.
  const QDBusPendingCall pending = bus.asyncCall(get);
  // A reply that never comes within the timeout yields no images.
  if (!QTest::qWaitFor([&] { return pending.isFinished(); }, kEventTimeoutMs)) return {};
  const QDBusMessage reply = pending.reply();
  std::vector<QImage> images;
  // An error reply or a reply with no arguments also yields an empty list.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return images;
  // The property comes back as a variant wrapping the marshalled array of (width, height, bytes)
  // structures.
  const QDBusArgument array = reply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>();
  array.beginArray();
  while (!array.atEnd()) {
    int width = 0;
    int height = 0;
    QByteArray bytes;
    array.beginStructure();
    array >> width >> height >> bytes;
    array.endStructure();
    // Malformed entries are skipped, not failed: a 22×22 image must carry exactly 1936 bytes.
    if (width <= 0 || height <= 0 || bytes.size() != width * height * 4) continue;
    QImage image(width, height, QImage::Format_ARGB32);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (int i = 0; i < width * height; ++i, data += 4) {
      // Bytes arrive as A, R, G, B, so alpha is data[0]. Pixel i lands at column i % width, row i
      // / width: with width 22, i = 23 is (1, 1).
      image.setPixel(i % width, i / width, qRgba(data[1], data[2], data[3], data[0]));
    }
    images.push_back(image);
  }
  array.endArray();
  return images;
}

// A stand-in StatusNotifierWatcher (with a host) on the session bus, started and stopped by pid.
class WatcherFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs scripts/with-x-session";
    // The script is found under ZQ_SOURCE_DIR, so that variable must point at the source tree.
    const QString script =
        qEnvironmentVariable("ZQ_SOURCE_DIR") + QStringLiteral("/tests/integration/traysni/status_notifier_watcher.py");
    watcher_.start(QStringLiteral("/usr/bin/python3"), {script});
    ASSERT_TRUE(watcher_.waitForStarted());
    ASSERT_TRUE(waitForLine("ready")) << watcher_.readAllStandardError().toStdString();
  }
  void TearDown() override {
    if (watcher_.processId() > 0) {
      ::kill(pid_t(watcher_.processId()), SIGTERM);
      watcher_.waitForFinished(kEventTimeoutMs);
    }
  }

  bool waitForLine(const QString& start) {
    return QTest::qWaitFor(
        [&] {
          // Output accumulates across calls, so contains() searches everything the script has
          // printed since it started.
          output_ += QString::fromUtf8(watcher_.readAllStandardOutput());
          return output_.contains(start);
        },
        kStartTimeoutMs);
  }

  QProcess watcher_;
  QString output_;
};

TEST_F(WatcherFixture, ItemRegistersAndActivatePopsTheMenuAtThePointer) {
  StatusMenuFixture f;
  platform::QtStatusItem item;
  f.services.statusItem = &item;
  {
    testsupport::StdoutCapture quiet;
    f.setUp();
  }

  ASSERT_TRUE(waitForLine("registered "));
  // The text after the first "registered " up to the line's end must hold exactly two words. The
  // first is the bus name that Activate and Get are sent to.
  const QStringList words = output_.section("registered ", 1).section('\n', 0, 0).split(' ');
  ASSERT_EQ(words.size(), 2);
  const QString sender = words[0];
  // The tray draws the icon itself: no rectangle from our side.
  EXPECT_FALSE(item.iconGeometry().has_value());
  EXPECT_TRUE(item.isTrayAvailable());

  xdotool({"mousemove", "300", "400"});
  // The pointer is parked at the same point the Activate call carries.
  ASSERT_TRUE(QTest::qWaitFor([] { return QCursor::pos() == QPoint(300, 400); }, kEventTimeoutMs));

  // The host's activation request, over the bus as a host sends it.
  QDBusConnection host = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
  QDBusMessage activate =
      QDBusMessage::createMethodCall(sender, QStringLiteral("/StatusNotifierItem"),
                                     QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
  activate << 300 << 400;
  // Sent from a separate connection so the call arrives as from another client; the reply is not
  // awaited.
  host.asyncCall(activate);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.menu().isVisible(); }, kEventTimeoutMs));
  // The menu's top-left corner must be exactly the activation point, not a position derived from
  // an icon.
  EXPECT_EQ(f.menu().geometry().topLeft(), QPoint(300, 400));
  EXPECT_TRUE(describe(f.menu()).at(0).startsWith("[header] Zenquill"));
  {
    testsupport::StdoutCapture quiet;
    f.controller->cancelMenuTracking();
  }

  // The host paints a background it does not tell: the icon it gets reads on light and dark.
  EXPECT_TRUE(item.tint().halo.has_value());
  QImage icon;
  for (const QImage& image : publishedPixmaps(host, sender)) {
    // If several 22-pixel images are published, the last one is kept.
    if (image.width() == kPanelIconSize) icon = image;
  }
  ASSERT_FALSE(icon.isNull()) << "no icon of " << kPanelIconSize << " pixels published";
  const QColor light(0xf0, 0xf0, 0xf0);
  const QColor dark(0x20, 0x20, 0x20);
  // Two icons side by side: the light backdrop at x 0, the dark one at x 22.
  QImage picture(kPanelIconSize * 2, kPanelIconSize, QImage::Format_RGB32);
  QPainter painter(&picture);
  for (const QColor& panel : {light, dark}) {
    const QImage shown = testsupport::onBackdrop(icon, panel);
    // A glyph's worth is 22 × 22 / 20, which is 24 pixels in integer division.
    EXPECT_GE(testsupport::iconContrast(shown, panel, kReadableContrast).standingOut,
              kPanelIconSize * kPanelIconSize / 20)
        << panel.name().toStdString();
    painter.drawImage(panel == light ? 0 : kPanelIconSize, 0, shown);
  }
  painter.end();
  EXPECT_FALSE(
      testsupport::Screenshots::save(picture.scaled(picture.size() * 8), "tray-icon-sni-light-and-dark").isEmpty());
  // Drops the named connection so a later test can open one under the same name.
  QDBusConnection::disconnectFromBus(QStringLiteral("host"));
}

}  // namespace
}  // namespace zq::statusmenutest
