#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>

#include "app/diff/DiffEngine.h"
#include "app/review/DiffLinesView.h"
#include "app/review/DiffOverlayView.h"
#include "app/review/DiffSegmentView.h"
#include "tests/app/review/x11/ReviewOnDisplay.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestSession.h"

// A long paragraph in the review window, over our Qt editor on a real X server: every piece of
// the diff is laid out inside the scrolling list, none on top of another, all of the text drawn,
// and rows broken between words.
namespace zq {
namespace {

using testsupport::HostProcess;
using testsupport::waitUntil;
using testsupport::xdotoolOutput;

const bool kUseDisplay = testsupport::useSessionDisplay();
constexpr std::chrono::milliseconds kShowTimeout{5000};
// Long enough for the window to take its final height after the content has been measured.
constexpr std::chrono::milliseconds kLayoutSettle{600};

// A paragraph of `words` words. The original misspells every seventh word and drops a comma now
// and then; the rewrite mends them, so changes are spread through the whole paragraph, with runs
// of 50 unchanged words between them (pieces wider than a row).
QString paragraph(int words, bool rewritten) {
  static const QStringList vocabulary = {
      "the",   "writer",  "sent",    "a",         "careful",  "letter",     "about", "tomorrow's", "meeting",   "and",
      "asked", "whether", "every",   "colleague", "could",    "bring",      "their", "notes",      "from",      "last",
      "week",  "because", "several", "questions", "remained", "unanswered", "after", "long",       "discussion"};
  QStringList out;
  for (int k = 0; k < words; ++k) {
    QString word = vocabulary[k % vocabulary.size()];
    const bool unchangedRun = (k / 50) % 3 == 1;
    if (unchangedRun) {
      out << word;
      continue;
    }
    if (k % 7 == 3 && !rewritten) word = word.left(word.size() - 1);
    if (k % 23 == 11 && rewritten) word += ',';
    out << word;
  }
  return out.join(' ') + '.';
}

// A token with no break inside, wider than any row: the only thing that may be cut anywhere.
const QString kUnbreakable = QStringLiteral("https://example.org/") + QString(140, 'x');

struct Case {
  QString name;
  int words;
  bool withUnbreakable;
};

class ReviewLongParagraphX11 : public ::testing::TestWithParam<Case>, public testsupport::ReviewOnDisplay {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kUseDisplay) << "needs scripts/with-x-session";
    startEngine();
  }
  void TearDown() override { stopEngine(); }

  void startEditor(const QString& text) {
    ASSERT_TRUE(host.start(HostProcess::Toolkit::Qt,
                           {QString(), text, HostProcess::Field::Multi, ax::Range{0, static_cast<int>(text.size())}}))
        << host.errorOutput().toStdString();
    xdotoolOutput({"windowactivate", "--sync", testsupport::windowOfProcess(host.pid())});
  }

  // The loading phase first, then the rewrite, as a request shows them.
  void showReview(const QString& original, const QString& rewritten) {
    OverlayEngine::DiffOverlayUpdate u;
    u.original = original;
    u.rewritten = original;
    u.title = QStringLiteral("Polish");
    u.requestId = 1;
    u.sequence = 1;
    u.phase = QStringLiteral("loading");
    u.isContentLoading = true;
    engine->showDiffOverlay(u);
    ASSERT_TRUE(waitUntil([this] { return engine->diffWindow() && engine->diffWindow()->isVisible(); }, kShowTimeout));
    u.rewritten = rewritten;
    u.sequence = 2;
    u.phase = QStringLiteral("review");
    u.isContentLoading = false;
    engine->showDiffOverlay(u);
    waitUntil([] { return false; }, kLayoutSettle);
  }

  HostProcess host;
};

bool isSpace(QChar c) { return c.isSpace(); }

