/*
 * Tests AXManager's static readers and AccessibilityService's element resolution and text reading
 * against fake elements that count every attribute read. Readers accept only values of the
 * expected type. The range retry reads on a schedule of delays driven by virtual time. Resolution
 * searches a bounded number of nearby elements. The web-area verdict is decided from the role and
 * the exposed selection. Secure text fields yield no text and are never asked for it.
 */
#include <QCoro/QCoroTask>

#include "app/accessibility/AXManager.h"
#include "tests/app/accessibility/ReaderFixture.h"
#include "tests/support/QtPrinters.h"

namespace zq {
namespace {

using ax::Attribute;
using ax::Range;
using ax::Role;
using platform::testing::FakeAxElement;
using testsupport::FakeRef;
using testsupport::ReaderFixture;
using Millis = platform::Millis;

class AXManagerTest : public ReaderFixture {};

// A focus attribute that reads successfully but holds a string must be treated as no focus; only
// an element set through setFocused counts.
TEST_F(AXManagerTest, FocusedElementCountsOnlyElementValues) {
  EXPECT_EQ(AXManager::focusedElement(tree), nullptr) << "nothing focused";
  EXPECT_FALSE(service.hasFocusedElement());

  // Some applications answer the focus query with another kind of object.
  auto systemWide = std::static_pointer_cast<platform::testing::FakeAxElement>(tree.systemWide());
  systemWide->setReadError(Attribute::FocusedUIElement, ax::Error::Success);
  systemWide->setAttribute(Attribute::FocusedUIElement, QStringLiteral("not an element"));
  EXPECT_EQ(AXManager::focusedElement(tree), nullptr);
  EXPECT_FALSE(service.hasFocusedElement());

  FakeRef field = textElement(Role::TextField, "abc", {0, 1});
  tree.setFocused(field);
  EXPECT_EQ(AXManager::focusedElement(tree), field);
  EXPECT_TRUE(service.hasFocusedElement());
}

TEST_F(AXManagerTest, RangeAndBoundsOnlyFromValuesOfTheirType) {
  FakeRef field = textElement(Role::TextField, "hello world", {6, 5});
  EXPECT_EQ(AXManager::selectedRange(field), (Range{6, 5}));
  // The fake lays text out from x 100, y 200 with a fixed character width and line height, so
  // range {6, 5} starts 6 widths in and is 5 widths wide.
  EXPECT_EQ(
      AXManager::boundsForRange({6, 5}, field),
      (ax::Rect{100 + 6 * FakeAxElement::kCharWidth, 200, 5 * FakeAxElement::kCharWidth, FakeAxElement::kLineHeight}));
  EXPECT_EQ(AXManager::selectedText(field), QStringLiteral("world"));

  FakeRef odd = element(Role::Group);
  // A rectangle stored where a range belongs must read as no range, while an empty string for
  // selected text is still a valid, empty selection.
  odd->setAttribute(Attribute::SelectedTextRange, ax::Rect{1, 2, 3, 4});
  odd->setAttribute(Attribute::SelectedText, QString());
  EXPECT_EQ(AXManager::selectedRange(odd), std::nullopt) << "a rectangle is not a zero range";
  EXPECT_EQ(AXManager::selectedText(odd), QString()) << "the empty selection counts";
  EXPECT_EQ(AXManager::boundsForRange({0, 1}, odd), std::nullopt);
}

// One row of the retry table: the attempt limit, the waits between attempts, and the expected
// virtual read times.
struct RetryCase {
  const char* name;
  int maxAttempts;
  QList<unsigned> delays;
  QList<qint64> readTimes;  // virtual ms of each read
};

class RetryTest : public ReaderFixture, public ::testing::WithParamInterface<RetryCase> {};

// The read always fails, so every case ends with nullopt and only the timing differs.
TEST_P(RetryTest, AttemptsFollowTheDelays) {
  const RetryCase& c = GetParam();
  FakeRef field = textElement(Role::TextField, "abc", {0, 1});
  field->setReadError(Attribute::SelectedTextRange, ax::Error::CannotComplete);

  bool done = false;
  // Seeded with a non-null range so the test can see that the callback really stored nullopt.
  std::optional<Range> result = Range{9, 9};
  AXManager::selectedRangeWithRetry(platform.scheduler, field, c.maxAttempts, c.delays)
      .then([&](std::optional<Range> r) {
        done = true;
        result = r;
      });
  QList<qint64> times;
  int seen = 0;
  // Advances one virtual millisecond per step for up to a second and stamps each new read with the
  // current millisecond, stopping once the task finishes.
  for (int ms = 0; ms <= 1000; ++ms) {
    if (ms > 0) platform.scheduler.advance(Millis(1));
    for (; seen < field->readCount(Attribute::SelectedTextRange); ++seen) times << ms;
    if (done) break;
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(times, c.readTimes);
}

// Reads happen min(maxAttempts, delays + 1) times, never fewer than once. Popover reads at 0, 30,
// 90 (30 + 60) and 210 (90 + 120). Zero or one attempt reads only at 0. Ten attempts with one
// delay read twice. Two attempts with three delays use only the first delay.
INSTANTIATE_TEST_SUITE_P(Cases, RetryTest,
                         ::testing::Values(RetryCase{"Popover", 4, {30, 60, 120}, {0, 30, 90, 210}},
                                           RetryCase{"NoDelaysOneAttempt", 5, {}, {0}},
                                           RetryCase{"MaximumZero", 0, {30, 60}, {0}},
                                           RetryCase{"MaximumOne", 1, {30, 60}, {0}},
                                           RetryCase{"MaximumCutToDelaysPlusOne", 10, {30}, {0, 30}},
                                           RetryCase{"FewerAttemptsThanDelays", 2, {10, 20, 40}, {0, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AXManagerTest, RetryEndsAtTheFirstRange) {
  FakeRef field = textElement(Role::TextField, "abcdef", {2, 3});
  field->setReadError(Attribute::SelectedTextRange, ax::Error::CannotComplete);
  std::optional<Range> result;
  bool done = false;
  // Reads fail at 0 and 30; success is switched on before the third read at 90, which returns the
  // range and ends the retry.
  AXManager::selectedRangeWithRetry(platform.scheduler, field, 4, {30, 60, 120}).then([&](std::optional<Range> r) {
    done = true;
    result = r;
  });
  platform.scheduler.advance(Millis(30));
  EXPECT_FALSE(done);
  field->setReadError(Attribute::SelectedTextRange, ax::Error::Success);
  platform.scheduler.advance(Millis(60));
  EXPECT_TRUE(done);
  EXPECT_EQ(result, (Range{2, 3}));
  EXPECT_EQ(field->readCount(Attribute::SelectedTextRange), 3);
  // Running every pending task adds no read, so nothing further was scheduled after the success.
  platform.scheduler.runUntilIdle();
  EXPECT_EQ(field->readCount(Attribute::SelectedTextRange), 3);
}

TEST_F(AXManagerTest, EditableByRoleOrSettableText) {
  FakeRef readOnlyField = element(Role::TextField);
  readOnlyField->setSettable(Attribute::Value, false);
  FakeRef settableValue = element(Role::Group);
  settableValue->setSettable(Attribute::Value, true);
  FakeRef settableSelection = element(Role::Group);
  settableSelection->setSettable(Attribute::SelectedText, true);
  FakeRef plain = element(Role::Group);
  plain->setAttribute(Attribute::Value, QStringLiteral("label"));  // readable, not settable
  // An editable role is enough even with Value unsettable, as is a settable Value or SelectedText;
  // a readable but unsettable value is not, and null is never editable.
  EXPECT_TRUE(AXManager::isEditableElement(readOnlyField)) << "the role alone decides";
  EXPECT_TRUE(AXManager::isEditableElement(settableValue));
  EXPECT_TRUE(AXManager::isEditableElement(settableSelection));
  EXPECT_FALSE(AXManager::isEditableElement(plain));
  EXPECT_FALSE(AXManager::isEditableElement(nullptr));

  // field > group > group > leaf: depth 0 tests the leaf only; depth 3 reaches the field.
  FakeRef field = element(Role::TextArea);
  FakeRef g1 = element(Role::Group), g2 = element(Role::Group), leaf = element(Role::StaticText);
  field->appendChild(g1);
  g1->appendChild(g2);
  g2->appendChild(leaf);
  EXPECT_EQ(AXManager::editableAncestor(leaf, 0), nullptr);
  // The leaf is three levels below the field, so a depth of 2 stops at g1 without reaching it.
  EXPECT_EQ(AXManager::editableAncestor(leaf, 2), nullptr);
  EXPECT_EQ(AXManager::editableAncestor(leaf, 3), field);
  EXPECT_EQ(AXManager::editableAncestor(field, 0), field);
}

class ResolveTest : public ReaderFixture {};

TEST_F(ResolveTest, FindsTheChildOrTheGrandparentButNotTheGreatGrandparent) {
  // A container whose child text area carries the selection.
  FakeRef container = element(Role::Group);
  FakeRef label = element(Role::StaticText);
  FakeRef area = textElement(Role::TextArea, "some text", {0, 4});
  container->appendChild(label);
  container->appendChild(area);
  // The area has the selection range the container lacks, so the search moves down to that child.
  EXPECT_EQ(service.resolveTextElement(container, 3), area);
  EXPECT_EQ(service.resolveTextElement(area, 3), area) << "an element with a signal is its own answer";

  // A leaf whose grandparent carries the selection, and one a level further down.
  FakeRef grandparent = textElement(Role::Group, "text above", {0, 4});
  grandparent->setExposesValue(false);  // a range and selected text only
  FakeRef parent = element(Role::Group);
  FakeRef leaf = element(Role::StaticText);
  grandparent->appendChild(parent);
  parent->appendChild(leaf);
  // The grandparent is two levels above the leaf and is found; from the deeper element it would be
  // three levels up, which depth 3 does not reach.
  EXPECT_EQ(service.resolveTextElement(leaf, 3), grandparent);
  FakeRef deeper = element(Role::StaticText);
  leaf->appendChild(deeper);
  EXPECT_EQ(service.resolveTextElement(deeper, 3), nullptr) << "the great-grandparent is not tested";
  EXPECT_EQ(service.resolveTextElement(leaf, 0), nullptr) << "depth 0 tests only the element";
}

TEST_F(ResolveTest, SearchesThreeLevelsDownOnly) {
  FakeRef root = element(Role::Group);
  FakeRef chain = root;
  for (int i = 0; i < 3; ++i) {
    FakeRef next = element(Role::Group);
    chain->appendChild(next);
    chain = next;
  }
  FakeRef atDepth3 = textElement(Role::TextArea, "x", {0, 1});
  FakeRef atDepth4 = textElement(Role::TextArea, "y", {0, 1});
  FakeRef level2 = root->children().at(0)->children().at(0);
  level2->appendChild(atDepth3);
  chain->appendChild(atDepth4);  // chain is at depth 3, its child at depth 4
  // atDepth3 hangs under the second-level group and is found, while the one under chain sits at
  // depth 4; the second tree holds its only text area at depth 4 and so finds nothing.
  EXPECT_EQ(service.resolveTextElement(root, 3), atDepth3);
  FakeRef root2 = element(Role::Group);
  FakeRef a = element(Role::Group), b = element(Role::Group), c = element(Role::Group);
  root2->appendChild(a);
  a->appendChild(b);
  b->appendChild(c);
  c->appendChild(textElement(Role::TextArea, "z", {0, 1}));
  EXPECT_EQ(service.resolveTextElement(root2, 3), nullptr);
}

TEST_F(ResolveTest, BreadthOfTheSearchIsBounded) {
  // A page-like element with thousands of children: the search gives up after its bound and
  // reads no further children; a text element within the bound is still found.
  constexpr int kChildren = 2000;
  FakeRef page = element(Role::Group);
  QList<FakeRef> children;
  for (int i = 0; i < kChildren; ++i) {
    children << element(Role::StaticText);
    page->appendChild(children.last());
  }
  FakeRef lateText = textElement(Role::TextArea, "late", {0, 1});
  page->appendChild(lateText);
  // lateText is the 2001st child, past the bound, so the search ends with nothing.
  EXPECT_EQ(service.resolveTextElement(page, 3), nullptr);
  int tested = 0;
  // A read of SelectedTextRange marks each child the search actually tested.
  for (const FakeRef& child : children) tested += child->readCount(Attribute::SelectedTextRange) > 0;
  EXPECT_EQ(tested, AccessibilityService::kResolveSearchMaxElements - 1) << "the page itself is the first";
  EXPECT_EQ(lateText->readCount(Attribute::SelectedTextRange), 0);
  // Listing a child is a request too: only the children the bound can still test are listed.
  EXPECT_EQ(page->readCount(Attribute::Children), 0) << "the whole list is never asked for";
  // childrenListed counts children fetched one at a time, which must equal the number tested.
  EXPECT_EQ(page->childrenListed(), AccessibilityService::kResolveSearchMaxElements - 1);

  // Twenty sections of 200 lines each: the sections met once the bound is spent list nothing.
  FakeRef page3 = element(Role::Group);
  QList<FakeRef> sections;
  for (int i = 0; i < 20; ++i) {
    sections << element(Role::Group);
    page3->appendChild(sections.last());
    for (int j = 0; j < 200; ++j) sections.last()->appendChild(element(Role::StaticText));
  }
  EXPECT_EQ(service.resolveTextElement(page3, 3), nullptr);
  // Sections and their lines together list exactly as many children as the bound leaves after the
  // page.
  int listed = page3->childrenListed();
  for (const FakeRef& section : sections) listed += section->childrenListed();
  EXPECT_EQ(listed, AccessibilityService::kResolveSearchMaxElements - 1) << "not 20 + 20 * 200";
  EXPECT_EQ(sections.last()->childrenListed(), 0);

  FakeRef early = textElement(Role::TextArea, "early", {0, 1});
  FakeRef page2 = element(Role::Group);
  for (int i = 0; i < 100; ++i) page2->appendChild(element(Role::StaticText));
  page2->appendChild(early);
  // The 101st child lies within the bound and is returned.
  EXPECT_EQ(service.resolveTextElement(page2, 3), early);
}

// One verdict row: the role, which of value, range, selected text and marker the element exposes,
// and the expected verdict of true, false or nullopt for undecided.
struct VerdictCase {
  const char* name;
  QString role;
  bool value;
  bool range;
  bool selectedText;
  bool marker;
  AccessibilityService::Verdict verdict;
};

class WebAreaVerdictTest : public ReaderFixture, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(WebAreaVerdictTest, DecidesByRoleValueAndSelection) {
  const VerdictCase& c = GetParam();
  FakeRef focused = element(c.role);
  if (c.value || c.range || c.selectedText) {
    // setText installs the value, range and selected text; the expose flags then hide whichever
    // the row leaves out.
    focused->setText("page text", {0, 4});
    focused->setExposesValue(c.value);
    focused->setExposesRange(c.range);
    focused->setExposesSelectedText(c.selectedText);
  }
  if (c.marker) focused->setAttribute(Attribute::SelectedTextMarkerRange, ax::TextMarker{"m"});
  tree.setFocused(focused);
  EXPECT_EQ(service.focusedWebAreaVerdict(), c.verdict);
}

// The WebArea role gives true with or without text, and text roles give false. A group is true
// when it shows a range, selected text or a marker without a value, false when a value comes with
// a range, and undecided with a value but no selection, or with nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Rows, WebAreaVerdictTest,
    ::testing::Values(VerdictCase{"WebArea", Role::WebArea, false, false, false, false, true},
                      VerdictCase{"WebAreaWithText", Role::WebArea, true, true, true, false, true},
                      VerdictCase{"TextField", Role::TextField, true, true, true, false, false},
                      VerdictCase{"TextAreaWithoutText", Role::TextArea, false, false, false, false, false},
                      VerdictCase{"GroupRangeNoValue", Role::Group, false, true, false, false, true},
                      VerdictCase{"GroupSelectedTextNoValue", Role::Group, false, false, true, false, true},
                      VerdictCase{"GroupMarkerNoValue", Role::Group, false, false, false, true, true},
                      VerdictCase{"GroupRangeAndValue", Role::Group, true, true, false, false, false},
                      VerdictCase{"GroupValueNoSelection", Role::Group, true, false, false, false, std::nullopt},
                      VerdictCase{"GroupNothing", Role::Group, false, false, false, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderFixture, VerdictWithoutFocusIsUndeterminedAndUsesTheResolvedElement) {
  // With nothing focused the verdict is undecided; a focused container is first resolved to its
  // text-area child, whose role gives false.
  EXPECT_EQ(service.focusedWebAreaVerdict(), std::nullopt);
  // A focused container in a page: the verdict is about the child that carries the selection.
  FakeRef container = element(Role::Group);
  FakeRef area = textElement(Role::TextArea, "abc", {0, 1});
  container->appendChild(area);
  tree.setFocused(container);
  EXPECT_EQ(service.focusedWebAreaVerdict(), false);
}

TEST_F(ReaderFixture, PasswordFieldsGiveNoText) {
  // A secure field returns nullopt from every text reader and is never asked for Value or
  // SelectedText, not even while fetching the document URL, yet it still counts as editable.
  FakeRef password = textElement(Role::SecureTextField, "hunter2", {0, 7});
  password->setAttribute(Attribute::SelectedTextMarkerRange, ax::TextMarker{"m"});
  EXPECT_EQ(service.valueString(password), std::nullopt);
  EXPECT_EQ(AXManager::selectedText(password), std::nullopt);
  EXPECT_EQ(service.stringForRange(password, {0, 7}), std::nullopt);
  EXPECT_EQ(service.attributedStringForRange(password, {0, 7}), std::nullopt);
  EXPECT_EQ(service.stringForTextMarkerRange(password, ax::TextMarker{"m"}), std::nullopt);
  EXPECT_EQ(password->readCount(Attribute::Value), 0);
  EXPECT_EQ(password->readCount(Attribute::SelectedText), 0);
  EXPECT_TRUE(AXManager::isEditableElement(password));
  tree.setFocused(password);
  EXPECT_EQ(service.focusedDocumentURLString(), std::nullopt);
  EXPECT_EQ(password->readCount(Attribute::Value), 0);

  FakeRef field = textElement(Role::TextField, "visible", {0, 3});
  // An ordinary field shows that the same readers do return text.
  EXPECT_EQ(service.valueString(field), QStringLiteral("visible"));
  EXPECT_EQ(service.stringForRange(field, {0, 3}), QStringLiteral("vis"));
}

TEST_F(ReaderFixture, ChildrenKeepOnlyElementsInOrder) {
  FakeRef parent = element(Role::Group);
  FakeRef a = element(Role::Button), b = element(Role::StaticText);
  parent->appendChild(a);
  parent->appendChild(b);
  // Children come back in append order, and an element with no parent reports null.
  EXPECT_EQ(service.childElements(parent), (ax::ElementList{a, b}));
  EXPECT_EQ(service.parentElement(a), parent);
  EXPECT_EQ(service.parentElement(parent), nullptr);
}

}  // namespace
}  // namespace zq
