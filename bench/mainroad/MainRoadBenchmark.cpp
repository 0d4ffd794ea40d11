// The main road under a real X server, timed as a person meets it: the hot key until the first
// window of the application is mapped, the capture of the selection (the application's
// "stage=focused" to its "result=success" line, stamped as each line arrives here), and the
// accept chord of the review window until the editor's field holds the rewrite. Then the same in a
// field that reports no selection, where the apply copies the host's selection once more before it
// writes: what that check adds, as its own figure.
// Run inside scripts/with-x-session; without a display every benchmark reports an error and the
// program fails.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/mainroad/MainRoad.h"

namespace {

using zq::bench::MainRoad;

// Every repetition is one real cycle (about a second); the medians come from these.
constexpr int kRepetitions = 5;

std::unique_ptr<MainRoad> road;
MainRoad::Field roadField = MainRoad::Field::plain;
QString startError;
// A run in which any benchmark could not measure fails, so CTest shows it.
bool anyFailed = false;

// One road at a time: both serve the dev environment's fixed port.
MainRoad* session(MainRoad::Field field = MainRoad::Field::plain) {
  if (road && roadField != field) {
    road.reset();
    startError.clear();
  }
  if (!road && startError.isEmpty()) {
    roadField = field;
    road = std::make_unique<MainRoad>(field);
    const auto started = road->start();
    if (!started) {
      startError = started.error();
      std::fprintf(stderr, "%s\n", startError.toUtf8().constData());
      road.reset();
    }
  }
  return road.get();
}

using CycleRun = zq::Expected<MainRoad::Cycle, QString> (MainRoad::*)();
using Measure = zq::bench::Seconds MainRoad::Cycle::*;

// Each figure beside the part of it that is the behaviour's own prescribed waits (refocus
// verification, accessibility settle, the capture's copy spin; none given: no such wait), so what is ours
// is visible.
void timeCycles(benchmark::State& state, CycleRun run, Measure measure, Measure waits,
                MainRoad::Field field = MainRoad::Field::plain) {
  MainRoad* s = session(field);
  if (!s) {
    anyFailed = true;
    state.SkipWithError(startError.toUtf8().constData());
    return;
  }
  for (auto _ : state) {
    const auto cycle = (s->*run)();
    if (!cycle) {
      anyFailed = true;
      std::fprintf(stderr, "%s\n", cycle.error().toUtf8().constData());
      state.SkipWithError("a cycle failed (see the error output)");
      return;
    }
    const double figure = (cycle.value().*measure).count();
    const double prescribed = waits ? (cycle.value().*waits).count() : 0.0;
    state.SetIterationTime(figure);
    state.counters["prescribed_wait_ms"] = prescribed * 1000.0;
    state.counters["prescribed_wait_share"] = figure > 0 ? prescribed / figure : 0.0;
    state.counters["ours_ms"] = (figure - prescribed) * 1000.0;
    if (field == MainRoad::Field::selectionUnreported) {
      state.counters["apply_check_ms"] = cycle.value().applyCheck.count() * 1000.0;
    }
  }
  state.counters["app_peak_MB"] = s->applicationPeakMegabytes();
}

// Super+Shift+C: the loader panel.
void BM_FastPolish_HotKeyToLoaderMapped(benchmark::State& state) {
  timeCycles(state, &MainRoad::fastPolish, &MainRoad::Cycle::hotKeyToWindowMapped,
             &MainRoad::Cycle::hotKeyToWindowMappedWaits);
}
void BM_FastPolish_Capture(benchmark::State& state) {
  timeCycles(state, &MainRoad::fastPolish, &MainRoad::Cycle::capture, &MainRoad::Cycle::captureWaits);
}
// Super+Shift+X: the review window opens in its loading state, then shows the rewrite.
void BM_Review_HotKeyToLoadingWindowMapped(benchmark::State& state) {
  timeCycles(state, &MainRoad::reviewAndAccept, &MainRoad::Cycle::hotKeyToWindowMapped,
             &MainRoad::Cycle::hotKeyToWindowMappedWaits);
}
void BM_Review_Capture(benchmark::State& state) {
  timeCycles(state, &MainRoad::reviewAndAccept, &MainRoad::Cycle::capture, &MainRoad::Cycle::captureWaits);
}
void BM_Review_AcceptKeyToFieldChanged(benchmark::State& state) {
  timeCycles(state, &MainRoad::reviewAndAccept, &MainRoad::Cycle::acceptToFieldChanged,
             &MainRoad::Cycle::acceptToFieldChangedWaits);
}

// A field that reports no selection: the apply copies the host's selection again first.
void BM_SilentField_FastPolish_ApplyCheck(benchmark::State& state) {
  timeCycles(state, &MainRoad::fastPolish, &MainRoad::Cycle::applyCheck, nullptr, MainRoad::Field::selectionUnreported);
}
void BM_SilentField_Review_AcceptKeyToFieldChanged(benchmark::State& state) {
  timeCycles(state, &MainRoad::reviewAndAccept, &MainRoad::Cycle::acceptToFieldChanged,
             &MainRoad::Cycle::acceptToFieldChangedWaits, MainRoad::Field::selectionUnreported);
}

void configure(benchmark::internal::Benchmark* b) {
  b->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_FastPolish_HotKeyToLoaderMapped)->Apply(configure);
BENCHMARK(BM_FastPolish_Capture)->Apply(configure);
BENCHMARK(BM_Review_HotKeyToLoadingWindowMapped)->Apply(configure);
BENCHMARK(BM_Review_Capture)->Apply(configure);
BENCHMARK(BM_Review_AcceptKeyToFieldChanged)->Apply(configure);
BENCHMARK(BM_SilentField_FastPolish_ApplyCheck)->Apply(configure);
BENCHMARK(BM_SilentField_Review_AcceptKeyToFieldChanged)->Apply(configure);

}  // namespace

int main(int argc, char** argv) {
  // The programs this one starts need the real display; this one only needs an event loop.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  road.reset();
  return anyFailed ? 1 : 0;
}