TEST_P(ReviewLongParagraphX11, EveryPieceIsLaidOutInsideTheScrollingList) {
  const Case c = GetParam();
  QString original = paragraph(c.words, false);
  QString rewritten = paragraph(c.words, true);
  if (c.withUnbreakable) {
    original.insert(original.indexOf(' ', original.size() / 2), ' ' + kUnbreakable);
    rewritten.insert(rewritten.indexOf(' ', rewritten.size() / 2), ' ' + kUnbreakable);
  }
  startEditor(original);
  showReview(original, rewritten);
  ASSERT_TRUE(engine->diffWindow());
  auto* view = engine->diffWindow()->findChild<DiffOverlayView*>();
  ASSERT_TRUE(view);
  QScrollArea* area = view->diffArea();
  DiffLinesView* lines = view->diffLines();

  // The window holds the whole card, and the list is as tall as its content, up to its maximum,
  // and scrolls through all of it.
  const QRect card = view->card()->geometry();
  EXPECT_LE(card.bottom(), view->height()) << "the window cuts the card off";
  const int content = lines->heightForWidth(lines->width());
  EXPECT_GE(area->height(), std::min<int>(content, DiffOverlayView::kMaxDiffHeight) - 1);
  EXPECT_GE(lines->height(), content);
  EXPECT_GE(area->verticalScrollBar()->maximum() + area->viewport()->height(), content);
  EXPECT_LE(lines->width(), area->viewport()->width()) << "rows wider than the list";

  const QList<QList<DiffSegmentView*>> rows = lines->rowPieces();
  const QList<DiffLine> shown = DiffLinesView::visibleLines(DiffEngine::diffLines(original, rewritten), true);
  ASSERT_EQ(rows.size(), shown.size());
  QStringList expected;
  QStringList drawn;
  QList<QRect> frames;
  const QFontMetricsF metrics(lines->font());
  const qreal rowWidth = lines->width();
  // A row break between `before` and `after` cuts a word unless one side is white space, or the
  // word it cuts could not fit on a row by itself.
  auto wordCut = [&](const QString& before, const QString& after) {
    if (before.isEmpty() || after.isEmpty() || isSpace(before.back()) || isSpace(after.front())) return false;
    qsizetype start = before.size();
    while (start > 0 && !isSpace(before[start - 1])) --start;
    qsizetype end = 0;
    while (end < after.size() && !isSpace(after[end])) ++end;
    return metrics.horizontalAdvance(before.mid(start) + after.left(end)) <= rowWidth;
  };
  for (qsizetype r = 0; r < rows.size(); ++r) {
    QString expectedRow;
    for (const DiffSegmentItem& item : shown[r].items) expectedRow += item.segment.text;
    expected << expectedRow;
    QString drawnRow;
    QString lastLine;
    int lastBottom = -1;
    bool lastRemoved = false;
    for (DiffSegmentView* piece : rows[r]) {
      ASSERT_TRUE(piece->isVisibleTo(lines)) << "a piece of the diff is not shown";
      const QRect frame(piece->mapTo(lines, QPoint(0, 0)), piece->size());
      EXPECT_TRUE(lines->rect().contains(frame))
          << "piece outside the list: " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
          << frame.height() << " in " << lines->width() << "x" << lines->height();
      frames << frame;
      // Every widget between the piece and the list must hold it, or the piece is cut off there.
      for (QWidget* holder = piece->parentWidget(); holder && holder != lines; holder = holder->parentWidget()) {
        const QRect inHolder(piece->mapTo(holder, QPoint(0, 0)), piece->size());
        EXPECT_TRUE(holder->rect().contains(inHolder))
            << "piece cut off by " << holder->metaObject()->className() << " " << holder->width() << "x"
            << holder->height() << " at " << inHolder.y();
        if (!holder->rect().contains(inHolder)) break;
      }
      const QList<DiffSegmentView::DrawnLine> pieceLines = piece->drawnLines();
      ASSERT_FALSE(pieceLines.isEmpty());
      // A piece that starts a new row must not cut the word the previous piece ended in (removed
      // text beside the text that replaced it is two words, not one).
      const bool removedBeside = lastRemoved != piece->item().segment.isRemoved();
      if (lastBottom >= 0 && frame.top() >= lastBottom && !removedBeside) {
        EXPECT_FALSE(wordCut(lastLine, pieceLines.front().text))
            << "word cut between pieces: \"" << lastLine.toStdString() << "|" << pieceLines.front().text.toStdString()
            << "\"";
      }
      for (qsizetype k = 0; k < pieceLines.size(); ++k) {
        const DiffSegmentView::DrawnLine& line = pieceLines[k];
        EXPECT_LE(line.width, piece->width() + 1) << "text drawn past its piece";
        if (k > 0) {
          EXPECT_FALSE(wordCut(pieceLines[k - 1].text, line.text))
              << "word cut inside a piece: \"" << pieceLines[k - 1].text.toStdString() << "|" << line.text.toStdString()
              << "\"";
        }
        drawnRow += line.text;
      }
      lastLine = pieceLines.back().text;
      lastRemoved = piece->item().segment.isRemoved();
      lastBottom = frame.top() + qRound(pieceLines.back().top);
    }
    drawn << drawnRow;
  }
  EXPECT_EQ(drawn.join('\n'), expected.join('\n')) << "the drawn text is not the diff's text";

  std::sort(frames.begin(), frames.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
  for (qsizetype a = 0; a < frames.size(); ++a) {
    for (qsizetype b = a + 1; b < frames.size() && frames[b].top() < frames[a].bottom() + 1; ++b) {
      EXPECT_FALSE(frames[a].intersects(frames[b])) << "pieces overlap";
    }
  }
  if (c.words <= 300) testsupport::Screenshots::save(*engine->diffWindow(), "review-long-paragraph-" + c.name);
}

INSTANTIATE_TEST_SUITE_P(Paragraphs, ReviewLongParagraphX11,
                         ::testing::Values(Case{"40-words", 40, false}, Case{"300-words", 300, true},
                                           Case{"2000-words", 2000, false}),
                         [](const auto& info) { return "Words" + std::to_string(info.param.words); });

}  // namespace
}  // namespace zq
