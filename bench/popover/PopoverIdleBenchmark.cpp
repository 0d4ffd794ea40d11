// The real application at rest beside an editor with a selected field in front: its CPU time and
// the editor's over a minute, against the editor on its own. Every ten ticks a second of the polish
// button's watcher must cost next to nothing then (target: under 1 % of a core for the
// application, nothing measurable for the editor).
// Run inside scripts/with-x-session, one benchmark at a time (each takes about two and a half
// minutes); it serves port 4000, so hold the end-to-end lock. Without a display it reports an error
// and the program fails.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>

#include "bench/popover/IdleSession.h"

namespace {

using zq::bench::IdleSession;
using zq::testsupport::HostProcess;

// A run in which a benchmark could not measure fails, so CTest shows it.
bool anyFailed = false;

void measureIdle(benchmark::State& state, HostProcess::Toolkit toolkit) {
  for (auto _ : state) {
    IdleSession session;
    const auto figures = session.run(toolkit);
    if (!figures) {
      anyFailed = true;
      std::fprintf(stderr, "%s\n", figures.error().toUtf8().constData());
      state.SkipWithError("the session could not measure (see the error output)");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(figures.value().window).count());
    state.counters["zenquill_core_pct"] = figures.value().applicationCorePercent;
    state.counters["editor_core_pct"] = figures.value().editorCorePercent;
    state.counters["editor_alone_core_pct"] = figures.value().editorAloneCorePercent;
    state.counters["zenquill_wakeups_per_s"] = figures.value().applicationWakeupsPerSecond;
  }
}

void BM_IdleWithSelectedField_QtEditor(benchmark::State& state) { measureIdle(state, HostProcess::Toolkit::Qt); }
void BM_IdleWithSelectedField_GtkEditor(benchmark::State& state) { measureIdle(state, HostProcess::Toolkit::Gtk); }

void configure(benchmark::internal::Benchmark* b) { b->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1); }

BENCHMARK(BM_IdleWithSelectedField_QtEditor)->Apply(configure);
BENCHMARK(BM_IdleWithSelectedField_GtkEditor)->Apply(configure);

}  // namespace

int main(int argc, char** argv) {
  // The programs this one starts need the real display; this one only needs an event loop.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return anyFailed ? 1 : 0;
}
