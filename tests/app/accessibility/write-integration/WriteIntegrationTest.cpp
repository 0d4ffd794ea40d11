#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <ostream>
#include <vector>

#include "app/accessibility/AXManager.h"
#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/KeyboardInput.h"
#include "app/accessibility/RecordingHighlighter.h"
#include "app/accessibility/TextWriter.h"
#include "app/accessibility/WriteGuard.h"
#include "app/accessibility/WrittenTextComparison.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/ForwardingElement.h"
#include "tests/integration/hosts/HostCase.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestImages.h"

namespace zq {
namespace {

using ax::Attribute;
using testsupport::bringForwardAndFindFocusedField;
using testsupport::FocusWait;
using testsupport::HostCase;
using testsupport::HostProcess;
using testsupport::waitUntil;

// Our clipboard must be the session's real one: the hosts paste from it.
const bool kUseDisplay = testsupport::useSessionDisplay();

// Real hosts answer in real time: how long the text, the selection and the clipboard may take to
// settle after the write returned (the person's clipboard comes back after a delay of its own).
constexpr std::chrono::milliseconds kSettleTimeout{5000};

// The person's text, the selection in it, the rewrite and what the field must hold afterwards.
struct Texts {
  QString person;
  ax::Range selection;
  QString rewrite;
  QString written;
};

// A character beyond U+FFFF before the selection and in the rewrite (UTF-16 and code-point
// offsets differ from there on) and one the keymap lacks.
const Texts kPlain{QStringLiteral("A\U0001F600 bcd efg"),
                   {4, 3},
                   QStringLiteral("B\U0001F600 \u00e7d"),
                   QStringLiteral("A\U0001F600 B\U0001F600 \u00e7d efg")};
// A rewrite with a CR LF into a multi-line field: the host may keep it as one break of its own.
const Texts kCrLf{QStringLiteral("A\U0001F600 bcd efg\nlast line"),
                  {4, 3},
                  QStringLiteral("B\U0001F600\r\n\u00e7d"),
                  QStringLiteral("A\U0001F600 B\U0001F600\r\n\u00e7d efg\nlast line")};

enum class Write { axSmart, selectedText, plainPaste, deleteThenPaste, typing };
constexpr Write kEveryWrite[] = {Write::axSmart, Write::selectedText, Write::plainPaste, Write::deleteThenPaste,
                                 Write::typing};

// How the writer sees the host: as it is, or through an interface that accepts every text write
// and changes nothing (as some editors do), so that only the fallbacks can write.
enum class Access { direct, ignoringWrites };

struct WriteCase {
  HostCase host;
  Write write;
  Access access = Access::direct;
  bool crLf = false;
};

const char* writeName(Write w) {
  switch (w) {
    case Write::axSmart:
      return "AXSmart";
    case Write::selectedText:
      return "SelectedText";
    case Write::plainPaste:
      return "PlainPaste";
    case Write::deleteThenPaste:
      return "DeleteThenPaste";
    case Write::typing:
      return "Typing";
  }
  return "";
}

bool writesThroughAccessibility(Write w) { return w == Write::axSmart || w == Write::selectedText; }

// Every write into every host field; the writes that go through accessibility also behind an
// interface that ignores them; every write a CR LF into the multi-line fields.
std::vector<WriteCase> everyWriteCase() {
  std::vector<WriteCase> cases;
  for (const HostCase& host : testsupport::kEveryHostCase) {
    for (Write write : kEveryWrite) {
      cases.push_back({host, write});
      if (writesThroughAccessibility(write)) cases.push_back({host, write, Access::ignoringWrites});
    }
  }
  for (const HostCase& host : testsupport::kEveryHostCase) {
    if (host.field != HostProcess::Field::Multi) continue;
    for (Write write : kEveryWrite) cases.push_back({host, write, Access::direct, true});
  }
  return cases;
}

std::string writeCaseName(const ::testing::TestParamInfo<WriteCase>& info) {
  const WriteCase& c = info.param;
  std::string name = testsupport::hostCaseName({c.host, info.index}) + "_" + writeName(c.write);
  if (c.access == Access::ignoringWrites) name += "_WritesIgnored";
  if (c.crLf) name += "_CrLf";
  return name;
}

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << testsupport::hostCaseName({c.host, 0}) << ' ' << writeName(c.write)
      << (c.access == Access::ignoringWrites ? " writes ignored" : "") << (c.crLf ? " CR LF" : "");
}

// Accepts every write of text and leaves the text as it was; selections still move.
class WriteIgnoringElement final : public testsupport::ForwardingElement<WriteIgnoringElement> {
 public:
  using ForwardingElement::ForwardingElement;
  ax::Error setAttributeValue(const QString& a, const ax::Value& v) override {
    if (a == Attribute::Value || a == Attribute::SelectedText) return ax::Error::Success;
    return ForwardingElement::setAttributeValue(a, v);
  }
};

QByteArray pngBytes() { return zq::testsupport::smallPngBytes(Qt::blue); }

const QString kPersonsClipboardText = QStringLiteral("my own words");

class WriteIntegrationTest : public ::testing::TestWithParam<WriteCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
    ASSERT_TRUE(synth.isConnected()) << "needs the XTest extension";
  }
  void TearDown() override { synth.restoreSpareKeycodes(); }

  bool write(TextWriter& writer, const Texts& t) {
    switch (GetParam().write) {
      case Write::axSmart: {
        CapturedText captured{t.person.mid(t.selection.location, t.selection.length), t.person, t.person, t.selection,
                              true};
        return writer.insertByAXSmart(t.rewrite, captured);
      }
      case Write::selectedText:
        return writer.replaceSelectedText(t.rewrite);
      case Write::plainPaste:
        return writer.insertByPlainPaste(t.rewrite);
      case Write::deleteThenPaste:
        return writer.insertByDeleteThenPaste(t.rewrite, t.selection.location, false);
      case Write::typing:
        return writer.insertByTyping(t.rewrite);
    }
    return false;
  }

  platform::X11Workspace workspace;
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}}};
  testsupport::ForwardingSystem<WriteIgnoringElement> ignoring{atspi};
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  platform::XTestKeyboardSynth synth;
  KeyboardInput keyboard{synth};
  // Only the host's own late copy is undone: the clipboard owner is asked of the server.
  platform::QtPasteboard pasteboard{{}, nullptr, nullptr, [this] { return workspace.clipboardOwnerProcess(); }};
  RecordingHighlighter highlighter;
  HostProcess host;
};

