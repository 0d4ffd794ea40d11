// A program that waits in the background must not change how the applications beside it behave.
// With the real zenquill running, a line selected from the keyboard in another application's
// editor lands in PRIMARY as always: that application owns it and it holds the line. A KDE
// editor built on Qt 5 is the sensitive one (it claims PRIMARY only when it sees Shift let go);
// our own Qt 6 and GTK editors are the controls.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

#include "platform/desktop/X11SelectionReader.h"
#include "platform/foundation/FilePreferences.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/Xdotool.h"

namespace {

using namespace std::chrono_literals;
using zq::testsupport::HostProcess;
using zq::testsupport::waitUntil;

// The real application's start-up, and a KDE editor's (which may first start helpers of its own).
constexpr auto kStartupTimeout = 15s;
constexpr auto kEditorStartTimeout = 20s;
constexpr auto kFrontTimeout = 10s;
// How long the editor has to claim PRIMARY after the keys.
constexpr auto kPrimaryTimeout = 3s;
constexpr auto kStopTimeout = 3s;
constexpr zq::platform::X11SelectionReader::Limits kReadLimits{1000ms, 2000ms, 64 * 1024};

const char kCompletedLine[] = "[ZQ-Mac] App initialization completed";
// A person who has seen onboarding gets the activity window at launch, in front.
const char kLaunchWindowActiveLine[] = "[ZQ-Mac] App became active";
const QString kFirstLine = QStringLiteral("first line of the note");
const QString kDocument = kFirstLine + QStringLiteral("\nsecond line\n");

// Stops (and reaps) a started child.
void stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(int(std::chrono::milliseconds(kStopTimeout).count()))) {
    process.kill();
    process.waitForFinished(int(std::chrono::milliseconds(kStopTimeout).count()));
  }
}

// HOME and the XDG folders of a child pointed into `home`, so neither the person's settings nor
// another run's are read or written.
QProcessEnvironment environmentWithHome(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("XDG_STATE_HOME", home + "/.local/state");
  env.insert("XDG_CACHE_HOME", home + "/.cache");
  env.remove("QT_QPA_PLATFORM");
  return env;
}

enum class Editor { KWrite, Qt, Gtk };

std::string editorName(const ::testing::TestParamInfo<Editor>& info) {
  switch (info.param) {
    case Editor::KWrite:
      return "KWrite";
    case Editor::Qt:
      return "QtEditor";
    case Editor::Gtk:
      return "GtkEditor";
  }
  return "unknown";
}

