/*
 * Runs QtPasteboard against the application's real clipboard, checking change counting, string
 * reads, and the saving and restoring of whole multi-format contents. QGuiApplication::clipboard
 * is used directly, so these tests need a running QGuiApplication.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/desktop/QtPasteboard.h"
#include "tests/support/TestImages.h"

using zq::platform::Pasteboard;
using zq::platform::QtPasteboard;

namespace {

QByteArray pngBytes() { return zq::testsupport::smallPngBytes(Qt::red); }

TEST(QtPasteboardTest, ChangeCountFollowsEveryChangeIncludingOtherWriters) {
  QtPasteboard pasteboard;
  const int64_t start = pasteboard.changeCount();
  pasteboard.setString(QStringLiteral("one"));
  EXPECT_GT(pasteboard.changeCount(), start);
  EXPECT_EQ(pasteboard.string(), QStringLiteral("one"));

  // A write that does not go through us (another owner) is seen as well.
  const int64_t before = pasteboard.changeCount();
  // This write goes straight through QClipboard and bypasses QtPasteboard, yet the change count
  // must still rise.
  QGuiApplication::clipboard()->setText(QStringLiteral("two"));
  EXPECT_GT(pasteboard.changeCount(), before);
  EXPECT_EQ(pasteboard.string(), QStringLiteral("two"));

  pasteboard.clearContents();
  EXPECT_EQ(pasteboard.string(), std::nullopt);
}

TEST(QtPasteboardTest, SavedContentsKeepEveryFormat) {
  QtPasteboard pasteboard;
  auto* data = new QMimeData();
  data->setData(QStringLiteral("image/png"), pngBytes());
  data->setData(QStringLiteral("text/html"), QByteArrayLiteral("<b>bold</b>"));
  data->setText(QStringLiteral("bold"));
  // setMimeData hands ownership of data to the clipboard, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);

  const Pasteboard::Contents saved = pasteboard.contents();
  // At least the PNG, HTML and plain-text formats are expected.
  ASSERT_GE(saved.formats.size(), 3);

  pasteboard.setString(QStringLiteral("something else"));
  pasteboard.setContents(saved);

  const QMimeData* restored = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->data(QStringLiteral("image/png")), pngBytes());
  EXPECT_EQ(restored->data(QStringLiteral("text/html")), QByteArrayLiteral("<b>bold</b>"));
  EXPECT_EQ(pasteboard.string(), QStringLiteral("bold"));
  // Saving, overwriting and restoring must give back contents equal to those saved.
  EXPECT_EQ(pasteboard.contents(), saved);

  // Restoring empty contents leaves the clipboard empty.
  pasteboard.setContents({});
  EXPECT_TRUE(pasteboard.contents().isEmpty());
}

}  // namespace
