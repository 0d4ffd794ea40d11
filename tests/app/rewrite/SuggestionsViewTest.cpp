/*
 * Drives SuggestionsView in a shown window. It checks the table layout, the column titles and the
 * cell texts taken from each suggestion's text, rankings and total. It also checks how a pick,
 * whether from code, from a click on any cell or from an Apply button, restyles that row, logs a
 * line and calls the callback. Helpers tell a picked row from a regular one by the font weight and
 * colour of its text cell. Screenshots are written to disk for a person to inspect.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/rewrite/SuggestionsView.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using testsupport::StdoutCapture;

// Writes the widget as a PNG under <build>/screenshots for a person to look at (beside the test
// program when it runs outside CTest).
void saveScreenshot(QWidget& widget, const QString& name) {
  // ZQ_BINARY_DIR is used when it is set; otherwise the folder holding the test program.
  const QString root = qEnvironmentVariable("ZQ_BINARY_DIR", QCoreApplication::applicationDirPath());
  QDir dir(root + QStringLiteral("/screenshots"));
  // mkpath(".") creates the screenshots folder itself when it is missing.
  ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
  ASSERT_TRUE(widget.grab().save(dir.filePath(name + QStringLiteral(".png")))) << name.toStdString();
}

QList<Suggestion> threeSuggestions() {
  return {
      Suggestion::make(QStringLiteral("Thanks for the update. I'll review the draft by Friday."), {92, 88, 75, 81},
                       6557, {QStringLiteral("clear")}),
      Suggestion::make(QStringLiteral("Thanks! I'll look at the draft by Friday \U0001F44D"), {78, 97, 90, 95}, 6451,
                       {QStringLiteral("clear")}),
      Suggestion::make(QStringLiteral("Noted, draft review due Friday."), {0, 0, 0, 0}, 0, {QStringLiteral("clear")}),
  };
}

class SuggestionsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Appends every pick, so the tests can count callbacks, repeats included.
    view = std::make_unique<SuggestionsView>(suggestions, [this](const Suggestion& s) { picked.append(s); });
    view->resize(760, 260);
    view->show();
    // Waits until the window is exposed, so that cell rectangles and clicks are valid.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }

  QTableWidgetItem* cell(int row, int column) const { return view->table()->item(row, column); }
  // Picked means DemiBold in the palette's highlight colour; regular means Normal weight in the
  // text colour. Both read only the suggestion column.
  bool looksPicked(int row) const {
    const QTableWidgetItem* item = cell(row, SuggestionsView::kSuggestionColumn);
    return item->font().weight() == QFont::DemiBold &&
           item->foreground().color() == view->palette().color(QPalette::Highlight);
  }
  bool looksRegular(int row) const {
    const QTableWidgetItem* item = cell(row, SuggestionsView::kSuggestionColumn);
    return item->font().weight() == QFont::Normal &&
           item->foreground().color() == view->palette().color(QPalette::Text);
  }
  void clickCell(int row, int column) {
    QTableWidget* table = view->table();
    // Clicks the centre of the cell on the viewport, as a user would.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(cell(row, column)).center());
  }
  // The expected log line; its count is in characters, not UTF-16 units (see the emoji row).
  static QString rowLine(int index, int characters) {
    return QStringLiteral("[ZQ-Mac] \U0001F5B1\uFE0F Row selected index=%1 text=<%2 chars>").arg(index).arg(characters);
  }

  QList<Suggestion> suggestions = threeSuggestions();
  QList<Suggestion> picked;
  std::unique_ptr<SuggestionsView> view;
};

TEST_F(SuggestionsViewTest, ShowsOneRowPerSuggestionWithoutAPick) {
  QTableWidget* table = view->table();
  ASSERT_EQ(table->rowCount(), 3);
  ASSERT_EQ(table->columnCount(), 7);
  const QStringList titles{"Suggestion", "Clarity", "Naturalness", "Simplicity", "Conciseness", "Total", ""};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(table->horizontalHeaderItem(c)->text(), titles[c]) << c;
  EXPECT_FALSE(table->isSortingEnabled());
  EXPECT_FALSE(table->horizontalHeader()->sectionsClickable());
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_EQ(view->minimumSize(), QSize(600, 240));
  // No suggestion is picked when the view is first shown.
  EXPECT_FALSE(view->selectedSuggestionId());

  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(cell(row, SuggestionsView::kSuggestionColumn)->text(), suggestions[row].text);
    EXPECT_TRUE(looksRegular(row)) << row;
    EXPECT_EQ(view->applyButton(row)->text(), QStringLiteral("Apply"));
  }
  EXPECT_EQ(cell(0, SuggestionsView::kClarityColumn)->text(), QStringLiteral("92"));
  EXPECT_EQ(cell(1, SuggestionsView::kConcisenessColumn)->text(), QStringLiteral("95"));
  EXPECT_EQ(cell(0, SuggestionsView::kTotalColumn)->text(), QStringLiteral("6557"));
  for (int c = SuggestionsView::kClarityColumn; c <= SuggestionsView::kTotalColumn; ++c) {
    EXPECT_EQ(cell(2, c)->text(), QStringLiteral("0")) << c;  // the network provider's zero scores
  }
  saveScreenshot(*view, QStringLiteral("suggestions-view-three-rows-unpicked"));

  StdoutCapture out;
  view->selectSuggestion(suggestions[1]);
  EXPECT_EQ(out.lines(), QStringList{rowLine(1, 42)});  // the emoji counts as one character (43 UTF-16 units)
  EXPECT_EQ(view->selectedSuggestionId(), suggestions[1].id);
  EXPECT_TRUE(looksRegular(0));
  EXPECT_TRUE(looksPicked(1));
  EXPECT_TRUE(looksRegular(2));
  saveScreenshot(*view, QStringLiteral("suggestions-view-three-rows-one-picked"));
}

// Every click calls back, the same row twice included, and the picked styling moves to the clicked
// row.
TEST_F(SuggestionsViewTest, ClicksOnAnyCellOrApplyPickTheirRowEveryTime) {
  StdoutCapture out;
  clickCell(2, SuggestionsView::kNaturalnessColumn);  // a number cell
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked[0], suggestions[2]);
  EXPECT_TRUE(looksPicked(2));

  clickCell(0, SuggestionsView::kSuggestionColumn);  // the text cell
  ASSERT_EQ(picked.size(), 2);
  EXPECT_EQ(picked[1], suggestions[0]);
  EXPECT_TRUE(looksPicked(0));
  EXPECT_TRUE(looksRegular(2));

  QTest::mouseClick(view->applyButton(1), Qt::LeftButton);
  ASSERT_EQ(picked.size(), 3);
  EXPECT_EQ(picked[2], suggestions[1]);
  EXPECT_TRUE(looksPicked(1));

  QTest::mouseClick(view->applyButton(1), Qt::LeftButton);  // the same row again
  ASSERT_EQ(picked.size(), 4);
  EXPECT_EQ(picked[3], suggestions[1]);
  // 31, 55 and 42 are the character counts of the third, first and second suggestion texts.
  EXPECT_EQ(out.lines(), (QStringList{rowLine(2, 31), rowLine(0, 55), rowLine(1, 42), rowLine(1, 42)}));
  // The table keeps no selection of its own, because its selection mode is NoSelection.
  EXPECT_EQ(view->table()->selectedItems().size(), 0);  // no row selection of the table's own
}

// An empty list still shows the header, and a pick made without a callback is handled.
TEST(SuggestionsViewEmptyTest, EmptyListShowsTheHeaderOnly) {
  SuggestionsView view({}, {});
  view.resize(640, 240);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_EQ(view.table()->rowCount(), 0);
  EXPECT_TRUE(view.table()->horizontalHeader()->isVisible());
  saveScreenshot(view, QStringLiteral("suggestions-view-empty"));

  // A pick without a callback, of a suggestion the table does not hold, still logs (index -1).
  StdoutCapture out;
  // A 200-character text, which matches the count in the log line below.
  view.selectSuggestion(Suggestion::make(QString(200, QLatin1Char('a')), {}, 0, {}));
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac] \U0001F5B1\uFE0F Row selected index=-1 text=<200 chars>"});
}

}  // namespace
}  // namespace zq
