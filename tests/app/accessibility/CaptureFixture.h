#pragma once

#include <QHash>

#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "platform/testing/FakeKeyboardSynth.h"
#include "platform/testing/FakePasteboard.h"
#include "tests/app/accessibility/ReaderFixture.h"

namespace zq::testsupport {

// The capture paths over the fake tree, a fake keyboard that drives the focused fake host and a
// fake clipboard, all on the fixture's virtual time.
class CaptureFixture : public ReaderFixture {
 protected:
  CaptureFixture() { keys.attachHost(&tree, &pasteboard); }

  // Runs fn with standard output captured and answers its lines.
  template <typename Fn>
  QStringList logOf(Fn&& fn) {
    ::testing::internal::CaptureStdout();
    fn();
    return QString::fromStdString(::testing::internal::GetCapturedStdout()).split('\n', Qt::SkipEmptyParts);
  }
  static bool hasLineEnding(const QStringList& lines, const QString& ending) {
    for (const QString& line : lines)
      if (line.endsWith(ending)) return true;
    return false;
  }

  platform::testing::FakeKeyboardSynth keys{&platform.scheduler};
  platform::testing::FakePasteboard pasteboard;
  KeyboardInput keyboard{keys};
  ClipboardCapture clipboard{service, keyboard, pasteboard};
  CaptureCascade cascade{service, clipboard};
};

// An element that answers exactly the plain and parameterised attributes a test gives it.
class ScriptedElement final : public ax::Element {
 public:
  QHash<QString, ax::Result> plain;
  QHash<QString, ax::Result> parameterized;

  ax::Result copyAttributeValue(const QString& a) override {
    return plain.value(a, ax::Result::failure(ax::Error::AttributeUnsupported));
  }
  ax::Result copyParameterizedAttributeValue(const QString& a, const ax::Value&) override {
    return parameterized.value(a, ax::Result::failure(ax::Error::ParameterizedAttributeUnsupported));
  }
  ax::Error setAttributeValue(const QString&, const ax::Value&) override { return ax::Error::AttributeUnsupported; }
  ax::Settable isAttributeSettable(const QString&) override { return {ax::Error::Success, false}; }
  QStringList attributeNames() override { return plain.keys(); }
  int64_t processIdentifier() const override { return 4242; }
  bool isEqual(const Element& other) const override { return &other == this; }
  QString description() const override { return QStringLiteral("scripted"); }
};

}  // namespace zq::testsupport