class SelectionBesideZenquill : public ::testing::TestWithParam<Editor> {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "run inside scripts/with-x-session";
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("ZQ_BINARY_DIR"));
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(workspace_.isConnected());
    ASSERT_TRUE(reader_.isConnected());
  }
  void TearDown() override {
    stop(kwrite_);
    stop(zenquill_);
  }

  // The real application, as a person who finished onboarding has it; it talks to the local
  // "dev" backend only, which need not be there.
  void startZenquill() {
    const QString config = home_.path() + "/zenquill/.config/Zenquill";
    ASSERT_TRUE(QDir().mkpath(config));
    QFile preferences(config + "/preferences.json");
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write(zq::platform::FilePreferences::encode(
        {{"ZQEnvironment", QString("dev")}, {"hasSeenOnboarding", true}, {"zq.hasSeenPostOnboardingTooltip", true}}));
    preferences.close();
    // A runtime folder of its own: its single-instance lock never meets another test's copy.
    const QString runtime = home_.path() + "/zenquill/run";
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = environmentWithHome(home_.path() + "/zenquill");
    environment.insert("XDG_RUNTIME_DIR", runtime);
    zenquill_.setProgram(qEnvironmentVariable("ZQ_BINARY_DIR") + "/app/main/zenquill");
    zenquill_.setProcessEnvironment(environment);
    zenquill_.setProcessChannelMode(QProcess::MergedChannels);
    zenquill_.start();
    ASSERT_TRUE(zenquill_.waitForStarted());
    ASSERT_TRUE(waitUntil(
        [this] {
          output_ += zenquill_.readAll();
          // The editor is put in front after the launch window, as the person would.
          return (output_.contains(kCompletedLine) && output_.contains(kLaunchWindowActiveLine)) ||
                 zenquill_.state() != QProcess::Running;
        },
        kStartupTimeout))
        << output_.toStdString();
    ASSERT_EQ(zenquill_.state(), QProcess::Running) << output_.toStdString();
  }

  // Starts the editor holding the document with the caret in it; answers its process.
  qint64 startEditor(Editor editor) {
    if (editor == Editor::KWrite) return startKWrite();
    HostProcess::Options options;
    options.multi = kDocument;
    options.focus = HostProcess::Field::Multi;
    const HostProcess::Toolkit toolkit = editor == Editor::Qt ? HostProcess::Toolkit::Qt : HostProcess::Toolkit::Gtk;
    EXPECT_TRUE(host_.start(toolkit, options)) << host_.errorOutput().toStdString();
    return host_.pid();
  }

  qint64 startKWrite() {
    const QString program = QStandardPaths::findExecutable("kwrite");
    if (program.isEmpty()) {
      ADD_FAILURE() << "kwrite is not installed (scripts/setup installs it)";
      return 0;
    }
    const QString home = home_.path() + "/kwrite";
    QDir().mkpath(home);
    QFile document(home + "/note.txt");
    if (!document.open(QIODevice::WriteOnly) || document.write(kDocument.toUtf8()) < 0) {
      ADD_FAILURE() << "the document could not be written";
      return 0;
    }
    document.close();
    kwrite_.setProgram(program);
    kwrite_.setArguments({document.fileName()});
    kwrite_.setProcessEnvironment(environmentWithHome(home));
    kwrite_.setStandardOutputFile(QProcess::nullDevice());
    kwrite_.setStandardErrorFile(QProcess::nullDevice());
    kwrite_.start();
    if (!kwrite_.waitForStarted()) {
      ADD_FAILURE() << "kwrite did not start";
      return 0;
    }
    const qint64 pid = kwrite_.processId();
    const bool shown = waitUntil(
        [&] {
          for (const zq::platform::RunningApplication& app : workspace_.runningApplications())
            if (app.processIdentifier == pid) return true;
          return kwrite_.state() != QProcess::Running;
        },
        kEditorStartTimeout);
    EXPECT_TRUE(shown && kwrite_.state() == QProcess::Running) << "kwrite showed no window";
    return pid;
  }

  bool bringForward(qint64 pid) {
    workspace_.activate(pid);
    return waitUntil([&] { return workspace_.frontmostProcess() == pid; }, kFrontTimeout);
  }

  QString primaryText() {
    for (const auto& format : reader_.read("PRIMARY", kReadLimits).contents.formats)
      if (format.mimeType == QLatin1String("text/plain")) return QString::fromUtf8(format.data);
    return {};
  }

  QTemporaryDir home_;
  QProcess zenquill_;
  QString output_;
  QProcess kwrite_;
  HostProcess host_;
  zq::platform::X11Workspace workspace_;
  zq::platform::X11SelectionReader reader_;
};

TEST_P(SelectionBesideZenquill, KeyboardSelectionGoesToPrimaryFromTheEditor) {
  // Zenquill is already running when the editor starts, as after logging in.
  ASSERT_NO_FATAL_FAILURE(startZenquill());
  const qint64 editor = startEditor(GetParam());
  ASSERT_GT(editor, 0);
  ASSERT_TRUE(bringForward(editor)) << "the editor never came to the front";

  zq::testsupport::xdotool({"key", "ctrl+Home"});
  zq::testsupport::xdotool({"key", "shift+End"});

  std::optional<qint64> owner;
  QString text;
  waitUntil(
      [&] {
        owner = workspace_.primaryOwnerProcess();
        if (owner != editor) return false;
        text = primaryText();
        return text == kFirstLine;
      },
      kPrimaryTimeout);
  EXPECT_EQ(owner.value_or(0), editor) << "PRIMARY's owner (0: none) is not the editor";
  EXPECT_EQ(text.toStdString(), kFirstLine.toStdString());
  EXPECT_EQ(zenquill_.state(), QProcess::Running) << output_.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editors, SelectionBesideZenquill, ::testing::Values(Editor::KWrite, Editor::Qt, Editor::Gtk),
                         editorName);

}  // namespace
