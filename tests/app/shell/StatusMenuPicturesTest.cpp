/*
 * Renders the status menu, its submenus, the header row and the offline notice to image files,
 * once with a light and once with a dark palette. Checks stay on geometry: fixed header and notice
 * rectangles, the menu growing when the offline notice appears, and the header icon standing out
 * against the menu background. SetUp swaps the application palette and TearDown puts the saved one
 * back, so each run leaves the palette as it found it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "tests/app/shell/StatusMenuFixture.h"
#include "tests/support/IconContrast.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TestPalettes.h"

namespace zq::statusmenutest {
namespace {

using testsupport::Screenshots;
using testsupport::StdoutCapture;
using testsupport::TestPalettes;

// Pictures of the menu in both looks, for a person to look at; the checks are on sizes only.
class StatusMenuPicturesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    saved_ = QApplication::palette();
    QApplication::setPalette(GetParam() ? TestPalettes::dark() : TestPalettes::light());
  }
  void TearDown() override { QApplication::setPalette(saved_); }

  // For example "status-menu-online-dark" in the dark run.
  QString name(const QString& what) const { return "status-menu-" + what + (GetParam() ? "-dark" : "-light"); }

  // Four traits with two desired and two share destinations, so the trait and share submenus have
  // checked, unchecked and icon rows to show.
  static void fill(StatusMenuFixture& f) {
    f.traits = {{"concise", "Concise"}, {"friendly", "Friendly"}, {"formal", "Formal"}, {"confident", "Confident"}};
    f.desired = {"concise", "confident"};
    MessagingShareService::Destination whatsapp;
    whatsapp.id = "whatsapp";
    whatsapp.displayName = "WhatsApp";
    whatsapp.iconImage = QIcon(":/zenquill/share/whatsapp-icon.svg");
    MessagingShareService::Destination mail;
    mail.id = "gmail";
    mail.displayName = "Gmail";
    mail.iconImage = QIcon(":/zenquill/share/gmail-icon.svg");
    f.destinations = {whatsapp, mail};
  }

  QPalette saved_;
  // Captures stdout for the whole test, keeping the menu's log lines off the console.
  StdoutCapture quiet;
};

TEST_P(StatusMenuPicturesTest, MenuOnlineOfflineAndWithDeveloperTools) {
  StatusMenuFixture f;
  fill(f);
  f.setUp();
  f.controller->performClick();
  EXPECT_FALSE(Screenshots::save(f.menu(), name("online")).isEmpty());
  const int onlineHeight = f.menu().height();
  // Closes the menu, so the next performClick opens it afresh and reads the offline flag again.
  f.controller->cancelMenuTracking();

  f.offline = true;
  f.controller->performClick();
  EXPECT_FALSE(Screenshots::save(f.menu(), name("offline")).isEmpty());
  // The notice must add at least half its minimum height over the online menu's height.
  EXPECT_GT(f.menu().height(), onlineHeight + OfflineErrorMenuItemView::kMinimumHeight / 2);

  // Super (Qt's Meta modifier) plus F11 shows Developer Tools while the menu is open; adjustSize
  // makes the picture include the new row.
  QKeyEvent toggle(QEvent::KeyPress, Qt::Key_F11, Qt::MetaModifier);
  QApplication::sendEvent(&f.menu(), &toggle);
  f.menu().adjustSize();
  EXPECT_FALSE(Screenshots::save(f.menu(), name("developer-tools")).isEmpty());

  // The submenus, each popped up beside the menu.
  QMenu* tools = submenu(f.menu(), "Developer Tools");
  // ASSERT_NE inside a lambda only returns from the lambda, so a missing submenu skips just that
  // picture.
  const auto picture = [&](QMenu* menu, const QString& what) {
    ASSERT_NE(menu, nullptr);
    // Popped up at the main menu's top-right corner, so the two sit side by side.
    menu->popup(f.menu().geometry().topRight());
    EXPECT_FALSE(Screenshots::save(*menu, name(what)).isEmpty());
    menu->close();
  };
  picture(submenu(f.menu(), "More"), "more");
  picture(tools, "developer-tools-submenu");
  picture(submenu(*tools, "Share With Friends"), "share");
  picture(submenu(*tools, "Desired Writing Traits"), "traits");
  f.controller->cancelMenuTracking();
}

TEST_P(StatusMenuPicturesTest, HeaderAndOfflineNoticeAtTheirSizes) {
  MenuHeaderItemView header(StatusMenuBuilder::statusItemIconImage(StatusMenuServices().iconCandidates), "Zenquill",
                            "v1.4.2.57", {});
  EXPECT_EQ(header.size(), QSize(260, 24));
  EXPECT_EQ(header.iconRect(), QRect(15, 4, 16, 16));
  EXPECT_EQ(header.titleRect().left(), 15 + 16 + 6);
  EXPECT_EQ(header.subtitleRect().right() + 1, 260 - 12);
  EXPECT_GE(header.subtitleRect().left(), header.titleRect().right() + 1 + 10);
  EXPECT_FALSE(Screenshots::save(header, name("header")).isEmpty());
  // The icon reads on the menu in both looks, as the tray icon does on its panel.
  QImage row(header.size(), QImage::Format_RGB32);
  row.fill(header.palette().color(QPalette::Window));
  header.render(&row, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  const QColor menuBackground = testsupport::dominantColour(row);
  EXPECT_GE(testsupport::iconContrast(row.copy(header.iconRect()), menuBackground, 0.4).standingOut, 16);

  OfflineErrorMenuItemView notice(StatusMenuBuilder::kOfflineMessage);
  EXPECT_EQ(notice.width(), 205);
  EXPECT_GE(notice.height(), 62);
  // A 5-pixel inset frames the notice. The icon sits at (15,15), and the label runs from 15+16+6 =
  // 37 to 205−15 = 190, keeping a 15-pixel margin.
  EXPECT_EQ(notice.backgroundRect(), notice.rect().adjusted(5, 5, -5, -5));
  EXPECT_EQ(notice.iconRect(), QRect(15, 15, 16, 16));
  EXPECT_EQ(notice.labelRect().left(), 15 + 16 + 6);
  EXPECT_EQ(notice.labelRect().right() + 1, 205 - 15);
  EXPECT_LE(notice.labelRect().bottom() + 1, notice.height() - 15);
  EXPECT_FALSE(Screenshots::save(notice, name("offline-notice")).isEmpty());
}

// The parameter false runs the light palette and true the dark one; the generator names the runs
// Light and Dark.
INSTANTIATE_TEST_SUITE_P(Looks, StatusMenuPicturesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace zq::statusmenutest
