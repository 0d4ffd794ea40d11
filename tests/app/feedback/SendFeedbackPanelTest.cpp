/*
 * Runs SendFeedbackPanel in an offscreen 320 × 240 window through PanelTest, which adds to
 * FeedbackFixture a make() that builds the form from the fixture's services and records its send
 * and close callbacks. The tests choose categories through the real menu and check pixel geometry
 * and anchor registration. They also check that Send logs its event before passing the message on
 * unchanged, and they run the help tour on virtual time. The rest follow focus and palette changes
 * and save screenshots in light and dark. TearDown closes any open category menu and restores the
 * light palette, which several tests change.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include "app/actionmenu/submenus/FeedbackCategoryMenu.h"
#include "app/actionmenu/submenus/MenuRow.h"
#include "app/actionmenu/submenus/SubmenuChrome.h"
#include "app/feedback/SendFeedbackPanel.h"
#include "app/onboarding/OnboardingPracticeTextView.h"
#include "app/tooltips/HoverTooltipBubble.h"
#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/HoverTooltipModifier.h"
#include "app/tooltips/TooltipAnchorModifier.h"
#include "app/tooltips/TooltipButton.h"
#include "app/tooltips/TooltipContainerModifier.h"
#include "app/tooltips/TooltipPopoverView.h"
#include "app/tooltips/TooltipWindow.h"
#include "app/ui/StyledButton.h"
#include "tests/app/feedback/FeedbackFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

using feedbacktest::FeedbackFixture;

// One call of the form's send callback.
struct Sent {
  FeedbackCategory category;
  QString message;
};

// One form in a plain window of the feedback window's size, shown offscreen.
class PanelTest : public ::testing::Test, public FeedbackFixture {
 protected:
  void make(FeedbackCategory category = FeedbackCategory::bug) {
    // Assigning a new window destroys the previous one, and with it the previous panel, which is
    // its child.
    window = std::make_unique<QWidget>();
    window->resize(320, 240);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    const SendFeedbackWindowServices s = services();
    // The services are regrouped as the constructor takes them; the close callback counts closes,
    // and the send callback logs "onSend" after anything the form logged first.
    panel = new SendFeedbackPanel(
        category,
        {{s.scheduler, s.screens, s.panels, s.inputMonitor, s.workspace},
         s.notifications,
         s.events,
         s.tooltipManager,
         s.chainManager},
        [this] { ++closes; },
        [this](FeedbackCategory c, const QString& m) {
          calls << QStringLiteral("onSend");
          sends.push_back({c, m});
        },
        window.get());
    layout->addWidget(panel);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Runs the work the form scheduled while showing, so tests start from its settled state; the
    // focus test relies on this for focus without a click.
    platform.scheduler.runPending();
  }
  void TearDown() override {
    // Closes an open category menu before the panel's window goes away.
    if (panel) panel->controllers().category.dismiss();
    window.reset();
    // The application palette is global, so a dark palette set by one test would otherwise carry
    // into the next.
    QApplication::setPalette(testsupport::TestPalettes::light());
  }
  MenuRow* menuRow(int index) const {
    // The rows come from the menu's content; callers pass int(category), which relies on the rows
    // being in category order.
    auto* chrome = qobject_cast<SubmenuChrome*>(panel->controllers().category.window()->content());
    return qobject_cast<FeedbackCategoryMenu*>(chrome->content())->rows().at(index);
  }

  std::unique_ptr<QWidget> window;
  SendFeedbackPanel* panel = nullptr;
  std::vector<Sent> sends;
  int closes = 0;
};

TEST_F(PanelTest, TipAndButtonLabelFollowTheCategory) {
  const struct {
    FeedbackCategory category;
    const char* label;
    const char* tip;
  } rows[] = {
      {FeedbackCategory::bug, "Bug",
       "Please describe the bug clearly. Tell us what you tried to do, and what went wrong. Thanks"},
      {FeedbackCategory::feature, "Feature",
       "Please describe the ploblem your feature solves, and how it would work. Thanks"},
      {FeedbackCategory::tweak, "Tweak",
       "Please describe your tweak clearly. Tell us what you'd like improved, and how it helps you. Thanks"},
      {FeedbackCategory::support, "Support",
       "Please describe what you need help with. Include your email so we can help you. Thanks"},
  };
  make(FeedbackCategory::bug);
  for (const auto& row : rows) {
    // Chosen through the menu, as a person would.
    panel->pressCategory();
    // Choosing a row closes the menu, so each pass opens it again first.
    ASSERT_TRUE(panel->isCategoryMenuOpen());
    menuRow(int(row.category))->activate();
    EXPECT_FALSE(panel->isCategoryMenuOpen());
    EXPECT_EQ(panel->category(), row.category);
    EXPECT_EQ(panel->tip()->text(), row.tip);
    EXPECT_EQ(panel->categoryButton()->text(), row.label);
  }
  // A form made with a category starts on it.
  for (const auto& row : rows) {
    // make replaces the window and panel, so each pass checks a fresh form.
    make(row.category);
    EXPECT_EQ(panel->tip()->text(), row.tip);
    EXPECT_EQ(panel->categoryButton()->text(), row.label);
  }
}

TEST_F(PanelTest, LayoutInLogicalPixels) {
  make();
  EXPECT_EQ(panel->width(), 320);
  // Tip 10 pixels from the left, the editor and the button row each 10 below the part above, and
  // the buttons 5 apart; tip and editor are 320 − 2 × 10 = 300 wide.
  EXPECT_EQ(panel->tip()->geometry().topLeft(), QPoint(10, 32));
  EXPECT_EQ(panel->tip()->width(), 300);
  EXPECT_EQ(panel->editorField()->geometry(), QRect(10, panel->tip()->geometry().bottom() + 1 + 10, 300, 80));
  const QRect category = panel->categoryButton()->geometry();
  const QRect send = panel->sendButton()->geometry();
  EXPECT_EQ(category.top(), panel->editorField()->geometry().bottom() + 1 + 10);
  EXPECT_EQ(category.left(), 10);
  EXPECT_EQ(send.left(), category.right() + 1 + 5);
  // QRect::right is left + width − 1, so 309 leaves 10 pixels to the 320-pixel edge.
  EXPECT_EQ(send.right(), 309) << "the send button takes the rest of the row";
  EXPECT_EQ(category.center().y(), send.center().y());
  EXPECT_LE(send.bottom(), 240 - 10);
  const QRect help = panel->helpButton()->geometry();
  EXPECT_EQ(help.top(), 7);
  // The help button sits 7 pixels from the top and from the right: 320 − 7 − 1 = 312.
  EXPECT_EQ(help.right(), 320 - 7 - 1);
  EXPECT_TRUE(panel->sendButton()->isEnabled());
  const HoverTooltipModifier* hover = HoverTooltipModifier::of(*panel->helpButton());
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->text(), "Show what each button does");
  EXPECT_EQ(hover->placement(), HoverTooltipPlacement::below);
  // The three anchors, registered with the shared registry once shown.
  const struct {
    QWidget* control;
    TooltipAnchorID id;
  } anchorRows[] = {{panel->sendButton(), TooltipAnchorID::sendFeedbackSendButton},
                    {panel->categoryButton(), TooltipAnchorID::sendFeedbackCategoryButton},
                    {panel->helpButton(), TooltipAnchorID::sendFeedbackHelpButton}};
  for (const auto& row : anchorRows) {
    EXPECT_EQ(TooltipAnchorModifier::anchorOf(*row.control), row.id);
    const std::optional<TooltipAnchorData> entry = anchors.lookup(row.id);
    // The entry must exist and carry a view box whose target lies in the test's window.
    ASSERT_TRUE(entry && entry->viewBox);
    EXPECT_EQ(entry->viewBox->target().window(), window.get());
  }
  EXPECT_TRUE(TooltipContainerModifier::isContainer(*panel));
}

TEST_F(PanelTest, SendPassesTheMessageAsTypedAfterItsEvent) {
  make(FeedbackCategory::tweak);
  putInFront(31, QStringLiteral("org.example.Mail"), QStringLiteral("Mail"));
  // Empty text, white space only, and text with outer spaces, a blank line and an emoji: each must
  // reach onSend exactly as typed, without trimming.
  const QString messages[] = {QString(), QStringLiteral("   \n\t "), QStringLiteral("  Line one\n\nline 🎉 two  ")};
  for (const QString& message : messages) {
    calls.clear();
    sent.clear();
    sends.clear();
    panel->editor()->setPlainText(message);
    QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
    // The usage event is logged before the send callback runs.
    EXPECT_EQ(calls, QStringList({"event send_feedback_window_send_feedback_pressed", "onSend"}));
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].message, message);
    EXPECT_EQ(sends[0].category, FeedbackCategory::tweak);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].properties, (QMap<QString, QString>{{"source", "status_item"},
                                                          {"surface", "action_menu.more"},
                                                          {"control", "send_feedback_submit"},
                                                          {"control_type", "button"},
                                                          {"category", "tweak"}}));
    // The host comes from the application put in front above, through the fixture's lookups.
    EXPECT_EQ(sent[0].hostBundleId, "org.example.Mail");
    EXPECT_EQ(sent[0].hostName, "Mail");
  }
  EXPECT_EQ(closes, 0) << "no control of the form closes the window itself";
}

TEST_F(PanelTest, HelpEndsTheShownTooltipAndTourAndStartsTheFormsTour) {
  make();
  // A running tour and a shown tooltip both exist before Help, so the click must end both.
  startOtherTour();
  ASSERT_TRUE(showTooltip());
  calls.clear();
  QTest::mouseClick(panel->helpButton(), Qt::LeftButton);
  // Help's own event comes first, then the tooltip's dismissal, then the other tour's completion.
  EXPECT_EQ(calls, QStringList({"event send_feedback_window_help_pressed", "tooltip dismissed", "other tour ended"}));
  EXPECT_EQ(sent.back().properties, (QMap<QString, QString>{{"source", "status_item"},
                                                            {"surface", "action_menu.more"},
                                                            {"control", "send_feedback_help"},
                                                            {"control_type", "icon_button"}}));
  EXPECT_EQ(tooltipDismissals, 1);
  ASSERT_TRUE(chains.activeChainID());
  EXPECT_EQ(chains.chainNames().value(*chains.activeChainID()), "Send Feedback Flow");
  // The form's tour registers no completion.
  EXPECT_TRUE(chains.chainCompletions().isEmpty()) << "its end does nothing";

  // The first page at once (no initial delay), at the send button, above the form's window and
  // moving with it; the second after the step delay, at the category button.
  advance(platform::Millis(0));
  // advance(0) is enough for the first page because the tour's initial delay is zero.
  EXPECT_EQ(shownTooltip(), "Send Feedback 1 / 2");
  EXPECT_EQ(tooltips.popoverView()->content().pages.value(0).body,
            "Send your feedback to the founders to help us improve Zenquill.");
  EXPECT_EQ(tooltips.tooltipWindow()->attachedParent(), window.get());
  const QRect send(panel->sendButton()->mapToGlobal(QPoint(0, 0)), panel->sendButton()->size());
  // The tooltip window is widened by one pixel on each side, so a tooltip that only touches the
  // button still intersects it.
  EXPECT_TRUE(tooltips.tooltipWindow()->geometry().adjusted(-1, -1, 1, 1).intersects(send)) << "beside the send button";
  QTest::mouseClick(tooltips.popoverView()->primaryButton(), Qt::LeftButton);
  // The step delay is 50 ms: no page shows 49 ms after the click, and the second page shows at 50.
  advance(platform::Millis(49));
  EXPECT_EQ(shownTooltip(), "");
  advance(platform::Millis(1));
  EXPECT_EQ(shownTooltip(), "Choose a Category 2 / 2");
  EXPECT_EQ(tooltips.popoverView()->content().pages.value(0).body,
            "Choose your feedback type to see relevent tips for writing your message.");
  const QRect category(panel->categoryButton()->mapToGlobal(QPoint(0, 0)), panel->categoryButton()->size());
  EXPECT_TRUE(tooltips.tooltipWindow()->geometry().adjusted(-1, -1, 1, 1).intersects(category));

  // Help during the form's own tour starts it again from its first page; afterwards the tooltip
  // manager still shows a later tooltip.
  panel->pressHelp();
  advance(platform::Millis(0));
  EXPECT_EQ(shownTooltip(), "Send Feedback 1 / 2");
  tooltips.dismiss();
  // Dismissing the tooltip ends the tour, and a new tooltip must still show afterwards.
  EXPECT_FALSE(chains.activeChainID()) << "closing the tooltip ends the tour";
  EXPECT_TRUE(showTooltip());
}

TEST_F(PanelTest, HelpTourPagesAndHowItRuns) {
  const TooltipContent content = SendFeedbackPanel::helpContent();
  ASSERT_EQ(content.pages.size(), 2);
  EXPECT_EQ(content.pages[0].title, "Send Feedback");
  EXPECT_EQ(content.pages[0].anchorID, TooltipAnchorID::sendFeedbackSendButton);
  EXPECT_EQ(content.pages[1].title, "Choose a Category");
  EXPECT_EQ(content.pages[1].anchorID, TooltipAnchorID::sendFeedbackCategoryButton);
  EXPECT_NE(content.pages[0].id, content.pages[1].id);
  // Each call builds pages with new ids, so two tours never share page identities.
  EXPECT_NE(SendFeedbackPanel::helpContent().pages[0].id, content.pages[0].id) << "new identities each time";
  const TooltipChainManager::Options options = SendFeedbackPanel::helpChainOptions();
  EXPECT_EQ(options.name, "Send Feedback Flow");
  EXPECT_TRUE(options.fallbackAnchor.isEmpty());
  EXPECT_EQ(options.fallbackArrowEdge, TooltipArrowEdge::leading);
  EXPECT_EQ(options.initialDelay, platform::Millis(0));
  EXPECT_TRUE(options.attachToParentWindow);
  EXPECT_EQ(options.stepDelay, platform::Millis(50));
  EXPECT_FALSE(options.onFirstTooltipShown);
  EXPECT_FALSE(options.completion);
}

TEST_F(PanelTest, CategoryButtonIsActiveWhileItsMenuIsOpen) {
  make();
  // std::get throws if the button's style is not a SubtleButtonStyle, which fails the test.
  const auto isActive = [this] { return std::get<SubtleButtonStyle>(panel->categoryButton()->buttonStyle()).isActive; };
  EXPECT_FALSE(isActive());
  QTest::mouseClick(panel->categoryButton(), Qt::LeftButton);
  ASSERT_TRUE(panel->isCategoryMenuOpen());
  EXPECT_TRUE(isActive());
  // Closed from elsewhere (a click outside, the window going away): the button follows.
  panel->controllers().category.dismiss();
  // Lets the button hear that the menu closed.
  QCoreApplication::processEvents();
  EXPECT_FALSE(isActive());
  // Choosing the category that is already chosen still reports it and closes the menu.
  panel->pressCategory();
  sent.clear();
  // Row 0 is the bug category that make() already chose; sent was cleared, so only this selection
  // counts.
  menuRow(0)->activate();
  QCoreApplication::processEvents();
  EXPECT_FALSE(isActive());
  EXPECT_EQ(eventNames(), QStringList({"send_feedback_window_category_selected"}));
  EXPECT_EQ(panel->category(), FeedbackCategory::bug);
}

TEST_F(PanelTest, EditorTakesTheFocusWhenShownAndOnClicksOnItsField) {
  make();
  EXPECT_EQ(window->focusWidget(), panel->editor()) << "focused without a click";
  const int shownToken = panel->focusToken();
  // One focus request, made when the form was shown.
  EXPECT_EQ(shownToken, 1);
  auto* other = new QPlainTextEdit(window.get());
  other->show();
  other->setFocus();
  ASSERT_EQ(window->focusWidget(), other);
  // A click on the field's rim, outside the text, gives the focus back on a later turn.
  QTest::mouseClick(panel->editorField(), Qt::LeftButton, {}, QPoint(1, 40));
  // The click raises the token at once, but focus moves only when the scheduler runs.
  EXPECT_EQ(panel->focusToken(), shownToken + 1);
  platform.scheduler.runPending();
  EXPECT_EQ(window->focusWidget(), panel->editor());

  // A click in the text focuses it where the person clicked: the caret stays there.
  panel->editor()->setPlainText(QStringLiteral("first line\nsecond line"));
  other->setFocus();
  // (12, 10) lies in the first line; "first line" has ten characters, and a caret moved to the end
  // would sit at 22.
  QTest::mouseClick(panel->editor()->viewport(), Qt::LeftButton, {}, QPoint(12, 10));
  platform.scheduler.runPending();
  EXPECT_EQ(window->focusWidget(), panel->editor());
  // A click inside the text is handled by the editor itself, so no new focus request is made.
  EXPECT_EQ(panel->focusToken(), shownToken + 1);
  EXPECT_LT(panel->editor()->textCursor().position(), 10) << "not moved to the end";
}

TEST_F(PanelTest, PaletteSwitchRecoloursTheEditorField) {
  QApplication::setPalette(testsupport::TestPalettes::light());
  make();
  // Both colours are resolved against the field's own palette, so they follow it when the
  // application palette changes.
  const auto fill = [this] { return SendFeedbackPanel::editorFill().resolve(panel->editorField()->palette()); };
  const auto border = [this] { return SendFeedbackPanel::editorBorder().resolve(panel->editorField()->palette()); };
  EXPECT_EQ(fill(), DynamicColor::rgb(0, 0, 0, 0.05));
  EXPECT_EQ(border(), DynamicColor::rgb(0, 0, 0, 0.15));
  QApplication::setPalette(testsupport::TestPalettes::dark());
  // Lets the palette change reach the widgets before the colours are read again.
  QCoreApplication::processEvents();
  EXPECT_EQ(fill(), DynamicColor::rgb(255, 255, 255, 0.05));
  EXPECT_EQ(border(), DynamicColor::rgb(255, 255, 255, 0.25));
  EXPECT_EQ(panel->editor()->palette().color(QPalette::Text), testsupport::TestPalettes::dark().color(QPalette::Text))
      << "the message in the label colour of the new look";
}

// The form with a window of its own over it (the category menu, a hover bubble), as one picture.
QImage withPopup(SendFeedbackPanel& panel, QWidget& popup) {
  // A top-level popup's geometry is in screen coordinates; subtracting the panel's screen origin
  // places it in panel coordinates.
  const QPoint popupAt = popup.geometry().topLeft() - panel.mapToGlobal(QPoint(0, 0));
  const QRect bounds = panel.rect().united(QRect(popupAt, popup.size()));
  // Twice the logical size at device pixel ratio 2, so painting uses logical coordinates and the
  // picture keeps full detail.
  QImage image(bounds.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  // A neutral background shows wherever neither grab covers the bounds.
  image.fill(QColor(226, 230, 236));
  QPainter painter(&image);
  // The panel fills its window from (0, 0), because make() sets no margins, so the window grab
  // lines up with the panel rect.
  painter.drawPixmap(0, 0, panel.window()->grab());
  painter.drawPixmap(popupAt, popup.grab());
  return image;
}

// The help button's hover help goes through the shared bubble manager, below the button.
TEST_F(PanelTest, HoveringTheHelpButtonShowsItsBubbleBelowIt) {
  HoverTooltipManager hover{{&platform.scheduler, &platform.notifications, &screens, &panels}};
  // The help button reaches its bubble through the shared manager, so this local one is made
  // shared here and withdrawn at the end before it is destroyed.
  HoverTooltipManager::setShared(&hover);
  for (const bool dark : {false, true}) {
    QApplication::setPalette(dark ? testsupport::TestPalettes::dark() : testsupport::TestPalettes::light());
    make();
    QEvent enter(QEvent::Enter);
    // The Enter event is sent straight to the button, then scheduled work and events run so the
    // bubble can appear.
    QCoreApplication::sendEvent(panel->helpButton(), &enter);
    platform.scheduler.runPending();
    QCoreApplication::processEvents();
    ASSERT_TRUE(hover.bubble() && hover.window());
    EXPECT_EQ(hover.bubble()->text(), "Show what each button does");
    EXPECT_EQ(hover.currentPlacement(), HoverTooltipResolvedPlacement::below);
    const QRect button(panel->helpButton()->mapToGlobal(QPoint(0, 0)), panel->helpButton()->size());
    // The bubble window starts at or below the button's last row.
    EXPECT_GE(hover.window()->geometry().top(), button.bottom());
    // Each look saves a picture; the test expects a non-empty result from the save.
    EXPECT_FALSE(testsupport::Screenshots::save(withPopup(*panel, *hover.window()),
                                                QStringLiteral("feedback-panel-help-hover-") +
                                                    (dark ? QStringLiteral("dark") : QStringLiteral("light")))
                     .isEmpty());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(panel->helpButton(), &leave);
    // Leave removes the bubble window at once, without time passing.
    EXPECT_FALSE(hover.window());
    // The window is dropped and panel cleared before the next look, so TearDown never touches a
    // deleted panel and make starts fresh.
    window.reset();
    panel = nullptr;
  }
  HoverTooltipManager::setShared(nullptr);
}

// The tour's two steps on the form, light and dark.
TEST_F(PanelTest, HelpTourPictures) {
  for (const bool dark : {false, true}) {
    QApplication::setPalette(dark ? testsupport::TestPalettes::dark() : testsupport::TestPalettes::light());
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    make();
    panel->pressHelp();
    advance(platform::Millis(0));
    ASSERT_EQ(shownTooltip(), "Send Feedback 1 / 2");
    EXPECT_FALSE(testsupport::Screenshots::save(withPopup(*panel, *tooltips.tooltipWindow()),
                                                QStringLiteral("feedback-panel-tour-send-") + look)
                     .isEmpty());
    QTest::mouseClick(tooltips.popoverView()->primaryButton(), Qt::LeftButton);
    // Advances by the tour's own step delay rather than a fixed number.
    advance(SendFeedbackPanel::helpChainOptions().stepDelay);
    ASSERT_EQ(shownTooltip(), "Choose a Category 2 / 2");
    EXPECT_FALSE(testsupport::Screenshots::save(withPopup(*panel, *tooltips.tooltipWindow()),
                                                QStringLiteral("feedback-panel-tour-category-") + look)
                     .isEmpty());
    // Dismissed so the next look starts with no tour running.
    tooltips.dismiss();
  }
}

TEST_F(PanelTest, Pictures) {
  for (const bool dark : {false, true}) {
    QApplication::setPalette(dark ? testsupport::TestPalettes::dark() : testsupport::TestPalettes::light());
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (FeedbackCategory category : allFeedbackCategories()) {
      make(category);
      // Only the bug form gets text, with an emoji in it; the other categories show an empty
      // editor.
      panel->editor()->setPlainText(category == FeedbackCategory::bug ? QStringLiteral("The menu closes when I 🎉")
                                                                      : "");
      // Lets the form lay out and repaint before the capture.
      QCoreApplication::processEvents();
      // Each picture is named by the category's telemetry value and the look.
      EXPECT_FALSE(
          testsupport::Screenshots::save(
              *window, QStringLiteral("feedback-panel-%1-%2").arg(feedbackCategoryTelemetryValue(category), look))
              .isEmpty());
    }
    // Then one picture of a feature form with its category menu open over it.
    make(FeedbackCategory::feature);
    panel->pressCategory();
    ASSERT_TRUE(panel->isCategoryMenuOpen());
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::Screenshots::save(withPopup(*panel, *panel->controllers().category.window()),
                                                QStringLiteral("feedback-panel-menu-") + look)
                     .isEmpty());
  }
}

}  // namespace
}  // namespace zq
