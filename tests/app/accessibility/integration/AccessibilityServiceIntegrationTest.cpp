/*
 * Runs AccessibilityService against a real host for every host case. SetUp writes a desktop entry
 * for the Qt host into a temporary directory. It then builds the workspace over those entries, an
 * AtspiSystem that asks the workspace for the frontmost process, and the service over both. The
 * test starts the host with a known word selected and brings its focused field forward. It then
 * checks, in turn, the host's identity and classification, a capture context, text element
 * resolution and its selection, the search from the field's container, the web verdicts, and a
 * debug dump that must not reveal the selected text.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/accessibility/AXManager.h"
#include "app/accessibility/AccessibilityService.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/XdgDesktopEntries.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostCase.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/QtPrinters.h"

namespace zq {
namespace {

using ax::Attribute;
using testsupport::bringForwardAndFindFocusedField;
using testsupport::FocusWait;
using testsupport::hostCaseName;
using testsupport::HostProcess;
using testsupport::kEveryHostCase;

// Our own windows must be real ones on the session's display.
const bool kUseDisplay = testsupport::useSessionDisplay();

// The Qt host is known by the desktop entry whose StartupWMClass matches its window class; the
// GTK host by its application ID.
const QString kQtId = QString::fromLatin1(testsupport::kQtHostIdentifier);
const QString kGtkId = QString::fromLatin1(testsupport::kGtkHostIdentifier);

const QString kSingle = QStringLiteral("my zebra draft");
const QString kMulti = QStringLiteral("first line\nsecond with quokkas\nlast line");

using Case = testsupport::HostCase;

class AccessibilityServiceHostTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // Written before the workspace is made, since the workspace is handed the entries that read
    // this directory.
    ASSERT_TRUE(testsupport::writeQtHostDesktopEntry(dir.path() + "/applications"));
    workspace = std::make_unique<platform::X11Workspace>(&entries);
    ASSERT_TRUE(workspace->isConnected()) << "needs scripts/with-x-session";
    system = std::make_unique<ax::AtspiSystem>(
        ax::AtspiSystem::Options{[this] { return workspace->frontmostProcess(); }, {}, {}});
    service = std::make_unique<AccessibilityService>(*system, *workspace, preferences, scheduler);
  }

  QTemporaryDir dir;
  // dir is declared first, so its path already exists when this member is initialised.
  platform::XdgDesktopEntries entries{{dir.path() + "/applications"}};
  // Held by pointer so they are built in SetUp, after the desktop entry exists.
  std::unique_ptr<platform::X11Workspace> workspace;
  std::unique_ptr<ax::AtspiSystem> system;
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  // Declared last, so it is destroyed before the system and workspace it was given.
  std::unique_ptr<AccessibilityService> service;
};

TEST_P(AccessibilityServiceHostTest, KeyClassAndTextElementOfTheFrontmostHost) {
  const Case c = GetParam();
  const bool single = c.field == HostProcess::Field::Single;
  const QString text = single ? kSingle : kMulti;
  // Single line: "zebra" at 3, length 5. Multi-line: "quokkas" at 23, after "first line\n" (11
  // units) and "second with " (12 units), length 7.
  const int64_t words = text.indexOf(single ? QStringLiteral("zebra") : QStringLiteral("quokkas"));
  const int64_t length = single ? 5 : 7;

  HostProcess host;
  ASSERT_TRUE(host.start(c.toolkit, {kSingle, kMulti, c.field, ax::Range{words, length}}))
      << host.errorOutput().toStdString();
  const ax::ElementRef focused =
      bringForwardAndFindFocusedField(*workspace, *system, host.pid(), FocusWait::FocusedFieldAndFrontmost);
  ASSERT_TRUE(focused) << "the host never came to the front with a focused field";

  const QString expectedId = c.toolkit == HostProcess::Toolkit::Qt ? kQtId : kGtkId;
  const auto info = service->frontmostAppInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->bundleIdentifier, expectedId);
  EXPECT_FALSE(info->localizedName.isEmpty());
  EXPECT_EQ(service->currentHostKey(), expectedId) << "not a browser: the bare identifier";
  EXPECT_EQ(service->currentHostClassification().logDescription(), "friendly");
  const CaptureActivationContextRef context = service->beginCaptureContext();
  EXPECT_EQ(context->bundleIdentifier, expectedId);
  // The context is closed with the id it was opened under.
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
  // The search lists children by index range: the same objects as the whole list, cut at its end.
  const auto all = container->copyAttributeValue(Attribute::Children).as<ax::ElementList>();
  ASSERT_TRUE(all && !all->isEmpty());
  // ChildrenInRange {0, 1} must yield one element equal to the first of the whole list.
  const auto first =
      container->copyParameterizedAttributeValue(Attribute::ChildrenInRange, ax::Range{0, 1}).as<ax::ElementList>();
  ASSERT_TRUE(first && first->size() == 1);
  EXPECT_TRUE(ax::platformEqual(first->at(0), all->at(0)));
  // A length far past the end is cut off: with three children, {1, 1000} yields two.
  const auto rest =
      container->copyParameterizedAttributeValue(Attribute::ChildrenInRange, ax::Range{1, 1000}).as<ax::ElementList>();
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->size(), all->size() - 1);

  EXPECT_EQ(service->focusedWebAreaVerdict(), false) << "a native text field";
  EXPECT_EQ(service->isWebLikeHost(), false);

  // The developer dump runs against a real host and shows no text.
  QStringList dump;
  // Each line the dump produces is collected here.
  service->setDebugPrinter([&](const QString& line) { dump << line; });
  service->debugDumpFocusedElement();
  ASSERT_FALSE(dump.isEmpty());
  EXPECT_TRUE(dump.first().startsWith("[ZQ-Mac][AX-Debug] Focused element: "));
  EXPECT_TRUE(dump.contains("[ZQ-Mac][AX-Debug] Attributes for Focused:"));
  EXPECT_TRUE(dump.filter(text.mid(words, length)).isEmpty()) << dump.join('\n').toStdString();
  // Exactly one line gives the range, for example loc=3 len=5 on the single-line field: offsets
  // are shown, the text is not.
  EXPECT_TRUE(dump.filter(QStringLiteral("Selected range: loc=%1 len=%2").arg(words).arg(length)).size() == 1);
}

// The cases and their names come from kEveryHostCase and hostCaseName.
INSTANTIATE_TEST_SUITE_P(Editors, AccessibilityServiceHostTest, ::testing::ValuesIn(kEveryHostCase), hostCaseName);

}  // namespace
}  // namespace zq
