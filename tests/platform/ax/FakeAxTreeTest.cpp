/*
 * Checks FakeAxTree's host profiles through the same element interface that real accessibility
 * elements offer. installHost builds an application, a window and a text element for a profile,
 * text and selection. Each test then reads, writes or pastes to confirm which attributes that
 * profile answers, refuses or silently ignores. Further tests cover the focused-element query,
 * trust prompts, reference identity of aliases, and errors injected per attribute together with
 * read counts.
 */
#include <gtest/gtest.h>

#include "platform/ax/Attribute.h"
#include "platform/testing/FakeAxTree.h"

using namespace zq::ax;
using zq::platform::testing::FakeAxElement;
using zq::platform::testing::FakeAxTree;
using Profile = FakeAxTree::HostProfile;

namespace {

// The emoji takes two UTF-16 units, at offsets 6 and 7. The space is at 8, so "world" covers 9 to
// 13.
const QString kText = QStringLiteral("Hello \U0001F600 world");
const Range kWorld{9, 5};

// Asks the system-wide element for the focused element; callers check the result before they use
// it.
ElementRef focusedOf(FakeAxTree& tree) {
  return tree.systemWide()->copyAttributeValue(Attribute::FocusedUIElement).element();
}

TEST(FakeAxTree, NativeTextFieldReadsAndWritesEveryTextAttribute) {
  FakeAxTree tree;
  auto host = tree.installHost(Profile::NativeTextField, kText, kWorld);
  ElementRef focused = focusedOf(tree);
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->copyAttributeValue(Attribute::Role).string(), Role::TextField);
  EXPECT_EQ(focused->copyAttributeValue(Attribute::SelectedText).string(), QStringLiteral("world"));
  EXPECT_EQ(focused->copyAttributeValue(Attribute::SelectedTextRange).range(), kWorld);
  // The bounds are worked out from the range. For kWorld the rectangle starts at x = 100 + 9
  // character widths and y = 200, is 5 character widths wide and one line high.
  EXPECT_EQ(
      focused->copyParameterizedAttributeValue(Attribute::BoundsForRange, kWorld).rect(),
      (Rect{100 + 9 * FakeAxElement::kCharWidth, 200, 5 * FakeAxElement::kCharWidth, FakeAxElement::kLineHeight}));
  // Range {6, 1} holds only the first half of the emoji's surrogate pair.
  EXPECT_EQ(focused->copyParameterizedAttributeValue(Attribute::StringForRange, Range{6, 1}).error,
            Error::IllegalArgument);  // splits the emoji
  EXPECT_EQ(focused->setAttributeValue(Attribute::Value, QStringLiteral("Hello \U0001F600 there")), Error::Success);
  EXPECT_EQ(host.text->text(), QStringLiteral("Hello \U0001F600 there"));
  EXPECT_EQ(focused->copyAttributeValue(Attribute::Parent).element(), ElementRef(host.window));
  // 4242 is the process identifier the host gets when installHost is called without one.
  EXPECT_EQ(focused->processIdentifier(), 4242);
  EXPECT_EQ(tree.applicationElement(4242), ElementRef(host.application));
}

TEST(FakeAxTree, BrowserTextAreaSitsUnderAWebAreaAndRefusesValueWrites) {
  FakeAxTree tree;
  auto host = tree.installHost(Profile::BrowserTextArea, kText, kWorld);
  EXPECT_EQ(host.text->copyAttributeValue(Attribute::Role).string(), Role::TextArea);
  ElementRef group = host.text->copyAttributeValue(Attribute::Parent).element();
  ASSERT_TRUE(group);
  ElementRef web = group->copyAttributeValue(Attribute::Parent).element();
  EXPECT_EQ(web->copyAttributeValue(Attribute::Role).string(), Role::WebArea);
  EXPECT_EQ(web->copyAttributeValue(Attribute::URL).string(), FakeAxTree::kBrowserDocumentURL);
  EXPECT_FALSE(host.text->isAttributeSettable(Attribute::Value).settable);
  EXPECT_EQ(host.text->setAttributeValue(Attribute::Value, QStringLiteral("x")), Error::AttributeUnsupported);
  // Selects "Hello". The paste replaces it with "Hi" and leaves an empty selection after the
  // pasted text, at offset 2.
  EXPECT_EQ(host.text->setAttributeValue(Attribute::SelectedTextRange, Range{0, 5}), Error::Success);
  host.text->paste(QStringLiteral("Hi"));
  EXPECT_EQ(host.text->text(), QStringLiteral("Hi \U0001F600 world"));
  EXPECT_EQ(host.text->selection(), (Range{2, 0}));
}

