// The review window with one long paragraph: the time from the review's text being set (a new
// diff handed to the window's model) to the window's list laid out and painted, for 2,000 and
// 10,000 words with a change every seventh word. The diff itself is computed beforehand (the
// pipeline does that off the window; bench/diff times it). Aims: 2,000 words within one frame
// (16 ms), 10,000 words within 100 ms. Peak memory: the process's peak resident size while the
// window first shows the text, and that peak minus the resident size before.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QStringList>
#include <map>

#include "app/diff/DiffEngine.h"
#include "app/review/DiffLinesView.h"
#include "app/review/DiffOverlayView.h"
#include "app/review/DiffOverlayViewModel.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/TestPlatform.h"

namespace {

using namespace zq;

constexpr QSize kWindowSize{720, 700};

QString paragraph(int words, bool rewritten) {
  static const QStringList vocabulary = {"please", "review", "the",   "attached", "summary",   "before",
                                         "friday", "so",     "that",  "we",       "can",       "agree",
                                         "on",     "next",   "steps", "together", "with",      "everyone",
                                         "who",    "joined", "the",   "call",     "yesterday", "morning"};
  QStringList out;
  for (int k = 0; k < words; ++k) {
    QString word = vocabulary[k % vocabulary.size()];
    if (k % 7 == 3 && !rewritten) word.chop(1);
    out << word;
  }
  return out.join(' ') + '.';
}

// Two diffs of the same size, so each iteration sets lines the window does not show yet.
const std::pair<QList<DiffLine>, QList<DiffLine>>& diffs(int words) {
  static std::map<int, std::pair<QList<DiffLine>, QList<DiffLine>>> cache;
  if (!cache.count(words)) {
    const QString original = paragraph(words, false);
    const QString rewritten = paragraph(words, true);
    cache[words] = {DiffEngine::diffLines(original, rewritten), DiffEngine::diffLines(original, rewritten)};
  }
  return cache[words];
}

long statusKilobytes(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
  }
  return 0;
}

struct Window {
  platform::testing::TestPlatform platform;
  platform::testing::FakePasteboard pasteboard;
  DiffOverlayViewModel model{
      QStringLiteral("Polish"), std::nullopt, false, std::nullopt, {}, false, 1, QStringLiteral("review"), 1};
  std::unique_ptr<DiffOverlayView> view;
  int sequence = 1;

  Window() {
    DiffOverlayView::Services services;
    services.actions.scheduler = &platform.scheduler;
    services.actions.preferences = &platform.preferences;
    services.actions.pasteboard = &pasteboard;
    view = std::make_unique<DiffOverlayView>(model, std::move(services));
    view->resize(kWindowSize);
    view->show();
    QApplication::processEvents();
  }

  // Sets the text as the pipeline does, then lays the window out and paints it.
  void show(const QList<DiffLine>& lines) {
    DiffOverlayViewModel::Update update;
    update.title = QStringLiteral("Polish");
    update.requestId = 1;
    update.sequence = ++sequence;
    update.phase = QStringLiteral("review");
    update.lines = lines;
    model.applyUpdate(std::move(update));
    // The layout and paint requests the new lines made, served as the event loop serves them:
    // the window is painted into its backing store.
    QApplication::processEvents();
  }
};

void BM_ReviewTextSetToPainted(benchmark::State& state) {
  const int words = static_cast<int>(state.range(0));
  const auto& [first, second] = diffs(words);
  Window window;
  // Peak memory of the first showing of the text.
  malloc_trim(0);
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  const long before = statusKilobytes("VmRSS:");
  window.show(first);
  const long peak = statusKilobytes("VmHWM:");
  bool flip = false;
  for (auto _ : state) {
    window.show(flip ? first : second);
    flip = !flip;
  }
  state.counters["pieces"] = double(window.view->diffLines()->segmentViews().size());
  state.counters["listHeight"] = double(window.view->diffLines()->height());
  state.counters["peakMB"] = peak / 1024.0;
  state.counters["windowMB"] = (peak - before) / 1024.0;
}
BENCHMARK(BM_ReviewTextSetToPainted)->Arg(2'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
