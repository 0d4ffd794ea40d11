#include <functional>

#include "tests/app/accessibility/WriteFixture.h"

namespace zq::testsupport {
namespace {

using ax::Attribute;
using ax::Range;
using Host = platform::testing::FakeAxTree::Host;
using Profile = platform::testing::FakeAxTree::HostProfile;

enum class Write { axSmart, selectedText, plainPaste, deleteThenPaste, typing };

const char* writeName(Write w) {
  switch (w) {
    case Write::axSmart:
      return "insertByAXSmart";
    case Write::selectedText:
      return "replaceSelectedText";
    case Write::plainPaste:
      return "insertByPlainPaste";
    case Write::deleteThenPaste:
      return "insertByDeleteThenPaste";
    case Write::typing:
      return "insertByTyping";
  }
  return "";
}

// Forwards to a fake element, but a value set stores the value with its last character dropped
// (a half-done write).
class GarblingElement final : public ax::Element {
 public:
  explicit GarblingElement(std::shared_ptr<FakeAxElement> inner) : inner_(std::move(inner)) {}
  ax::Result copyAttributeValue(const QString& a) override { return inner_->copyAttributeValue(a); }
  ax::Result copyParameterizedAttributeValue(const QString& a, const ax::Value& p) override {
    return inner_->copyParameterizedAttributeValue(a, p);
  }
  ax::Error setAttributeValue(const QString& a, const ax::Value& v) override {
    if (a == Attribute::Value && !garbled_) {
      garbled_ = true;
      return inner_->setAttributeValue(a, std::get<QString>(v).chopped(1));
    }
    return inner_->setAttributeValue(a, v);
  }
  ax::Settable isAttributeSettable(const QString& a) override { return inner_->isAttributeSettable(a); }
  QStringList attributeNames() override { return inner_->attributeNames(); }
  int64_t processIdentifier() const override { return inner_->processIdentifier(); }
  bool isEqual(const Element& other) const override { return &other == this; }
  QString description() const override { return inner_->description(); }

