#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"

using namespace zq;
using zq::testsupport::bringForwardAndFindFocusedField;
using zq::testsupport::FocusWait;
using zq::testsupport::HostProcess;
using zq::testsupport::waitUntil;

namespace {

// Our clipboard must be the session's real one.
const bool kUseDisplay = zq::testsupport::useSessionDisplay();

constexpr std::chrono::milliseconds kTextTimeout{5000};

const QString kText = QStringLiteral("Hello world again");
constexpr ax::Range kWorld{6, 5};

// Hides every text attribute of the host's elements, so the capture cannot read through
// accessibility and must copy.
class TextHidingElement final : public ax::Element {
 public:
  explicit TextHidingElement(ax::ElementRef inner) : inner_(std::move(inner)) {}
  static ax::ElementRef wrap(const ax::ElementRef& e) { return e ? std::make_shared<TextHidingElement>(e) : e; }

  ax::Result copyAttributeValue(const QString& a) override {
    if (hidden(a)) return ax::Result::failure(ax::Error::AttributeUnsupported);
    return wrapResult(inner_->copyAttributeValue(a));
  }
  ax::Result copyParameterizedAttributeValue(const QString& a, const ax::Value&) override {
    (void)a;
    return ax::Result::failure(ax::Error::ParameterizedAttributeUnsupported);
  }
  ax::Error setAttributeValue(const QString& a, const ax::Value& v) override { return inner_->setAttributeValue(a, v); }
  ax::Settable isAttributeSettable(const QString& a) override { return inner_->isAttributeSettable(a); }
  QStringList attributeNames() override { return inner_->attributeNames(); }
  int64_t processIdentifier() const override { return inner_->processIdentifier(); }
  bool isEqual(const Element& other) const override {
    const auto* o = dynamic_cast<const TextHidingElement*>(&other);
    return o && inner_->isEqual(*o->inner_);
  }
  QString description() const override { return inner_->description(); }

 private:
  static bool hidden(const QString& a) {
    using ax::Attribute;
    return a == Attribute::Value || a == Attribute::SelectedText || a == Attribute::SelectedTextRange ||
           a == Attribute::NumberOfCharacters || a == Attribute::SelectedTextMarkerRange;
  }
  static ax::Result wrapResult(ax::Result r) {
    if (auto* e = std::get_if<ax::ElementRef>(&r.value)) *e = wrap(*e);
    if (auto* list = std::get_if<ax::ElementList>(&r.value))
      for (auto& e : *list) e = wrap(e);
    return r;
  }
  ax::ElementRef inner_;
};

class TextHidingSystem final : public ax::System {
 public:
  explicit TextHidingSystem(ax::System& inner) : inner_(inner) {}
  ax::ElementRef systemWide() override { return TextHidingElement::wrap(inner_.systemWide()); }
  ax::ElementRef applicationElement(int64_t pid) override {
    return TextHidingElement::wrap(inner_.applicationElement(pid));
  }
  bool isTrusted(bool prompt) override { return inner_.isTrusted(prompt); }

 private:
  ax::System& inner_;
};

QByteArray pngBytes() {
  QImage image(6, 4, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class CaptureIntegrationTest : public ::testing::TestWithParam<HostProcess::Toolkit> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
    ASSERT_TRUE(synth.isConnected()) << "needs the XTest extension";
  }

  // Starts the host with the single-line field focused and waits until accessibility sees it.
  void startHost(const QString& text, std::optional<ax::Range> selection) {
    HostProcess::Options options;
    options.single = text;
    options.multi = QStringLiteral("other");
    options.selection = selection;
    ASSERT_TRUE(host.start(GetParam(), options)) << host.errorOutput().toStdString();
    field = bringForwardAndFindFocusedField(workspace, atspi, host.pid(), FocusWait::FocusedFieldAndFrontmost);
    ASSERT_TRUE(field) << "no focused field of the host";
  }

  platform::X11Workspace workspace;
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}}};
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  platform::XTestKeyboardSynth synth;
  KeyboardInput keyboard{synth};
  platform::QtPasteboard pasteboard;
  HostProcess host;
  ax::ElementRef field;
};

TEST_P(CaptureIntegrationTest, CapturesTheSelectionThroughAccessibility) {
  startHost(kText, kWorld);
  AccessibilityService service(atspi, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);
  const auto captured = cascade.captureSelectionAXOnly();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->selectedText, QStringLiteral("world"));
  EXPECT_EQ(captured->range, kWorld);
  EXPECT_EQ(captured->fullText, kText);
}

TEST_P(CaptureIntegrationTest, CopiesWhenTheTextIsHiddenAndGivesThePersonsClipboardBack) {
  startHost(kText, kWorld);
  auto* mine = new QMimeData();
  mine->setData(QStringLiteral("image/png"), pngBytes());
  mine->setText(QStringLiteral("my own words"));
  QGuiApplication::clipboard()->setMimeData(mine);

  TextHidingSystem hiding(atspi);
  AccessibilityService service(hiding, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);
  const auto captured = cascade.captureSelection();
  ASSERT_TRUE(captured) << "the host did not copy";
  EXPECT_EQ(*captured, CapturedText::selectionOnly(QStringLiteral("world")));

  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->text(), QStringLiteral("my own words"));
  EXPECT_EQ(now->data(QStringLiteral("image/png")), pngBytes());
}

TEST_P(CaptureIntegrationTest, TypesTextTheKeymapLacks) {
  startHost(QString(), std::nullopt);
  const QString typed = QStringLiteral("h\u00e9llo \U0001F600");
  keyboard.typeText(typed);
  QString value;
  EXPECT_TRUE(waitUntil(
      [&] {
        value = field->copyAttributeValue(ax::Attribute::Value).string().value_or(QString());
        return value == typed;
      },
      kTextTimeout))
      << "field holds \"" << value.toStdString() << "\"";
  synth.restoreSpareKeycodes();
}

TEST_P(CaptureIntegrationTest, ModifiersStillHeldFromTheHotKeyDoNotLeakIntoTypingAndStayHeld) {
  startHost(QString(), std::nullopt);
  // The person's hand is still on the hot key's Shift.
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("shift")}), 0);
  ASSERT_TRUE(waitUntil([&] { return synth.heldModifiers() & platform::KeyboardSynth::Flag::Shift; }, kTextTimeout));
  keyboard.typeText(QStringLiteral("abc"));
  QString value;
  EXPECT_TRUE(waitUntil(
      [&] {
        value = field->copyAttributeValue(ax::Attribute::Value).string().value_or(QString());
        return value == QStringLiteral("abc");
      },
      kTextTimeout))
      << "field holds \"" << value.toStdString() << "\"";
  EXPECT_TRUE(synth.heldModifiers() & platform::KeyboardSynth::Flag::Shift) << "given back to the person";
  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift")});
}

INSTANTIATE_TEST_SUITE_P(Hosts, CaptureIntegrationTest,
                         ::testing::Values(HostProcess::Toolkit::Qt, HostProcess::Toolkit::Gtk),
                         [](const auto& info) { return std::string(HostProcess::name(info.param)); });

}  // namespace
