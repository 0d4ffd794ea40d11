// Timing and peak memory of DiffEngine::diffLines on seeded texts: single paragraphs and
// multi-line texts, each against an identical, lightly edited (5 % of words), moderately edited
// (30 %), heavily edited and unrelated rewrite. Peak memory is measured once per case in a forked
// child (its ru_maxrss), minus the child's resident size before it diffs, so the counters show
// what the diff itself needs.
//
// For scale, the "git/" cases time `git diff --no-index --word-diff=porcelain` as a process on the
// same two texts written to files (process start included; its word diff is a heuristic, so it is
// a speed reference only). "first-call/" times the first diff of a fresh process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <tuple>

#include "app/diff/DiffEngine.h"

namespace {

constexpr std::uint32_t kSeed = 20240611;
constexpr int kVocabulary = 3000;
constexpr double kLightWordShare = 0.05;
constexpr double kLightLineShare = 0.01;
constexpr double kModerateWordShare = 0.3;
constexpr double kModerateLineShare = 0.05;
constexpr double kHeavyWordShare = 0.5;
constexpr double kHeavyLineShare = 0.1;
constexpr int kMinWordsPerLine = 4;
constexpr int kMaxWordsPerLine = 14;

enum class Edit { identical, light, moderate, heavy, unrelated };
enum class Shape { paragraph, lines };

class Words {
 public:
  explicit Words(std::uint32_t seed) : rng_(seed) {
    static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "pe", "da",
                                      "en", "or", "th", "qu", "is", "an", "el", "um", "ab", "zy"};
    std::mt19937 vocabRng(kSeed);
    for (int k = 0; k < kVocabulary; ++k) {
      QString word;
      const int parts = 1 + static_cast<int>(vocabRng() % 4);
      for (int p = 0; p < parts; ++p) word += QLatin1String(syllables[vocabRng() % std::size(syllables)]);
      vocabulary_.push_back(word);
    }
  }

  // Skewed towards a few frequent words, as prose is.
  QString word() {
    const double u = std::uniform_real_distribution<double>(0, 1)(rng_);
    QString w = vocabulary_[static_cast<int>(u * u * u * kVocabulary)];
    const auto p = rng_() % 20;
    if (p == 0) w += QLatin1Char('.');
    if (p == 1) w += QLatin1Char(',');
    return w;
  }

  bool chance(double share) { return std::uniform_real_distribution<double>(0, 1)(rng_) < share; }
  int between(int low, int high) { return low + static_cast<int>(rng_() % (high - low + 1)); }

 private:
  std::mt19937 rng_;
  QStringList vocabulary_;
};

// A text as lines of words.
using Text = std::vector<QStringList>;

Text makeText(Shape shape, int size, std::uint32_t seed) {
  Words words(seed);
  Text text;
  if (shape == Shape::paragraph) {
    QStringList line;
    for (int k = 0; k < size; ++k) line.push_back(words.word());
    text.push_back(line);
  } else {
    for (int l = 0; l < size; ++l) {
      QStringList line;
      const int count = words.between(kMinWordsPerLine, kMaxWordsPerLine);
      for (int k = 0; k < count; ++k) line.push_back(words.word());
      text.push_back(line);
    }
  }
  return text;
}

Text editText(const Text& original, double wordShare, double lineShare, std::uint32_t seed) {
  Words words(seed);
  Text out;
  for (const QStringList& line : original) {
    if (original.size() > 1 && words.chance(lineShare / 2)) continue;  // line deleted
    QStringList edited = line;
    for (QString& w : edited) {
      if (words.chance(wordShare)) w = words.word();
    }
    out.push_back(edited);
    if (original.size() > 1 && words.chance(lineShare / 2)) {
      QStringList inserted;
      const int count = words.between(kMinWordsPerLine, kMaxWordsPerLine);
      for (int k = 0; k < count; ++k) inserted.push_back(words.word());
      out.push_back(inserted);
    }
  }
  return out;
}