 private:
  std::shared_ptr<FakeAxElement> inner_;
  bool garbled_ = false;
};

class WritePathsTest : public WriteFixture {
 protected:
  bool run(Write w, const QString& text = kRewrite, Range at = kBcd) {
    switch (w) {
      case Write::axSmart:
        return writer.insertByAXSmart(text, cascade.captureSelectionAXOnly());
      case Write::selectedText:
        return writer.replaceSelectedText(text);
      case Write::plainPaste:
        return writer.insertByPlainPaste(text);
      case Write::deleteThenPaste:
        return writer.insertByDeleteThenPaste(text, at.location, false);
      case Write::typing:
        return writer.insertByTyping(text);
    }
    return false;
  }
  // Lets delayed work (the clipboard restore, slow copies) run.
  void settle() { platform.scheduler.advance(std::chrono::milliseconds(2000)); }
};

// Every write over every kind of host: the text the host ends with, the keys it got, and the
// clipboard afterwards (the person's, image included, except after a plain paste, which leaves
// the rewrite there).
struct Row {
  const char* name;
  platform::testing::FakeAxTree::HostProfile profile;
  std::function<void(Host&, platform::testing::FakeKeyboardSynth&)> tweak;
  Write write;
  QString text;
  QStringList keys;
};

TEST_F(WritePathsTest, EveryWriteOnEveryHost) {
  const auto none = [](Host&, platform::testing::FakeKeyboardSynth&) {};
  const QString unchanged = kPersonText;
  const QStringList reselect5(5, QStringLiteral("Shift+Left"));
  const QList<Row> rows = {
      {"native", Profile::NativeTextField, none, Write::axSmart, kWritten, {}},
      {"native", Profile::NativeTextField, none, Write::selectedText, kWritten, {}},
      {"native", Profile::NativeTextField, none, Write::plainPaste, kWritten, QStringList{"Ctrl+V"} + reselect5},
      {"native", Profile::NativeTextField, none, Write::deleteThenPaste, kWritten, {"Backspace", "Ctrl+V", "Ctrl+C"}},
      {"native", Profile::NativeTextField, none, Write::typing, kWritten, QStringList{"Backspace", "type"} + reselect5},
      {"browser", Profile::BrowserTextArea, none, Write::axSmart, kWritten, {"Backspace", "Ctrl+V", "Ctrl+C"}},
      {"browser", Profile::BrowserTextArea, none, Write::selectedText, kWritten, {"Backspace", "Ctrl+V", "Ctrl+C"}},
      {"browser", Profile::BrowserTextArea, none, Write::deleteThenPaste, kWritten, {"Backspace", "Ctrl+V", "Ctrl+C"}},
      // Takes nothing at all: nothing is written twice, nothing of the person's is deleted.
      {"ignoring", Profile::IgnoringEditor, none, Write::axSmart, unchanged, {"Backspace", "Ctrl+V", "Ctrl+C", "type"}},
      {"ignoring",
       Profile::IgnoringEditor,
       none,
       Write::deleteThenPaste,
       unchanged,
       {"Backspace", "Ctrl+V", "Ctrl+C", "type"}},
      // Ignores accessibility writes, takes keys: the fallback paste writes the text once.
      {"ax-ignoring",
       Profile::NativeTextField,
       [](Host& h, platform::testing::FakeKeyboardSynth&) { h.text->setIgnoresWrites(true); },
       Write::axSmart,
       kWritten,
       {"Backspace", "Ctrl+V"}},
      {"ax-ignoring",
       Profile::NativeTextField,
       [](Host& h, platform::testing::FakeKeyboardSynth&) { h.text->setIgnoresWrites(true); },
       Write::selectedText,
       kWritten,
       {"Backspace", "Ctrl+V"}},
      // Only the selected text, kept selected after the write: proved by reading it back.
      {"selected-only", Profile::SelectedTextOnly,
       [](Host& h, platform::testing::FakeKeyboardSynth&) { h.text->setSelectsWrittenText(true); }, Write::axSmart,
       kWritten, reselect5},
      {"selected-only", Profile::SelectedTextOnly, none, Write::typing, kWritten,
       QStringList{"Backspace", "type"} + reselect5},
      {"slow-copy", Profile::SlowCopy, none, Write::deleteThenPaste, kWritten,
       QStringList{"Ctrl+C", "Ctrl+V"} + reselect5},
      // A terminal: its paste chord and typing only.
      {"terminal", Profile::Terminal, none, Write::axSmart, kWritten, {"Ctrl+V"}},
      {"terminal", Profile::Terminal, none, Write::plainPaste, kWritten, {"Ctrl+V"}},
      {"terminal", Profile::Terminal, none, Write::deleteThenPaste, kWritten, {"Ctrl+V"}},
      {"terminal", Profile::Terminal, none, Write::typing, kWritten, {"type"}},
      // Copies its line when nothing is selected: the probe sees "text", no Backspace follows.
      {"copy-line", Profile::NativeTextField,
       [](Host& h, platform::testing::FakeKeyboardSynth&) {
         h.text->setCopiesLineWhenNothingSelected(true);
         h.text->setExposesRange(false);
         h.text->setExposesSelectedText(false);
         h.text->setSelection({4, 0});
       },
       Write::typing, QStringLiteral("A\U0001F600 B\U0001F600 \u00e7dbcd efg"),
       QStringList{"Ctrl+C", "type"} + reselect5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + writeName(row.write));
    keys.clear();
    highlighter.clear();
    Host host = install(row.profile);
    row.tweak(host, keys);
    // Terminals paste at their command line's end.
    if (row.profile == Profile::Terminal) host.text->setSelection({4, 3});
    EXPECT_TRUE(run(row.write));
    settle();
    EXPECT_EQ(host.text->text(), row.text);
    EXPECT_EQ(keyNames(), row.keys);
    if (row.write == Write::plainPaste)
      EXPECT_EQ(pasteboard.string(), kRewrite);
    else
      EXPECT_EQ(pasteboard.contents(), personsClipboard());
  }
}

TEST_F(WritePathsTest, DeleteThenPasteKeepsItsTimesAndGivesTheClipboardBack) {
  Host host = install(Profile::BrowserTextArea);
  QStringList lines = logOf([&] { EXPECT_TRUE(writer.insertByDeleteThenPaste(kRewrite, 4, false)); });
  // Backspace, 40 ms, paste, 70 ms, the range restored, the verification copy.
  EXPECT_EQ(keyTimeline(), (QStringList{"Backspace@0", "Ctrl+V@40", "Ctrl+C@110"}));
  EXPECT_EQ(host.text->selection(), kRewriteRange);
  EXPECT_EQ(pasteboard.string(), kRewrite) << "the verification's copy, until the restore";
  platform.scheduler.advance(std::chrono::milliseconds(39));
  EXPECT_EQ(pasteboard.string(), kRewrite);
  platform.scheduler.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(pasteboard.contents(), personsClipboard());
  EXPECT_TRUE(lines.contains(
      QStringLiteral("[ZQ-Mac][Insert] host=org.example.Editor strategy=delete+plain-paste len=5 verified=1")));
  EXPECT_TRUE(
      lines.contains(QStringLiteral("[ZQ-Mac][Apply] host=org.example.Editor method=insertByDeleteThenPaste "
                                    "stage=finish success=1 strategy=delete+plain-paste verified=1")));
  ASSERT_EQ(highlighter.calls().size(), 1);
  EXPECT_EQ(highlighter.calls().first().range, kRewriteRange);
  EXPECT_DOUBLE_EQ(highlighter.calls().first().durationSeconds, 1.2);
}

TEST_F(WritePathsTest, WithoutAKnownStartDeleteThenPasteSelectsNothingByOffset) {
  // A capture through the copy knows the text but not its place: the paste goes over the host's
  // selection, and the written text is taken back from the caret, never from an offset (the start
  // of the field is not where the text was, and a copy of it would fail the verification and have
  // the text typed a second time there).
  struct Case {
    const char* name;
    Profile profile;
    bool pasteArrives;
  };
  const Case cases[] = {
      {"native field", Profile::NativeTextField, true},
      {"browser text area", Profile::BrowserTextArea, true},
      {"the paste never arrives", Profile::NativeTextField, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys.clear();
    Host host = install(c.profile);
    host.text->setIgnoresInput(!c.pasteArrives);
    EXPECT_TRUE(writer.insertByDeleteThenPaste(kRewrite, std::nullopt, false));
    settle();
    for (const FakeAxElement::Write& write : host.text->writes())
      EXPECT_NE(write.attribute, Attribute::SelectedTextRange) << "selected by offset";
    EXPECT_EQ(host.text->text(), c.pasteArrives ? kWritten : kPersonText);
    if (c.pasteArrives) {
      EXPECT_FALSE(keyNames().contains(QStringLiteral("type"))) << keyNames().join(',').toStdString();
      EXPECT_EQ(host.text->selectedText(), kRewrite) << "re-selected from the caret";
    }
    EXPECT_EQ(pasteboard.contents(), personsClipboard());
  }
}

TEST_F(WritePathsTest, SplicesAndReadBackOnAHostThatStoresLineBreaksAsLF) {
  Host host = install(Profile::NativeTextField, QStringLiteral("one\ntwo three"), Range{4, 3});
  host.text->setStoresLineBreaksAsLF(true);
  const QString rewrite = QStringLiteral("2\r\nlines");
  EXPECT_TRUE(writer.insertByAXSmart(rewrite, cascade.captureSelectionAXOnly()));
  EXPECT_EQ(host.text->text(), QStringLiteral("one\n2\nlines three"));
  EXPECT_EQ(host.text->selection(), (Range{4, 7})) << "length as the host stores it";
  EXPECT_TRUE(keys.posted().isEmpty());
}

TEST_F(WritePathsTest, APasteOnAHostThatStoresLineBreaksAsLFIsSelectedAsStoredAndWrittenOnce) {
  Host host = install(Profile::NativeTextField, QStringLiteral("one\ntwo three"), Range{4, 3});
  host.text->setStoresLineBreaksAsLF(true);
  const QString rewrite = QStringLiteral("2\r\nlines");
  EXPECT_TRUE(writer.insertByDeleteThenPaste(rewrite, 4, false));
  EXPECT_EQ(host.text->text(), QStringLiteral("one\n2\nlines three"));
  EXPECT_EQ(host.text->selection(), (Range{4, 7})) << "length as the host stores it, not a character beyond";
  EXPECT_EQ(keyNames(), (QStringList{"Backspace", "Ctrl+V", "Ctrl+C"})) << "verified: nothing typed";
}

// --- Faults of the plain reading, each with its fixture ---

TEST_F(WritePathsTest, ACapturedRangeIsSplicedOnlyWhenItWasTheSelectionAndStillHoldsIt) {
  Host host = install(Profile::NativeTextField);
  // The current-selection splice cannot run; the captured range must carry the write.
  host.text->setReadError(Attribute::SelectedTextRange, ax::Error::CannotComplete);
  host.text->setWriteError(Attribute::SelectedText, ax::Error::CannotComplete);

  // A clipboard capture's (0, length) is no place in the value.
  CapturedText copied = CapturedText::selectionOnly(QStringLiteral("bcd"));
  EXPECT_FALSE(writer.replaceSelectedTextInFull(0, 3, kRewrite, nullptr, copied.selectedText));
  EXPECT_EQ(host.text->text(), kPersonText);

  // Read from the selection, but the text moved since: refused.
  CapturedText moved{QStringLiteral("bcd"), kPersonText, kPersonText, Range{3, 3}, true};
  EXPECT_FALSE(writer.replaceSelectedTextInFull(3, 3, kRewrite, nullptr, moved.selectedText));
  EXPECT_EQ(host.text->text(), kPersonText);

  // Read from the selection and still there.
  CapturedText good{QStringLiteral("bcd"), kPersonText, kPersonText, kBcd, true};
  keys.clear();
  EXPECT_TRUE(writer.insertByAXSmart(kRewrite, good));
  EXPECT_EQ(host.text->text(), kWritten);
  EXPECT_TRUE(keys.posted().isEmpty());

  // insertByAXSmart never splices a clipboard capture's range: it goes on to the paste.
  Host again = install(Profile::NativeTextField);
  again.text->setReadError(Attribute::SelectedTextRange, ax::Error::CannotComplete);
  again.text->setWriteError(Attribute::SelectedText, ax::Error::CannotComplete);
  keys.clear();
  EXPECT_TRUE(writer.insertByAXSmart(kRewrite, CapturedText::selectionOnly(QStringLiteral("bcd"))));
  settle();
  EXPECT_EQ(again.text->text(), kWritten);
}

TEST_F(WritePathsTest, AValueSetIsJudgedByReadingItBack) {
  Host host = install(Profile::NativeTextField);
  host.text->setIgnoresWrites(true);
  QStringList lines = logOf([&] { EXPECT_FALSE(writer.replaceSelectedTextSmart(kRewrite, nullptr)); });
  EXPECT_TRUE(lines.contains(
      QStringLiteral("[ZQ-Mac][Apply] host=org.example.Editor method=replaceSelectedTextSmart stage=ax-set success=0 "
                     "reason=unchanged")));

  // A host that stores something else: the person's text is put back, and the chain goes on
  // from it (here to the paste).
  host.text->setIgnoresWrites(false);
  auto garbling = std::make_shared<GarblingElement>(host.text);
  std::static_pointer_cast<FakeAxElement>(tree.systemWide())
      ->setAttribute(Attribute::FocusedUIElement, ax::ElementRef(garbling));
  lines = logOf([&] { EXPECT_FALSE(writer.replaceSelectedTextSmart(kRewrite, nullptr)); });
  EXPECT_EQ(host.text->text(), kPersonText);
  EXPECT_TRUE(lines.contains(
      QStringLiteral("[ZQ-Mac][Apply] host=org.example.Editor method=replaceSelectedTextSmart stage=ax-set success=0 "
                     "reason=mismatch")));
}

TEST_F(WritePathsTest, AnIgnoredSelectedTextWriteIsPastedOverTheOriginalSelectionOnce) {
  Host host = install(Profile::NativeTextField);
  host.text->setIgnoresWrites(true);
  EXPECT_TRUE(writer.replaceSelectedText(kRewrite));
  settle();
  EXPECT_EQ(host.text->text(), kWritten);
  EXPECT_EQ(keys.pressCount(Key::V, Flag::Command), 1);
  EXPECT_EQ(keys.pressCount(Key::LeftArrow, Flag::Shift), 0) << "range restores only";
}

TEST_F(WritePathsTest, NoSecondCopyWhenTheHostDropsTheSelectionAndHasAValue) {
  // No range, a value: the value shows the write happened, the dropped selection does not
  // matter.
  Host host = install(Profile::NativeTextField);
  host.text->setExposesRange(false);
  EXPECT_TRUE(writer.replaceSelectedText(kRewrite));
  settle();
  EXPECT_EQ(host.text->text(), kWritten);
  EXPECT_EQ(keys.pressCount(Key::V, Flag::Command), 0);
  EXPECT_EQ(keys.pressCount(Key::LeftArrow, Flag::Shift), 5) << "re-selected once by keyboard";
}

TEST_F(WritePathsTest, AGuardRefusalDuringTheVerificationSendsNothingMore) {
  Host host = install(Profile::SlowCopy);
  host.text->setExposesRange(true);  // an accessibility selection, so the path deletes first
  host.text->setSettable(Attribute::SelectedTextRange, true);
  // The person switches application while the verification waits for the copy.
  platform.scheduler.after(std::chrono::milliseconds(150), [&] {
    workspace.addApplication({77, QStringLiteral("org.example.Other"), QStringLiteral("Other"), {}});
    workspace.bringToFront(77);
  });
  QStringList lines = logOf([&] { EXPECT_TRUE(writer.insertByDeleteThenPaste(kRewrite, 4, false)); });
  settle();
  EXPECT_EQ(keyNames(), (QStringList{"Backspace", "Ctrl+V", "Ctrl+C"}));
  EXPECT_TRUE(lines.contains(
      QStringLiteral("[ZQ-Mac][Apply] method=insertByDeleteThenPaste stage=verify-poll reason=host_changed "
                     "target=org.example.Editor")));
  EXPECT_EQ(pasteboard.contents(), personsClipboard());
}

TEST_F(WritePathsTest, AWritesOwnClipboardTextIsNotTakenForALateCopy) {
  // The typing's copy probe went unanswered (its copy comes only after the watch): the watch for
  // that late copy must not undo the next write's paste.
  install(Profile::SlowCopy);
  keys.setCopyDelay(WriteGuard::kLateCopyWatch + std::chrono::milliseconds(500));
  EXPECT_TRUE(writer.insertByTyping(QStringLiteral("first")));
  EXPECT_TRUE(writer.insertByPlainPaste(kRewrite));
  platform.scheduler.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(pasteboard.string(), kRewrite) << "a plain paste leaves the rewrite on the clipboard";
}

TEST_F(WritePathsTest, AFailedVerificationDeletesOnlyItsOwnPaste) {
  // The paste never arrives (the host ignores input) but the range restore selects the person's
  // text: the caret goes back to where the paste should have landed and the text is typed.
  Host host = install(Profile::NativeTextField);
  host.text->setIgnoresInput(true);
  keys.setCopyDelay(std::chrono::milliseconds(500));  // the verification cannot succeed
  EXPECT_TRUE(writer.insertByDeleteThenPaste(kRewrite, 4, false));
  EXPECT_EQ(keyNames(), (QStringList{"Backspace", "Ctrl+V", "Ctrl+C", "type"}))
      << "no Backspace over the person's text";
  EXPECT_EQ(host.text->selection(), (Range{4, 0})) << "the caret where the paste should have landed";
  settle();
  EXPECT_EQ(pasteboard.contents(), personsClipboard()) << "the late verification copy is undone";
}

TEST_F(WritePathsTest, AfterAKeyboardFallbackPasteTheTextIsNotReselectedTwice) {
  // No range, an accessibility write that fails: the paste path re-selects by keyboard; the
  // selected-text write must not press the same keys again.
  Host host = install(Profile::SelectedTextOnly);
  host.text->setWriteError(Attribute::SelectedText, ax::Error::CannotComplete);
  host.text->setSelectsWrittenText(false);
  EXPECT_TRUE(writer.replaceSelectedText(kRewrite));
  settle();
  EXPECT_EQ(host.text->text(), kWritten);
  EXPECT_EQ(keys.pressCount(Key::LeftArrow, Flag::Shift), 5);
  EXPECT_EQ(host.text->selectedText(), kRewrite);
}

TEST_F(WritePathsTest, PasswordFieldsAreNeverWritten) {
  // The field focused itself, and focused rows holding a "Password:" label before or after it.
  enum class Focus { field, rowLabelFirst, rowLabelAfter };
  for (Focus focus : {Focus::field, Focus::rowLabelFirst, Focus::rowLabelAfter}) {
    for (Write w : {Write::axSmart, Write::selectedText, Write::plainPaste, Write::deleteThenPaste, Write::typing}) {
      SCOPED_TRACE(std::string(writeName(w)) + " focus " + std::to_string(static_cast<int>(focus)));
      Host host = install(Profile::NativeTextField);
      auto secure = element(ax::Role::SecureTextField);
      secure->setText(QStringLiteral("hunter2"), Range{0, 7});
      auto label = element(ax::Role::StaticText);
      label->setText(QStringLiteral("Password:"), Range{0, 0});
      auto row = element(ax::Role::Group);
      if (focus == Focus::rowLabelFirst) row->appendChild(label);
      row->appendChild(secure);
      if (focus == Focus::rowLabelAfter) row->appendChild(label);
      tree.setFocused(focus == Focus::field ? secure : row);
      keys.clear();
      EXPECT_FALSE(run(w));
      EXPECT_TRUE(keys.posted().isEmpty());
      EXPECT_EQ(secure->text(), QStringLiteral("hunter2"));
      EXPECT_EQ(label->text(), QStringLiteral("Password:"));
      EXPECT_EQ(pasteboard.contents(), personsClipboard());
    }
  }
}

TEST_F(WritePathsTest, TheVerificationLineCarriesLengthsOnly) {
  Host host = install(Profile::SelectedTextOnly);
  QStringList lines = logOf([&] { writer.replaceSelectedText(kRewrite); });
  settle();
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains(QStringLiteral("bcd"))) << line.toStdString();
    EXPECT_FALSE(line.contains(kRewrite)) << line.toStdString();
  }
  EXPECT_TRUE(
      lines.contains(QStringLiteral("[ZQ-Mac][AX-Replace] Verification failed: expected 5 chars but got 0 chars")));
}

TEST_F(WritePathsTest, TerminalsNeverGetKeysThatEditTheirCommandLine) {
  Host host = install(Profile::Terminal);
  keys.setFrontChords(platform::KeyboardSynth::FrontChords::terminalWithoutCopy);
  EXPECT_FALSE(writer.insertByTyping(QStringLiteral("rm -rf x\nls")));
  EXPECT_TRUE(keys.posted().isEmpty());
  EXPECT_TRUE(writer.insertByDeleteThenPaste(kRewrite, 0, false));
  settle();
  EXPECT_EQ(keyNames(), QStringList{"Ctrl+V"});
  EXPECT_EQ(pasteboard.primaryString(), kRewrite) << "Shift+Insert pastes PRIMARY";
  EXPECT_EQ(host.text->text(), kWritten);
  EXPECT_EQ(pasteboard.contents(), personsClipboard());
}

TEST_F(WritePathsTest, TheProbeLeavesAnUntouchedClipboardAloneAndGivesAChangedOneBackWhole) {
  Host host = install(Profile::SlowCopy);
  host.text->setSelection({4, 0});
  const int writes = pasteboard.writeCount();
  int64_t baseline = pasteboard.changeCount();
  EXPECT_EQ(guard.detectSelection(baseline), WriteGuard::SelectionSeen::none);
  EXPECT_EQ(pasteboard.writeCount(), writes) << "nothing copied: nothing cleared or written";

  keys.setCopyDelay(std::chrono::milliseconds(0));
  host.text->setSelection(kBcd);
  baseline = pasteboard.changeCount();
  EXPECT_EQ(guard.detectSelection(baseline), WriteGuard::SelectionSeen::byCopyOnly);
  EXPECT_EQ(pasteboard.contents(), personsClipboard());
  EXPECT_EQ(baseline, pasteboard.changeCount());
}

}  // namespace
}  // namespace zq::testsupport