TEST(FakeAxTree, IgnoringEditorAnswersSuccessAndKeepsItsText) {
  FakeAxTree tree;
  auto host = tree.installHost(Profile::IgnoringEditor, kText, kWorld);
  EXPECT_EQ(host.text->setAttributeValue(Attribute::Value, QStringLiteral("changed")), Error::Success);
  EXPECT_EQ(host.text->setAttributeValue(Attribute::SelectedText, QStringLiteral("changed")), Error::Success);
  host.text->paste(QStringLiteral("changed"));
  EXPECT_EQ(host.text->copyAttributeValue(Attribute::Value).string(), kText);
  // Exactly two writes are recorded after two attribute sets and a paste, although none of them
  // changed the text.
  EXPECT_EQ(host.text->writes().size(), 2);
}

TEST(FakeAxTree, HostsWithoutFullTextExposeOnlyWhatTheyHave) {
  FakeAxTree tree;
  auto selectedOnly = tree.installHost(Profile::SelectedTextOnly, kText, kWorld, 1);
  EXPECT_EQ(selectedOnly.text->copyAttributeValue(Attribute::SelectedText).string(), QStringLiteral("world"));
  EXPECT_EQ(selectedOnly.text->copyAttributeValue(Attribute::Value).error, Error::AttributeUnsupported);
  EXPECT_EQ(selectedOnly.text->copyAttributeValue(Attribute::SelectedTextRange).error, Error::AttributeUnsupported);
  EXPECT_EQ(selectedOnly.text->copyParameterizedAttributeValue(Attribute::StringForRange, kWorld).error,
            Error::ParameterizedAttributeUnsupported);

  // These profiles expose no text attributes, yet copySelection still yields the selected word.
  for (Profile profile : {Profile::Terminal, Profile::SlowCopy}) {
    auto host = tree.installHost(profile, kText, kWorld, 2);
    for (const QString& attribute : {Attribute::Value, Attribute::SelectedText, Attribute::SelectedTextRange})
      EXPECT_EQ(host.text->copyAttributeValue(attribute).error, Error::AttributeUnsupported);
    EXPECT_EQ(host.text->copySelection(), QStringLiteral("world"));
  }
  auto terminal = tree.installHost(Profile::Terminal, kText, kWorld, 3);
  EXPECT_EQ(terminal.text->copyAttributeValue(Attribute::Role).string(), Role::Terminal);
  auto slow = tree.installHost(Profile::SlowCopy, kText, kWorld, 4);
  EXPECT_EQ(slow.text->copyDelay(), FakeAxTree::kSlowCopyDelay);
}

TEST(FakeAxTree, FocusErrorsTrustAndReferenceIdentity) {
  FakeAxTree tree;
  // With no host installed, the focused element has no value.
  EXPECT_EQ(tree.systemWide()->copyAttributeValue(Attribute::FocusedUIElement).error, Error::NoValue);
  auto host = tree.installHost(Profile::NativeTextField, kText, kWorld);
  // An injected error replaces the focused answer until it is reset with Success.
  tree.setFocusedError(Error::CannotComplete);
  EXPECT_EQ(tree.systemWide()->copyAttributeValue(Attribute::FocusedUIElement).error, Error::CannotComplete);
  tree.setFocusedError(Error::Success);
  EXPECT_TRUE(focusedOf(tree));

  // An alias is a different reference to the same platform element.
  auto alias = host.text->makeAlias();
  EXPECT_FALSE(sameReference(alias, host.text));
  EXPECT_TRUE(platformEqual(alias, host.text));
  EXPECT_FALSE(platformEqual(host.window, host.text));

  // Once trust is withdrawn, both queries answer false, and one prompt is counted over the two of
  // them.
  tree.setTrusted(false);
  EXPECT_FALSE(tree.isTrusted(false));
  EXPECT_FALSE(tree.isTrusted(true));
  EXPECT_EQ(tree.promptCount(), 1);

  EXPECT_EQ(tree.systemWide()->setAttributeValue(Attribute::FocusedApplication, ElementRef(host.application)),
            Error::Success);
  // Setting the focused application records a request for that application's process identifier.
  EXPECT_EQ(tree.focusedApplicationRequests(), QList<int64_t>{4242});
}

TEST(FakeAxTree, InjectedErrorsAndCounts) {
  FakeAxTree tree;
  auto host = tree.installHost(Profile::NativeTextField, kText, kWorld);
  // Errors are injected per attribute and per direction, reading or writing.
  host.text->setReadError(Attribute::SelectedTextRange, Error::CannotComplete);
  host.text->setWriteError(Attribute::Value, Error::CannotComplete);
  EXPECT_EQ(host.text->copyAttributeValue(Attribute::SelectedTextRange).error, Error::CannotComplete);
  EXPECT_EQ(host.text->setAttributeValue(Attribute::Value, QStringLiteral("x")), Error::CannotComplete);
  // The failed write left the text untouched.
  EXPECT_EQ(host.text->text(), kText);
  // The read that failed is still counted.
  EXPECT_EQ(host.text->readCount(Attribute::SelectedTextRange), 1);
}

}  // namespace
