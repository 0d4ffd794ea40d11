/*
 * Checks when the capture cascade may believe a host's accessibility selection and when it must
 * not, over the fake accessibility tree, keyboard and pasteboard that CaptureFixture provides.
 * Each test shapes a host, then calls the full capture, which may fall back to a copy keystroke or
 * to PRIMARY, and usually the accessibility-only capture, which has no fallback and returns
 * nothing instead. Results are checked together with the log lines written during the call, the
 * keystrokes sent and the person's pasteboard. The cases are a caret that disowns the reported
 * range, password fields below the focus, terminals without a copy chord, selections split across
 * sibling paragraphs, PRIMARY that disagrees, and offsets counted in another unit.
 */
#include <gtest/gtest.h>

#include "platform/ax/TextOffsets.h"
#include "tests/app/accessibility/CaptureFixture.h"

// Hosts whose accessibility selection is wrong in ways one read cannot see, password fields out
// of sight of the focus, and terminals that must never get a copy keystroke.

namespace zq::testsupport {
namespace {

using ax::Attribute;
using ax::Role;
using platform::KeyboardSynth;
using platform::Pasteboard;
using platform::testing::FakeAxTree;
using platform::testing::FakePasteboard;
using Profile = FakeAxTree::HostProfile;
using Key = KeyboardSynth::Key;
using Flag = KeyboardSynth::Flag;
using Unit = ax::TextOffsets::Unit;

// Mixes one-unit text with an emoji outside the BMP, so UTF-16 and code-point offsets part after
// it: "more" starts at 19 in UTF-16 units (H0 … ö7 … emoji 12–13, space 14, "and " 15–18) but at
// 18 in code points.
const QString kDocument = QStringLiteral("Hello w\u00f6rld \U0001F600 and more text here.\nSecond line.");
const QString kEmoji = QStringLiteral("\U0001F600");

// Uses QString::indexOf, so the location is the first match in UTF-16 units (-1 if absent). For
// example, rangeOf(kDocument, "more") gives {19, 4}.
ax::Range rangeOf(const QString& text, const QString& part) { return {text.indexOf(part), part.size()}; }

// Builds one plain-text entry, UTF-8 encoded, in the form the fake keyboard's copy places on the
// pasteboard.
Pasteboard::Contents plainText(const QString& text) { return {{{FakePasteboard::kPlainText, text.toUtf8()}}}; }

class SelectionTrustTest : public CaptureFixture {
 protected:
  // The person's own pasteboard text "mine" lets each test prove that no capture left its copy
  // behind.
  void SetUp() override {
    front(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
    pasteboard.setString(QStringLiteral("mine"));
  }

  // Pairs a capture's result with the log lines written while it ran, so expectations can print
  // the log on failure.
  struct Run {
    std::optional<CapturedText> result;
    QStringList log;
  };
  Run full() {
    Run run;
    run.log = logOf([&] { run.result = cascade.captureSelection(); });
    return run;
  }
  Run axOnly() {
    Run run;
    run.log = logOf([&] { run.result = cascade.captureSelectionAXOnly(); });
    return run;
  }
  static QString joined(const QStringList& log) { return log.join('\n'); }
};

// Covers a selection whose accessibility range is trusted only when nothing contradicts it. A
// caret that is present must sit at one end of the reported range, or the cascade copies instead.
TEST_F(SelectionTrustTest, ASelectionTheCaretDisownsIsCopiedInsteadAndTheAXOnlyCaptureGivesNothing) {
  const ax::Range more = rangeOf(kDocument, QStringLiteral("more"));
  const int64_t moreEnd = more.location + more.length;
  struct Case {
    const char* name;
    ax::Range reported;
    std::optional<double> caret;  // nothing: the element reports no caret
    bool trusted;
  };
  // With more = {19,4} and moreEnd = 23: {18,4} ends at 22, so caret 23 touches neither end and
  // the range is untrusted. {0,0} is untrusted for the same reason. A caret of -1 or none leaves
  // nothing to contradict, so even the off-by-one range is kept. Caret 23 or 19 matches an end, so
  // the range is trusted.
  const Case cases[] = {
      {"off by one from the caret", {more.location - 1, 4}, double(moreEnd), false},
      {"[0,0) with the caret elsewhere", {0, 0}, double(moreEnd), false},
      {"no caret (-1) keeps the selection", {more.location - 1, 4}, -1.0, true},
      {"no caret at all keeps the selection", {more.location - 1, 4}, std::nullopt, true},
      {"caret at the end", more, double(moreEnd), true},
      {"caret at the start", more, double(more.location), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case installs a fresh host. Copy requests accumulate across cases, hence the per-case
    // baseline below.
    FakeAxTree::Host host = tree.installHost(Profile::NativeTextField, kDocument, c.reported);
    if (c.caret)
      host.text->setAttribute(Attribute::CaretOffset, *c.caret);
    else
      host.text->setReadError(Attribute::CaretOffset, ax::Error::NoValue);
    // The host's copy has the right text, as real ones did.
    keys.setCopyContents(plainText(QStringLiteral("more")));
    // In the trusted no-caret cases this is " mor", the host's own off-by-one reading, which is
    // accepted because nothing disproves it.
    const QString reportedText = kDocument.mid(c.reported.location, c.reported.length);
    const int copiesBefore = keys.copyRequests();

    const Run copied = full();
    const Run axRead = axOnly();
    // A trusted selection comes from accessibility alone: both routes agree and no copy keystroke
    // is sent.
    if (c.trusted) {
      ASSERT_TRUE(copied.result);
      EXPECT_EQ(copied.result->selectedText, reportedText);
      EXPECT_EQ(copied.result->range, c.reported);
      EXPECT_EQ(axRead.result, copied.result);
      EXPECT_EQ(keys.copyRequests(), copiesBefore);
      continue;
    }
    // The fallback result carries only the copied text, with no range to splice.
    EXPECT_EQ(copied.result, CapturedText::selectionOnly(QStringLiteral("more"), CapturedText::Origin::hostSelection))
        << joined(copied.log).toStdString();
    EXPECT_TRUE(hasLineEnding(copied.log, " stage=selectionUnreadable check=caret"));
    EXPECT_TRUE(hasLineEnding(copied.log, " stage=fallback-dispatch"));
    EXPECT_TRUE(hasLineEnding(copied.log, " stage=fallback-result len=4"));
    EXPECT_TRUE(copied.log.filter(" stage=selectedRange").isEmpty()) << "the wrong selection is never logged as read";
    EXPECT_EQ(axRead.result, std::nullopt);
    EXPECT_TRUE(hasLineEnding(axRead.log, " stage=ax-only-selectionUnreadable check=caret"));
    // The full capture copies once per case. The accessibility-only one never copies.
    EXPECT_EQ(keys.copyRequests(), copiesBefore + 1) << "only the full capture copies";
    // The fallback copy must not leave its text on the person's pasteboard.
    EXPECT_EQ(pasteboard.string(), QStringLiteral("mine"));
  }
}

TEST_F(SelectionTrustTest, AnyRouteFindsAPasswordFieldUnderTheFocusBeforeAnyKeystroke) {
  // A list row holding a password entry, a frame two levels above one, and a password field
  // that answers no text at all (an empty value and a selection beyond it).
  auto password = [] {
    // A fresh element on each call, since an element can sit under only one parent here.
    FakeRef field = element(Role::SecureTextField);
    field->setText(QStringLiteral("hunter2"), {0, 7});
    return field;
  };
  FakeRef row = element(Role::Group);
  row->appendChild(password());
  FakeRef frame = element(Role::Window);
  FakeRef form = element(Role::Group);
  frame->appendChild(form);
  form->appendChild(password());
  // Found by its role alone: its value is empty and reading its range fails.
  FakeRef quiet = element(Role::SecureTextField);
  quiet->setAttribute(Attribute::Value, QString());
  quiet->setReadError(Attribute::SelectedTextRange, ax::Error::CannotComplete);
  FakeRef around = element(Role::Window);
  around->appendChild(quiet);
  // Rows where a "Password:" label is the first text below the focus, or comes after the entry,
  // and a form whose label sits a level above its entry: the first text found is not what counts.
  auto label = [] {
    FakeRef text = element(Role::StaticText);
    text->setAttribute(Attribute::Value, QStringLiteral("Password:"));
    return text;
  };
  FakeRef labelFirst = element(Role::Group);
  labelFirst->appendChild(label());
  labelFirst->appendChild(password());
  FakeRef labelAfter = element(Role::Group);
  labelAfter->appendChild(password());
  labelAfter->appendChild(label());
  FakeRef labelAbove = element(Role::Window);
  FakeRef box = element(Role::Group);
  labelAbove->appendChild(label());
  labelAbove->appendChild(box);
  box->appendChild(password());
  const Pasteboard::Contents before = pasteboard.contents();
  const int writes = pasteboard.writeCount();

  // Six focus shapes times four capture routes. Each call must return nothing and log the
  // secure-field line exactly once, wherever the field or its label sits.
  for (const FakeRef& focus : {row, frame, around, labelFirst, labelAfter, labelAbove}) {
    tree.setFocused(focus);
    for (const auto& capture : std::initializer_list<std::function<std::optional<CapturedText>()>>{
             [&] { return cascade.captureSelection(); }, [&] { return cascade.captureSelectionAXOnly(); },
             [&] { return clipboard.captureSelectionByClipboard(); },
             [&] { return clipboard.clipboardCopyWorkflow(); }}) {
      std::optional<CapturedText> result;
      const QStringList log = logOf([&] { result = capture(); });
      EXPECT_FALSE(result) << focus->description().toStdString();
      EXPECT_EQ(log.count(ClipboardCapture::kSecureFieldResolvedLine), 1) << joined(log).toStdString();
    }
  }
  // Checked after all 24 calls: no route sent any key or touched the pasteboard.
  EXPECT_TRUE(keys.events().isEmpty()) << "no keystroke of any kind";
  EXPECT_EQ(pasteboard.writeCount(), writes);
  EXPECT_EQ(pasteboard.contents(), before);
}

// Unlike the rows above, here the focused element holds the selection itself, so a password field
// deeper in it does not block the read.
TEST_F(SelectionTrustTest, AFocusedDocumentCarryingTheSelectionIsReadThoughALoginFormSitsBelowIt) {
  // The keystroke and the reads act on the document's own selection, never on a field in it.
  const ax::Range more = rangeOf(kDocument, QStringLiteral("more"));
  FakeRef document = textElement(Role::WebArea, kDocument, more);
  FakeRef form = element(Role::Group);
  document->appendChild(form);
  FakeRef password = element(Role::SecureTextField);
  password->setText(QStringLiteral("hunter2"), {0, 7});
  form->appendChild(password);
  tree.setFocused(document);
  const Run run = axOnly();
  ASSERT_TRUE(run.result) << joined(run.log).toStdString();
  EXPECT_EQ(run.result->selectedText, QStringLiteral("more"));
  EXPECT_EQ(run.result->range, more);
}

TEST_F(SelectionTrustTest, TerminalsWithoutACopyChordAreReadFromPrimaryWithoutAKeystroke) {
  tree.installHost(Profile::Terminal, QStringLiteral("$ cat notes"), {2, 3});
  keys.setFrontChords(KeyboardSynth::FrontChords::terminalWithoutCopy);
  const int writes = pasteboard.writeCount();

  // "selected in the terminal" is 24 characters, matching len=24 in the log line below. The owner
  // is the front application's pid.
  pasteboard.selectPrimary(QStringLiteral("selected in the terminal"), kPid);
  Run run = full();
  EXPECT_EQ(run.result, CapturedText::selectionOnly(QStringLiteral("selected in the terminal"),
                                                    CapturedText::Origin::hostSelection));
  EXPECT_TRUE(run.log.contains("[ZQ-Mac][Capture] stage=primary-read len=24")) << joined(run.log).toStdString();
  // Log lines carry lengths, never the selected text.
  EXPECT_TRUE(run.log.filter("selected in").isEmpty()) << "never the text";
  EXPECT_EQ(
      clipboard.captureSelectionByClipboard(),
      CapturedText::selectionOnly(QStringLiteral("selected in the terminal"), CapturedText::Origin::hostSelection));

  // PRIMARY held by another application is not this terminal's selection.
  pasteboard.selectPrimary(QStringLiteral("from elsewhere"), kPid + 1);
  run = full();
  EXPECT_EQ(run.result, std::nullopt);
  EXPECT_TRUE(run.log.contains("[ZQ-Mac][Capture] stage=primary-unavailable reason=notOwnedByFrontmost"));
  pasteboard.clearPrimary();
  // With PRIMARY cleared, and no copy chord to fall back on, the clipboard workflow gives nothing
  // too.
  EXPECT_EQ(clipboard.clipboardCopyWorkflow(), std::nullopt);

  EXPECT_TRUE(keys.events().isEmpty()) << "no copy chord, not even Ctrl+Shift+C";
  EXPECT_EQ(pasteboard.writeCount(), writes);
  EXPECT_EQ(pasteboard.string(), QStringLiteral("mine"));
}

TEST_F(SelectionTrustTest, ASelectionAcrossSiblingParagraphsIsCopied) {
  // An office document: each paragraph its own text object, "here.\nSecond" selected across two.
  FakeRef window = element(Role::Window);
  FakeRef document = element(Role::Group);
  window->appendChild(document);
  // "Hello more text here." selected at {16,5} is "here.", and the next paragraph's {0,6} is
  // "Second". The focused paragraph alone would give only "Second", so the cascade copies.
  FakeRef first = textElement(Role::Group, QStringLiteral("Hello more text here."), {16, 5});
  FakeRef second = textElement(Role::Group, QStringLiteral("Second line."), {0, 6});
  FakeRef third = textElement(Role::Group, QStringLiteral("Third."), {0, 0});
  for (const FakeRef& paragraph : {first, second, third}) document->appendChild(paragraph);
  tree.addApplication(kPid, window);
  tree.setFocused(second);
  keys.setCopyContents(plainText(QStringLiteral("here.\nSecond")));

  Run run = full();
  EXPECT_EQ(run.result,
            CapturedText::selectionOnly(QStringLiteral("here.\nSecond"), CapturedText::Origin::hostSelection));
  EXPECT_TRUE(hasLineEnding(run.log, " stage=selectionUnreadable check=siblings")) << joined(run.log).toStdString();
  run = axOnly();
  EXPECT_EQ(run.result, std::nullopt);
  EXPECT_TRUE(hasLineEnding(run.log, " stage=ax-only-selectionUnreadable check=siblings"));

  // Once the other paragraph holds no selection, the focused one is the whole of it.
  first->setSelection({3, 0});
  EXPECT_EQ(cascade.captureSelectionAXOnly()->selectedText, QStringLiteral("Second"));

  // Single-line fields side by side each keep a selection of their own.
  FakeRef form = element(Role::Group);
  FakeRef name = textElement(Role::TextField, QStringLiteral("Ada"), {0, 3});
  FakeRef city = textElement(Role::TextField, QStringLiteral("London"), {0, 6});
  form->appendChild(name);
  form->appendChild(city);
  tree.setFocused(city);
  EXPECT_EQ(cascade.captureSelectionAXOnly()->selectedText, QStringLiteral("London"));
}

TEST_F(SelectionTrustTest, PrimaryOfTheApplicationInFrontMustAgreeWithTheAccessibilitySelection) {
  const QString text = QStringLiteral("first line\r\nsecond line");
  // The selection "line\r\nsecond" is {6,12} in UTF-16 units.
  const ax::Range selection = rangeOf(text, QStringLiteral("line\r\nsecond"));
  struct Case {
    const char* name;
    std::optional<QString> primary;
    int64_t owner;
    bool accessibilityRoute;
  };
  // Only a PRIMARY that the front application owns and that differs in more than line breaks
  // overrules the accessibility range. PRIMARY owned by another application, or no PRIMARY at all,
  // leaves the range in charge.
  const Case cases[] = {
      {"equal", QStringLiteral("line\r\nsecond"), kPid, true},
      {"line breaks differ only", QStringLiteral("line\nsecond"), kPid, true},
      {"different", QStringLiteral("line"), kPid, false},
      {"owned by another application", QStringLiteral("something else"), kPid + 7, true},
      {"no PRIMARY at all", std::nullopt, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.installHost(Profile::NativeTextField, text, selection);
    if (c.primary)
      pasteboard.selectPrimary(*c.primary, c.owner);
    else
      pasteboard.clearPrimary();
    // The copy's text differs from the selection, so the result shows which route produced it.
    keys.setCopyContents(plainText(QStringLiteral("copied")));
    const Run run = full();
    ASSERT_TRUE(run.result);
    if (c.accessibilityRoute) {
      EXPECT_EQ(run.result->range, selection);
      EXPECT_TRUE(hasLineEnding(run.log, " stage=selectedRange+value len=11")) << joined(run.log).toStdString();
    } else {
      EXPECT_EQ(*run.result, CapturedText::selectionOnly(QStringLiteral("copied"), CapturedText::Origin::hostSelection))
          << "no splice range";
      EXPECT_TRUE(hasLineEnding(run.log, " stage=selectionUnreadable check=primary"));
      EXPECT_EQ(cascade.captureSelectionAXOnly(), std::nullopt);
    }
    // Every selection here contains "line", so this checks that no log line carries selected text
    // on either route.
    EXPECT_TRUE(run.log.filter("line").isEmpty()) << "never the text";
  }
}

TEST_F(SelectionTrustTest, OffsetsAreReadInTheUnitTheElementCountsAndInsertedFeffIsDropped) {
  // Selections before the emoji, taking it with the following text, the emoji alone, just after
  // it, and across the newline, so each unit mismatch shows at a different offset.
  const QStringList selections = {QStringLiteral("more"), kEmoji + QStringLiteral(" and"), kEmoji,
                                  QStringLiteral(" and"), QStringLiteral("here.\nSecond")};
  struct Case {
    const char* name;
    QString document;
    Unit counts, usual;
    bool insertsFeff;
  };
  // The document's own U+FEFF is real text: expected offsets count it (for example, "more" at
  // {21,4}), and fullText must keep it while toolkit-inserted ones are dropped.
  const QString withOwnFeff = QStringLiteral("\uFEFFa") + kDocument;
  const Case cases[] = {
      {"toolkit says code points, offsets are UTF-16", kDocument, Unit::Utf16, Unit::CodePoint, false},
      {"toolkit says UTF-16, offsets are code points", kDocument, Unit::CodePoint, Unit::Utf16, false},
      {"U+FEFF after each emoji", kDocument, Unit::CodePoint, Unit::CodePoint, true},
      {"the document's own U+FEFF stays", withOwnFeff, Unit::CodePoint, Unit::CodePoint, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& selected : selections) {
      SCOPED_TRACE(selected.toStdString());
      // Expected ranges are always UTF-16 offsets into the case's document, whatever unit the
      // element counts in.
      const ax::Range expected = rangeOf(c.document, selected);
      FakeAxTree::Host host = tree.installHost(Profile::NativeTextField, c.document, expected);
      host.text->setToolkitReports(c.counts, c.usual, c.insertsFeff);
      const auto captured = cascade.captureSelectionAXOnly();
      ASSERT_TRUE(captured);
      EXPECT_EQ(captured->selectedText, selected);
      EXPECT_EQ(captured->range, expected);
      EXPECT_EQ(captured->fullText, c.document);
      EXPECT_EQ(captured->contextText, c.document);
    }
  }
}

}  // namespace
}  // namespace zq::testsupport
