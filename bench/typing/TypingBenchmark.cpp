// Synthetic typing into a real host under a real X server: what a long text costs, whether the
// event loop keeps serving while it is typed, and what the gap before a repeated key adds; and the
// same for a person who writes in their second layout (Russian, with "us,ru" and that group in
// force), whose letters are all on their keys.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/accessibility/KeyboardInput.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/integration/hosts/KeyboardLayoutScope.h"

namespace {

using zq::KeyboardInput;
using zq::platform::XTestKeyboardSynth;
using zq::testsupport::HostProcess;
using zq::testsupport::KeyboardLayoutScope;
using zq::testsupport::waitUntil;

constexpr std::chrono::milliseconds kFrontTimeout{20000};
constexpr int kLoopTickMs = 1;

// 150 distinct CJK ideographs: none is in the keymap, every one needs a spare keycode.
QString missingCharacters() {
  QString text;
  for (int i = 0; i < 150; ++i) text.append(QChar(0x4E00 + i * 3));
  return text;
}

// 1,000 characters of ordinary prose (doubled letters as English has them) or only doubled ones.
QString prose() {
  const QString sentence = QStringLiteral("The committee will meet at noon to discuss the all-staff offsite agenda. ");
  QString text;
  while (text.size() < 1000) text += sentence;
  return text.left(1000);
}
QString cyrillicProse() {
  const QString sentence = QStringLiteral(
      "Комитет соберется "
      "в полдень, чтобы "
      "обсудить повестку "
      "общего выезда. ");
  QString text;
  while (text.size() < 1000) text += sentence;
  return text.left(1000);
}
QString doubled() {
  QString text;
  for (int i = 0; text.size() < 1000; ++i) text += QString(2, QChar(u'a' + i % 26));
  return text.left(1000);
}

// One host in front for the whole program.
struct Session {
  zq::platform::QtScheduler scheduler;
  zq::platform::X11Workspace workspace;
  std::unique_ptr<HostProcess> host;
  bool ready = false;

  explicit Session(HostProcess::Toolkit toolkit) {
    if (!workspace.isConnected()) return;
    host = std::make_unique<HostProcess>();
    if (!host->start(toolkit, {})) {
      std::fprintf(stderr, "host did not start: %s\n", host->errorOutput().toUtf8().constData());
      return;
    }
    ready = waitUntil(
        [&] {
          workspace.activate(host->pid());
          return workspace.frontmostProcess() == host->pid();
        },
        kFrontTimeout);
  }
};

Session& session(HostProcess::Toolkit toolkit) {
  static std::unique_ptr<Session> current;
  static HostProcess::Toolkit currentToolkit = HostProcess::Toolkit::Qt;
  if (!current || currentToolkit != toolkit) {
    current.reset();
    current = std::make_unique<Session>(toolkit);
    currentToolkit = toolkit;
  }
  return *current;
}

// Types the text once per iteration and reports the longest time the loop went unserved.
void typeText(benchmark::State& state, HostProcess::Toolkit toolkit, const QString& text,
              std::chrono::milliseconds repeatedKeyGap) {
  Session& s = session(toolkit);
  if (!s.ready) {
    state.SkipWithError("needs scripts/with-x-session and a test editor in front");
    return;
  }
  XTestKeyboardSynth::Options options;
  options.scheduler = &s.scheduler;
  options.repeatedKeyGap = repeatedKeyGap;
  XTestKeyboardSynth synth(options);
  KeyboardInput keyboard(synth);
  qint64 longestStall = 0;
  QElapsedTimer sinceTick;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longestStall = std::max(longestStall, sinceTick.elapsed());
    sinceTick.restart();
  });
  tick.setTimerType(Qt::PreciseTimer);
  for (auto _ : state) {
    tick.start(kLoopTickMs);
    sinceTick.start();
    keyboard.typeText(text);
    longestStall = std::max(longestStall, sinceTick.elapsed());
    tick.stop();
  }
  synth.restoreSpareKeycodes();
  state.counters["longest_loop_stall_ms"] = double(longestStall);
  state.counters["chars"] = double(text.size());
}

void BM_MissingCharacters150_Qt(benchmark::State& state) {
  typeText(state, HostProcess::Toolkit::Qt, missingCharacters(), XTestKeyboardSynth::kRepeatedKeyGap);
}
void BM_MissingCharacters150_Gtk3(benchmark::State& state) {
  typeText(state, HostProcess::Toolkit::Gtk, missingCharacters(), XTestKeyboardSynth::kRepeatedKeyGap);
}
void BM_Prose1000_WithRepeatGap(benchmark::State& state) {
  typeText(state, HostProcess::Toolkit::Qt, prose(), XTestKeyboardSynth::kRepeatedKeyGap);
}
void BM_Prose1000_NoRepeatGap(benchmark::State& state) {
  typeText(state, HostProcess::Toolkit::Qt, prose(), std::chrono::milliseconds(0));
}
void BM_CyrillicProse1000_SecondGroup(benchmark::State& state) {
  // Set before the keyboard is made, as the person's layouts are long before a rewrite.
  const KeyboardLayoutScope layouts(QStringLiteral("us,ru"), 1);
  if (!layouts.applied()) {
    state.SkipWithError(layouts.error().toUtf8().constData());
    return;
  }
  typeText(state, HostProcess::Toolkit::Qt, cyrillicProse(), XTestKeyboardSynth::kRepeatedKeyGap);
}
void BM_Doubled1000_WithRepeatGap(benchmark::State& state) {
  typeText(state, HostProcess::Toolkit::Qt, doubled(), XTestKeyboardSynth::kRepeatedKeyGap);
}
void BM_Doubled1000_NoRepeatGap(benchmark::State& state) {
  typeText(state, HostProcess::Toolkit::Qt, doubled(), std::chrono::milliseconds(0));
}

BENCHMARK(BM_MissingCharacters150_Qt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Prose1000_WithRepeatGap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Prose1000_NoRepeatGap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CyrillicProse1000_SecondGroup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Doubled1000_WithRepeatGap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Doubled1000_NoRepeatGap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MissingCharacters150_Gtk3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The real display when there is one: the host and the keyboard live there.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
