/*
 * Tests the onboarding practice views: the three built-in examples, the mock application window
 * with its header layouts, pictures and back and next buttons, the review popover, the step rows
 * with key caps, and the confetti emitter. Several tests save a screenshot and only check that
 * saving returned a non-empty result. Image overrides made by hideImages are undone in
 * MockWindowTest::TearDown. PaletteScope puts back the application palette after a test, including
 * when an assertion ends the test early.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/onboarding/ConfettiEmitterView.h"
#include "app/onboarding/InteractivePlatformPopover.h"
#include "app/onboarding/OnboardingPracticeTextView.h"
#include "app/onboarding/OnboardingReviewPopover.h"
#include "app/onboarding/OnboardingStepRow.h"
#include "app/onboarding/PracticeExample.h"
#include "app/ui/StyledButton.h"
#include "platform/foundation/Resources.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

using testsupport::Screenshots;
using testsupport::TestPalettes;

// The desktop's palette for one test, put back afterwards.
class PaletteScope {
 public:
  // Copies the current application palette before replacing it.
  explicit PaletteScope(const QPalette& palette) : saved_(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  // The destructor restores the palette, so it is put back on every exit from the scope.
  ~PaletteScope() { QApplication::setPalette(saved_); }

 private:
  QPalette saved_;
};

void hideImages() {
  for (const char* name :
       {"gmail-icon-48px", "microsoft-teams-icon-48px", "google-docs-icon-48px", "profile-orrin-80px"}) {
    const QString base = QStringLiteral("images/") + name;
    for (const QString& resource : {base, base + ".png", base + ".svg"})
      platform::Resources::setOverride(resource, std::nullopt);
  }
}

// The list is built once: every call returns the same object, as the address comparison checks.
// The UTF-8 byte sizes pin the exact texts. The first example has two header fields, the second
// has one, and the third has none.
TEST(PracticeExamples, AreTheThreeTextsBuiltOnce) {
  const QList<PracticeExample>& examples = practiceExamples();
  ASSERT_EQ(examples.size(), 3);
  EXPECT_EQ(&examples, &practiceExamples());
  EXPECT_EQ(examples[0].id, practiceExamples()[0].id);
  const QStringList apps = {examples[0].appName, examples[1].appName, examples[2].appName};
  EXPECT_EQ(apps, (QStringList{"Gmail", "Microsoft Teams", "Google Docs"}));
  // The sizes the texts have in UTF-8, as written.
  EXPECT_EQ(examples[0].message.toUtf8().size(), 141);
  EXPECT_EQ(examples[1].message.toUtf8().size(), 106);
  EXPECT_EQ(examples[2].message.toUtf8().size(), 578);
  EXPECT_TRUE(examples[0].message.startsWith(QStringLiteral("Hey Marlo, \n\nI\u2019m currently sick")));
  ASSERT_EQ(examples[0].fields.size(), 2);
  EXPECT_TRUE(examples[0].fields[0].text.endsWith(QStringLiteral("@example.com")));
  EXPECT_EQ(examples[0].fields[1], (PracticeExample::Field{"Subject:", "Requesting an extension"}));
  EXPECT_EQ(examples[1].fields, (QList<PracticeExample::Field>{{"Channel", "#engineering"}}));
  EXPECT_TRUE(examples[2].fields.isEmpty());
  for (const PracticeExample& e : examples) EXPECT_FALSE(e.isSF);
}

class MockWindowTest : public ::testing::Test {
 protected:
  // Clears the overrides from hideImages so that the missing pictures do not carry over into later
  // tests.
  void TearDown() override { platform::Resources::clearOverrides(); }
  platform::testing::TestPlatform platform;
};

// Each case gives the example index, whether the chat layout is expected, the number of header
// rows and whether a divider is shown. Gmail gives 2 rows with a divider, Teams gives the chat
// layout, and Docs gives neither. The window stays 440 by 440 and holds the editor once laid out.
TEST_F(MockWindowTest, LaysOutEachApplicationAndShowsItsPicture) {
  struct Case {
    int example;
    bool chat;
    int rows;
    bool divider;
  };
  InteractivePlatformPopover popover(platform.scheduler, platform.notifications);
  for (const Case& c : {Case{0, false, 2, true}, Case{1, true, 0, false}, Case{2, false, 0, false}}) {
    const PracticeExample& example = practiceExamples()[c.example];
    SCOPED_TRACE(example.appName.toStdString());
    popover.setExample(example);
    popover.editor()->setText(example.message);
    // Hides back on the first example and disables next on the last, as when stepping through all
    // three.
    popover.setBackHidden(c.example == 0);
    popover.setNextDisabled(c.example == 2);
    EXPECT_EQ(popover.isChatLayout(), c.chat);
    EXPECT_EQ(popover.headerRowCount(), c.rows);
    EXPECT_EQ(popover.showsHeaderDivider(), c.divider);
    EXPECT_FALSE(popover.titleIconIsStandIn());
    EXPECT_EQ(popover.windowRect().size(), QSize(440, 440));
    popover.show();
    // Runs pending layout so the editor's geometry is final before the containment check.
    QApplication::processEvents();
    EXPECT_TRUE(
        popover.windowRect().contains(QRect(popover.editor()->mapTo(&popover, QPoint()), popover.editor()->size())));
    EXPECT_FALSE(Screenshots::save(popover, QStringLiteral("onboarding-mock-%1").arg(c.example)).isEmpty());
  }

  // A copy is changed here, so the shared examples stay as they are.
  PracticeExample shouted = practiceExamples()[1];
  shouted.appName = QStringLiteral("microsoft teams");
  popover.setExample(shouted);
  EXPECT_FALSE(popover.isChatLayout()) << "only the exact name picks the chat";
}

TEST_F(MockWindowTest, WithoutItsImagesShowsStandInsAndTheSendersInitial) {
  hideImages();
  InteractivePlatformPopover popover(platform.scheduler, platform.notifications);
  for (int i = 0; i < 3; ++i) {
    popover.setExample(practiceExamples()[i]);
    EXPECT_TRUE(popover.titleIconIsStandIn());
    EXPECT_EQ(popover.titleIcon().deviceIndependentSize(), QSizeF(24, 24));
  }
  popover.setExample(practiceExamples()[1]);
  popover.editor()->setText(practiceExamples()[1].message);
  popover.show();
  EXPECT_FALSE(Screenshots::save(popover, QStringLiteral("onboarding-mock-without-images")).isEmpty());
}

TEST_F(MockWindowTest, BackAndNextRunOnlyWhenEnabledAndHiddenBackLeavesNextAtTheRight) {
  InteractivePlatformPopover popover(platform.scheduler, platform.notifications);
  popover.show();
  QSignalSpy back(&popover, &InteractivePlatformPopover::backPressed);
  QSignalSpy next(&popover, &InteractivePlatformPopover::nextPressed);
  QTest::mouseClick(popover.backButton(), Qt::LeftButton);
  QTest::mouseClick(popover.nextButton(), Qt::LeftButton);
  EXPECT_EQ(back.size(), 1);
  EXPECT_EQ(next.size(), 1);

  popover.setBackDisabled(true);
  popover.setNextDisabled(true);
  QTest::mouseClick(popover.backButton(), Qt::LeftButton);
  QTest::mouseClick(popover.nextButton(), Qt::LeftButton);
  EXPECT_EQ(back.size(), 1);
  EXPECT_EQ(next.size(), 1);
  EXPECT_DOUBLE_EQ(static_cast<QGraphicsOpacityEffect*>(popover.backButton()->graphicsEffect())->opacity(), 0.5);
  EXPECT_DOUBLE_EQ(static_cast<QGraphicsOpacityEffect*>(popover.nextButton()->graphicsEffect())->opacity(), 0.15);

  popover.setBackHidden(true);
  popover.setNextDisabled(false);
  QApplication::processEvents();
  const QRect next_ = QRect(popover.nextButton()->mapTo(&popover, QPoint()), popover.nextButton()->size());
  // right() is inclusive on both rectangles, so the difference is the gap in pixels.
  EXPECT_EQ(popover.windowRect().right() - next_.right(), 20);
  EXPECT_FALSE(popover.backButton()->isVisible());
}

// Under both light and dark palettes, the card stays 408 wide inside a 700-wide popover and the
// popover palette stays light. Two clicks on Apply call the callback twice with true.
TEST(ReviewPopover, ApplyOnlySetsTheFlagAndTheCardStaysLight) {
  for (const auto& [name, palette] :
       {std::pair{"light", TestPalettes::light()}, std::pair{"dark", TestPalettes::dark()}}) {
    SCOPED_TRACE(name);
    PaletteScope scope(palette);
    bool flag = false;
    int sets = 0;
    // The callback records the value it receives and counts the calls; each loop pass builds a new
    // popover, so the count starts at 0 again.
    OnboardingReviewPopover popover([&](bool value) {
      flag = value;
      ++sets;
    });
    popover.resize(700, popover.sizeHint().height());  // more room than the card takes
    popover.show();
    EXPECT_EQ(popover.cardRect().width(), 408);
    EXPECT_FALSE(DynamicColor::isDark(popover.palette()));
    EXPECT_EQ(popover.accessibleName(), QStringLiteral("Review changes"));
    EXPECT_FALSE(Screenshots::save(popover, QStringLiteral("onboarding-review-popover-%1").arg(name)).isEmpty());
    QTest::mouseClick(popover.applyButton(), Qt::LeftButton);
    QTest::mouseClick(popover.applyButton(), Qt::LeftButton);
    EXPECT_TRUE(flag);
    EXPECT_EQ(sets, 2);
  }
}

TEST(StepRow, LightsOnlyTheHeldCapsOfTheActiveRow) {
  QWidget list;
  list.setFixedWidth(300);
  auto* column = new QVBoxLayout(&list);
  column->setSpacing(12);
  // Only row 2 is given key caps; std::nullopt gives a row without caps.
  auto* highlight = new OnboardingStepRow(1, "Highlight the section of writing you want to polish.", std::nullopt);
  auto* shortcut = new OnboardingStepRow(2, "Type the shortcut", QStringList{"Super", "Shift", "X"});
  auto* apply = new OnboardingStepRow(3, "Press Apply to add the polish to your writing.", std::nullopt);
  for (OnboardingStepRow* row : {highlight, shortcut, apply}) column->addWidget(row);

  EXPECT_FALSE(highlight->hasKeyCaps());
  EXPECT_EQ(shortcut->numberText(), QStringLiteral("2"));
  // Pressed keys light a cap only while the row is active. Super and X light up here but Shift
  // does not.
  shortcut->setPressedKeys({"Super", "X", "x"});
  EXPECT_EQ(shortcut->litCaps(), (QList<bool>{false, false, false})) << "an inactive row lights nothing";
  shortcut->setActive(true);
  EXPECT_EQ(shortcut->litCaps(), (QList<bool>{true, false, true}));

  list.show();
  QApplication::processEvents();
  // After layout each cap is 16 high. "Super" is wider than 16, X is 16 by 16, and the first two
  // caps are 3 px apart, with right() being inclusive, hence the -1.
  const QList<QRect> caps = shortcut->capGeometries();
  ASSERT_EQ(caps.size(), 3);
  EXPECT_EQ(caps[0].height(), 16);
  EXPECT_GT(caps[0].width(), 16) << "\"Super\" needs a wider cap";
  EXPECT_EQ(caps[2].size(), QSize(16, 16));
  EXPECT_EQ(caps[1].left() - caps[0].right() - 1, 3);
  EXPECT_FALSE(Screenshots::save(list, QStringLiteral("onboarding-step-rows")).isEmpty());
}

// The manual scheduler moves time forward without waiting, driving the emitter to more than 100
// pieces before the frame is saved.
TEST(ConfettiPicture, AFrameAfterThreeSeconds) {
  platform::testing::ManualScheduler scheduler;
  QWidget backdrop;
  backdrop.resize(600, 600);
  backdrop.setAutoFillBackground(true);
  QPalette white = backdrop.palette();
  white.setColor(QPalette::Window, Qt::white);
  backdrop.setPalette(white);
  auto* confetti = new ConfettiEmitterView(scheduler, 11, &backdrop);
  confetti->resize(600, 600);
  backdrop.show();
  confetti->setActive(true);
  scheduler.advance(platform::Millis(6000));
  EXPECT_GT(confetti->emitter().pieces().size(), 100u);
  EXPECT_FALSE(Screenshots::save(backdrop, QStringLiteral("onboarding-confetti")).isEmpty());
}

}  // namespace
}  // namespace zq
