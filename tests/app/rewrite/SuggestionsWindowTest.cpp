/*
 * Checks the window that SuggestionsWindowController::make builds. It starts hidden and titled,
 * stays on top with only a close button, gets a panel style and is placed on every virtual
 * desktop, both with and without suggestions. It holds one SuggestionsView and a full-size border
 * overlay that passes clicks through. Apply reaches the callback and leaves the window open, and
 * light and dark screenshots are saved.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/rewrite/SuggestionsView.h"
#include "app/rewrite/SuggestionsWindowController.h"
#include "platform/desktop/Panels.h"
#include "platform/testing/FakeVirtualDesktops.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

QList<Suggestion> three() {
  return {
      Suggestion::make(QStringLiteral("Thanks for the update. I'll review the draft by Friday."), {92, 88, 75, 81},
                       6557, {QStringLiteral("clear")}),
      Suggestion::make(QStringLiteral("Thanks! I'll look at the draft by Friday \U0001F44D"), {78, 97, 90, 95}, 6451,
                       {QStringLiteral("friendly")}),
      Suggestion::make(QStringLiteral("Noted, draft review due Friday."), {70, 72, 94, 99}, 6120,
                       {QStringLiteral("concise")}),
  };
}

TEST(SuggestionsWindow, BuiltHiddenAboveOthersOnEveryDesktopWithAndWithoutSuggestions) {
  // Runs the whole check for three suggestions and for an empty list, each time with fresh fake
  // desktops.
  for (const QList<Suggestion>& suggestions : {three(), QList<Suggestion>()}) {
    platform::testing::FakeVirtualDesktops desktops;
    QPointer<QWidget> window = SuggestionsWindowController::make(suggestions, {}, &desktops);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible()) << "the caller shows it";
    EXPECT_EQ(window->windowTitle(), "Zenquill Suggestions");
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    const platform::PanelStyle style = platform::Panels::styleOf(*window);
    EXPECT_EQ(style.level, 25);
    EXPECT_EQ(style.collectionBehavior, 257u);
    EXPECT_TRUE(desktops.isOnAllDesktops(window));
    auto* view = window->findChild<SuggestionsView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->suggestions().size(), suggestions.size());
    // The border sits over the content and lets every click through.
    auto* border = window->findChild<QWidget*>(QStringLiteral("suggestionsBorder"));
    ASSERT_TRUE(border);
    window->resize(700, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(border->geometry(), window->rect());
    EXPECT_TRUE(border->testAttribute(Qt::WA_TransparentForMouseEvents));
    window->close();  // deletes itself
    // Runs the pending deferred delete now, so that the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
  }
}

TEST(SuggestionsWindow, AChoiceReachesTheCallback) {
  QList<Suggestion> picked;
  // Built without a desktops argument.
  QWidget* window = SuggestionsWindowController::make(three(), [&](const Suggestion& s) { picked << s; });
  window->resize(760, 260);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* view = window->findChild<SuggestionsView*>();
  QTest::mouseClick(view->applyButton(1), Qt::LeftButton);
  ASSERT_EQ(picked.size(), 1);
  // Compares id as well as text, so that the callback gets that very suggestion.
  EXPECT_EQ(picked[0].id, view->suggestions()[1].id);
  EXPECT_EQ(picked[0].text, view->suggestions()[1].text);
  EXPECT_TRUE(window->isVisible()) << "stays open for another pick";
  // The window was not closed, so it is deleted here.
  delete window;
}

TEST(SuggestionsWindow, Pictures) {
  for (const bool dark : {false, true}) {
    QApplication::setPalette(dark ? testsupport::TestPalettes::dark() : testsupport::TestPalettes::light());
    QWidget* window = SuggestionsWindowController::make(three(), {});
    window->resize(760, 260);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_FALSE(testsupport::Screenshots::save(*window, dark ? QStringLiteral("suggestions-window-dark")
                                                              : QStringLiteral("suggestions-window-light"))
                     .isEmpty());
    delete window;
  }
  // Restores the light palette, so later tests in the same process start from it.
  QApplication::setPalette(testsupport::TestPalettes::light());
}

}  // namespace
}  // namespace zq