TEST_P(WriteIntegrationTest, WritesTheRewriteOnceOverTheSelectionAndSelectsIt) {
  const WriteCase& c = GetParam();
  const Texts& t = c.crLf ? kCrLf : kPlain;
  const bool single = c.host.field == HostProcess::Field::Single;
  HostProcess::Options options;
  options.single = single ? t.person : QStringLiteral("other");
  options.multi = single ? QStringLiteral("other") : t.person;
  options.focus = c.host.field;
  options.selection = t.selection;
  ASSERT_TRUE(host.start(c.host.toolkit, options)) << host.errorOutput().toStdString();
  const ax::ElementRef focused =
      bringForwardAndFindFocusedField(workspace, atspi, host.pid(), FocusWait::FocusedFieldAndFrontmost);
  ASSERT_TRUE(focused) << "no focused field of the host";
  AccessibilityService reader(atspi, workspace, preferences, scheduler);
  ax::ElementRef field = reader.resolveTextElement(focused, AccessibilityService::kResolveDepth);
  if (!field) field = focused;
  ASSERT_EQ(reader.valueString(field), t.person);

  auto* mine = new QMimeData();
  mine->setData(QStringLiteral("image/png"), pngBytes());
  mine->setText(kPersonsClipboardText);
  QGuiApplication::clipboard()->setMimeData(mine);

  AccessibilityService service(c.access == Access::direct ? static_cast<ax::System&>(atspi) : ignoring, workspace,
                               preferences, scheduler);
  WriteGuard guard(service, keyboard, pasteboard, highlighter);
  TextWriter writer(guard);
  EXPECT_TRUE(write(writer, t));

  // Exactly once, at the selection: the person's text around it untouched.
  QString value;
  EXPECT_TRUE(waitUntil(
      [&] {
        value = reader.valueString(field).value_or(QString());
        return WrittenTextComparison::same(value, t.written);
      },
      kSettleTimeout))
      << "field holds \"" << value.toStdString() << "\"";
  QString selected;
  EXPECT_TRUE(waitUntil(
      [&] {
        selected = AXManager::selectedText(field).value_or(QString());
        return WrittenTextComparison::same(selected, t.rewrite);
      },
      kSettleTimeout))
      << "selected: \"" << selected.toStdString() << "\"";

  // The plain paste leaves the rewrite on the clipboard; every other write gives the person's
  // clipboard back whole, or never touched it.
  const bool rewriteStays = c.write == Write::plainPaste;
  const auto clipboardSettled = [&] {
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    if (!now) return false;
    if (rewriteStays) return now->text() == t.rewrite;
    return now->text() == kPersonsClipboardText && now->data(QStringLiteral("image/png")) == pngBytes();
  };
  EXPECT_TRUE(waitUntil(clipboardSettled, kSettleTimeout))
      << "clipboard holds \"" << QGuiApplication::clipboard()->text().toStdString() << "\"";
  // Nothing more arrives later (a late copy restore, a second paste).
  waitUntil([] { return false; }, WriteGuard::kLateCopyWatch);
  EXPECT_TRUE(WrittenTextComparison::same(reader.valueString(field).value_or(QString()), t.written));
  EXPECT_TRUE(clipboardSettled());
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteIntegrationTest, ::testing::ValuesIn(everyWriteCase()), writeCaseName);

}  // namespace
}  // namespace zq