QString join(const Text& text) {
  QStringList lines;
  for (const QStringList& line : text) lines.push_back(line.join(QLatin1Char(' ')));
  return lines.join(QLatin1Char('\n'));
}

std::pair<QString, QString> texts(Shape shape, int size, Edit edit) {
  const Text original = makeText(shape, size, kSeed + size);
  switch (edit) {
    case Edit::identical:
      return {join(original), join(original)};
    case Edit::light:
      return {join(original), join(editText(original, kLightWordShare, kLightLineShare, kSeed + 1))};
    case Edit::moderate:
      return {join(original), join(editText(original, kModerateWordShare, kModerateLineShare, kSeed + 3))};
    case Edit::heavy:
      return {join(original), join(editText(original, kHeavyWordShare, kHeavyLineShare, kSeed + 2))};
    case Edit::unrelated:
      return {join(original), join(makeText(shape, size, kSeed + 7 * size + 3))};
  }
  return {};
}

long residentKilobytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Memory {
  double peakMB = 0;  // the child's ru_maxrss
  double diffMB = 0;  // that peak minus the child's resident size before diffing
};

// Runs one diff in a child process and reads its peak resident size.
Memory measureInChild(const QString& original, const QString& rewritten) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Give back the heap the parent freed, so the diff's allocations show as new pages.
    malloc_trim(0);
    // Start the peak afresh: the child inherits the parent's resident size as its peak.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    const long before = residentKilobytes();
    const auto lines = zq::DiffEngine::diffLines(original, rewritten);
    benchmark::DoNotOptimize(lines.size());
    if (write(fds[1], &before, sizeof before) != sizeof before) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  long before = 0;
  if (read(fds[0], &before, sizeof before) != sizeof before) before = 0;
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {usage.ru_maxrss / 1024.0, (usage.ru_maxrss - before) / 1024.0};
}

using CaseKey = std::tuple<Shape, int, Edit>;

const std::pair<QString, QString>& cachedTexts(const CaseKey& key) {
  static std::map<CaseKey, std::pair<QString, QString>> cache;
  if (!cache.count(key)) cache[key] = texts(std::get<0>(key), std::get<1>(key), std::get<2>(key));
  return cache[key];
}

