#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/accessibility/AXManager.h"
#include "app/accessibility/AccessibilityService.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/XdgDesktopEntries.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/QtPrinters.h"

namespace zq {
namespace {

using ax::Attribute;
using testsupport::HostProcess;
using testsupport::waitUntil;

// Our own windows must be real ones on the session's display.
const bool kUseDisplay = [] {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  return true;
}();

constexpr std::chrono::milliseconds kFocusTimeout{10000};

// The Qt host is known by the desktop entry whose StartupWMClass matches its window class; the
// GTK host by its application ID.
const QByteArray kQtEntry =
    "[Desktop Entry]\nType=Application\nName=Test Qt Editor\nExec=zq_test_qt_editor\nStartupWMClass=ZqTestQtEditor\n";
const QString kQtId = QStringLiteral("ai.zenquill.test.QtEditor");
const QString kGtkId = QStringLiteral("ai.zenquill.test.GtkEditor");

const QString kSingle = QStringLiteral("my zebra draft");
const QString kMulti = QStringLiteral("first line\nsecond with quokkas\nlast line");

struct Case {
  HostProcess::Toolkit toolkit;
  HostProcess::Field field;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(HostProcess::name(info.param.toolkit)) +
         (info.param.field == HostProcess::Field::Single ? "SingleLine" : "MultiLine");
}

class AccessibilityServiceHostTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    QDir().mkpath(dir.path() + "/applications");
    QFile file(dir.path() + "/applications/" + kQtId + ".desktop");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kQtEntry);
    file.close();
    workspace = std::make_unique<platform::X11Workspace>(&entries);
    ASSERT_TRUE(workspace->isConnected()) << "needs scripts/with-x-session";
    system = std::make_unique<ax::AtspiSystem>(
        ax::AtspiSystem::Options{[this] { return workspace->frontmostProcess(); }, {}, {}});
    service = std::make_unique<AccessibilityService>(*system, *workspace, preferences, scheduler);
  }

  QTemporaryDir dir;
  platform::XdgDesktopEntries entries{{dir.path() + "/applications"}};
  std::unique_ptr<platform::X11Workspace> workspace;
  std::unique_ptr<ax::AtspiSystem> system;
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  std::unique_ptr<AccessibilityService> service;
};

TEST_P(AccessibilityServiceHostTest, KeyClassAndTextElementOfTheFrontmostHost) {
  const Case c = GetParam();
  const bool single = c.field == HostProcess::Field::Single;
  const QString text = single ? kSingle : kMulti;
  const int64_t words = text.indexOf(single ? QStringLiteral("zebra") : QStringLiteral("quokkas"));
  const int64_t length = single ? 5 : 7;

  HostProcess host;
  ASSERT_TRUE(host.start(c.toolkit, {kSingle, kMulti, c.field, ax::Range{words, length}}))
      << host.errorOutput().toStdString();
  workspace->activate(host.pid());
  ax::ElementRef focused;
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto front = workspace->frontmostApplication();
        focused = AXManager::focusedElement(*system);
        return front && front->processIdentifier == host.pid() && focused && focused->processIdentifier() == host.pid();
      },
      kFocusTimeout))
      << "the host never came to the front with a focused field";

  const QString expectedId = c.toolkit == HostProcess::Toolkit::Qt ? kQtId : kGtkId;
  const auto info = service->frontmostAppInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->bundleIdentifier, expectedId);
  EXPECT_FALSE(info->localizedName.isEmpty());
  EXPECT_EQ(service->currentHostKey(), expectedId) << "not a browser: the bare identifier";
  EXPECT_EQ(service->currentHostClassification().logDescription(), "friendly");
  const CaptureActivationContextRef context = service->beginCaptureContext();
  EXPECT_EQ(context->bundleIdentifier, expectedId);
  service->endCaptureContext(true, context->idString());

  EXPECT_TRUE(service->hasFocusedElement());
  const ax::ElementRef resolved = service->resolveTextElement(focused, AccessibilityService::kResolveDepth);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(service->valueString(resolved), text);
  EXPECT_EQ(AXManager::selectedRange(resolved), (ax::Range{words, length}));
  EXPECT_EQ(AXManager::selectedText(resolved), text.mid(words, length));
  EXPECT_EQ(service->stringForRange(resolved, {words, length}), text.mid(words, length));
  EXPECT_TRUE(AXManager::isEditableElement(resolved));
  const auto bounds = AXManager::boundsForRange({words, length}, resolved);
  ASSERT_TRUE(bounds);
  EXPECT_GT(bounds->width, 0);

  // From the field's container the search goes down to a field with text.
  const ax::ElementRef container = service->parentElement(focused);
  ASSERT_TRUE(container);
  const ax::ElementRef fromContainer = service->resolveTextElement(container, AccessibilityService::kResolveDepth);
  ASSERT_TRUE(fromContainer);
  EXPECT_TRUE(service->hasTextSignal(fromContainer));
  EXPECT_EQ(fromContainer->processIdentifier(), host.pid());

  EXPECT_EQ(service->focusedWebAreaVerdict(), false) << "a native text field";
  EXPECT_EQ(service->isWebLikeHost(), false);

  // The developer dump runs against a real host and shows no text.
  QStringList dump;
  service->setDebugPrinter([&](const QString& line) { dump << line; });
  service->debugDumpFocusedElement();
  ASSERT_FALSE(dump.isEmpty());
  EXPECT_TRUE(dump.first().startsWith("[ZQ-Mac][AX-Debug] Focused element: "));
  EXPECT_TRUE(dump.contains("[ZQ-Mac][AX-Debug] Attributes for Focused:"));
  EXPECT_TRUE(dump.filter(text.mid(words, length)).isEmpty()) << dump.join('\n').toStdString();
  EXPECT_TRUE(dump.filter(QStringLiteral("Selected range: loc=%1 len=%2").arg(words).arg(length)).size() == 1);
}

INSTANTIATE_TEST_SUITE_P(Editors, AccessibilityServiceHostTest,
                         ::testing::Values(Case{HostProcess::Toolkit::Qt, HostProcess::Field::Single},
                                           Case{HostProcess::Toolkit::Qt, HostProcess::Field::Multi},
                                           Case{HostProcess::Toolkit::Gtk, HostProcess::Field::Single},
                                           Case{HostProcess::Toolkit::Gtk, HostProcess::Field::Multi}),
                         caseName);

}  // namespace
}  // namespace zq