void diffCase(benchmark::State& state, Shape shape, int size, Edit edit) {
  static std::map<CaseKey, Memory> memory;
  const auto key = std::make_tuple(shape, size, edit);
  const auto& [original, rewritten] = cachedTexts(key);
  if (!memory.count(key)) memory[key] = measureInChild(original, rewritten);

  // Warm: the first call of a process is measured on its own ("first-call/").
  benchmark::DoNotOptimize(zq::DiffEngine::diffLines(original, rewritten).size());
  qsizetype lineCount = 0;
  for (auto _ : state) {
    const auto lines = zq::DiffEngine::diffLines(original, rewritten);
    lineCount = lines.size();
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(lineCount);
  state.counters["peak_MB"] = memory[key].peakMB;
  state.counters["diff_MB"] = memory[key].diffMB;
}

// The same pair compared by git's word diff, started as a process per iteration.
void gitCase(benchmark::State& state, Shape shape, int size, Edit edit) {
  const auto& [original, rewritten] = cachedTexts(std::make_tuple(shape, size, edit));
  QTemporaryDir folder;
  const QString before = QDir(folder.path()).filePath(QStringLiteral("original.txt"));
  const QString after = QDir(folder.path()).filePath(QStringLiteral("rewritten.txt"));
  for (const auto& [path, text] : {std::pair{before, original}, std::pair{after, rewritten}}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
      state.SkipWithError("cannot write the texts");
      return;
    }
  }
  const QByteArray beforePath = before.toLocal8Bit();
  const QByteArray afterPath = after.toLocal8Bit();
  char* argv[] = {const_cast<char*>("git"),
                  const_cast<char*>("diff"),
                  const_cast<char*>("--no-index"),
                  const_cast<char*>("--word-diff=porcelain"),
                  const_cast<char*>("--no-color"),
                  const_cast<char*>(beforePath.constData()),
                  const_cast<char*>(afterPath.constData()),
                  nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "git", &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start git");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 1 means "the files differ"; anything else but 0 is a failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
      state.SkipWithError("git diff failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

constexpr const char* kFirstCallFlag = "--first-call-child";

// In a child started with kFirstCallFlag: times this process's first diff of `size` words
// and prints the seconds.
int firstCallChild(int size) {
  const auto [original, rewritten] = texts(Shape::paragraph, size, Edit::light);
  const auto start = std::chrono::steady_clock::now();
  const auto lines = zq::DiffEngine::diffLines(original, rewritten);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(lines.size());
  std::printf("%.9f\n", seconds);
  return 0;
}

// The first diff of a fresh process: each iteration starts this program anew, which times its
// first call (the texts are made before the clock starts).
void firstCallCase(benchmark::State& state, int size) {
  const std::string sizeText = std::to_string(size);
  char* argv[] = {const_cast<char*>("bench_diff"), const_cast<char*>(kFirstCallFlag),
                  const_cast<char*>(sizeText.c_str()), nullptr};
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t got = started == 0 ? read(fds[0], buffer, sizeof buffer - 1) : -1;
    close(fds[0]);
    if (started == 0) waitpid(pid, nullptr, 0);
    if (got <= 0) {
      state.SkipWithError("the child gave no time");
      break;
    }
    state.SetIterationTime(std::strtod(buffer, nullptr));
  }
}

const char* editName(Edit e) {
  switch (e) {
    case Edit::identical:
      return "identical";
    case Edit::light:
      return "light";
    case Edit::moderate:
      return "moderate";
    case Edit::heavy:
      return "heavy";
    case Edit::unrelated:
      return "unrelated";
  }
  return "";
}

int registerCases() {
  for (int words : {100, 1000, 5000, 20000}) {
    for (Edit e : {Edit::identical, Edit::light, Edit::heavy, Edit::unrelated}) {
      benchmark::RegisterBenchmark(
          (std::string("paragraph/words:") + std::to_string(words) + "/" + editName(e)).c_str(),
          [=](benchmark::State& s) { diffCase(s, Shape::paragraph, words, e); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (int lines : {100, 1000, 10000}) {
    for (Edit e : {Edit::identical, Edit::light, Edit::heavy, Edit::unrelated}) {
      benchmark::RegisterBenchmark((std::string("lines/lines:") + std::to_string(lines) + "/" + editName(e)).c_str(),
                                   [=](benchmark::State& s) { diffCase(s, Shape::lines, lines, e); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  // Side by side with git's word diff.
  const std::tuple<Shape, int, Edit> versusGit[] = {
      {Shape::paragraph, 1000, Edit::light},      {Shape::paragraph, 20000, Edit::light},
      {Shape::paragraph, 100000, Edit::light},    {Shape::paragraph, 20000, Edit::moderate},
      {Shape::paragraph, 20000, Edit::unrelated}, {Shape::lines, 10000, Edit::light},
  };
  for (const auto& [shape, size, edit] : versusGit) {
    const std::string name = std::string(shape == Shape::paragraph ? "paragraph/words:" : "lines/lines:") +
                             std::to_string(size) + "/" + editName(edit);
    if (size == 100000 || edit == Edit::moderate) {
      benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
        diffCase(s, shape, size, edit);
      })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("git/" + name).c_str(), [=](benchmark::State& s) {
      gitCase(s, shape, size, edit);
    })->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("first-call/paragraph/words:1000/light",
                               [](benchmark::State& s) { firstCallCase(s, 1000); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return 0;
}

const int registered = registerCases();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kFirstCallFlag) == 0) return firstCallChild(std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
