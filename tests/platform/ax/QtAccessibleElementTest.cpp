/*
 * Tests QtAccessibleElement against real widgets in this process. The fixture shows a window with
 * a QLineEdit and a QPlainTextEdit, both holding an emoji, and elementOf wraps a widget's
 * accessible interface into an element. The tests read roles, values and selections, check that
 * offsets count UTF-16 units, write text and selection back, and look at what the element answers
 * once its widget is read-only or deleted.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ax/Attribute.h"
#include "platform/ax/QtAccessibleElement.h"

using namespace zq::ax;

namespace {

class QtAccessibleElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    line = new QLineEdit(QStringLiteral("A\U0001F600 bcd efg"));
    multi = new QPlainTextEdit(QStringLiteral("first line\nsecond \U0001F600 line"));
    layout->addWidget(line);
    layout->addWidget(multi);
    window.show();
  }
  // Queries the interface anew on each call, so two calls give separate elements that isEqual has
  // to compare.
  ElementRef elementOf(QWidget* w) { return QtAccessibleElement::make(QAccessible::queryAccessibleInterface(w)); }

  QWidget window;
  QLineEdit* line = nullptr;
  QPlainTextEdit* multi = nullptr;
};

TEST_F(QtAccessibleElementTest, ReadsRoleValueAndSelectionInUtf16Units) {
  // "A" is one unit and the emoji two, so after the space "bcd" starts at offset 4.
  line->setSelection(4, 3);  // "bcd", after the emoji
  ElementRef field = elementOf(line);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->copyAttributeValue(Attribute::Role).string(), Role::TextField);
  EXPECT_EQ(elementOf(multi)->copyAttributeValue(Attribute::Role).string(), Role::TextArea);
  EXPECT_EQ(field->copyAttributeValue(Attribute::Value).string(), line->text());
  EXPECT_EQ(field->copyAttributeValue(Attribute::SelectedTextRange).range(), (Range{4, 3}));
  EXPECT_EQ(field->copyAttributeValue(Attribute::SelectedText).string(), QStringLiteral("bcd"));
  // Range {1, 2} covers the whole emoji. Range {2, 2} starts in the middle of it and is refused.
  EXPECT_EQ(field->copyParameterizedAttributeValue(Attribute::StringForRange, Range{1, 2}).string(),
            QStringLiteral("\U0001F600"));
  EXPECT_EQ(field->copyParameterizedAttributeValue(Attribute::StringForRange, Range{2, 2}).error,
            Error::IllegalArgument);
  EXPECT_TRUE(field->copyParameterizedAttributeValue(Attribute::BoundsForRange, Range{4, 3}).rect());
  // Marker-based ranges are not offered by this element.
  EXPECT_EQ(field->copyAttributeValue(Attribute::SelectedTextMarkerRange).error, Error::AttributeUnsupported);
  EXPECT_EQ(field->processIdentifier(), QCoreApplication::applicationPid());
  EXPECT_TRUE(field->isEqual(*elementOf(line)));
  EXPECT_FALSE(field->isEqual(*elementOf(multi)));
}

TEST_F(QtAccessibleElementTest, WritesOnlyTheChangedMiddleAndSetsTheSelection) {
  ElementRef field = elementOf(line);
  EXPECT_TRUE(field->isAttributeSettable(Attribute::Value).settable);
  // Only "bcd" differs between the old and new text; it becomes "XYZW" at offset 4.
  ASSERT_EQ(field->setAttributeValue(Attribute::Value, QStringLiteral("A\U0001F600 XYZW efg")), Error::Success);
  EXPECT_EQ(line->text(), QStringLiteral("A\U0001F600 XYZW efg"));
  ASSERT_EQ(field->setAttributeValue(Attribute::SelectedTextRange, Range{4, 4}), Error::Success);
  EXPECT_EQ(line->selectedText(), QStringLiteral("XYZW"));
  // Setting SelectedText replaces the current selection, "XYZW", with "q".
  ASSERT_EQ(field->setAttributeValue(Attribute::SelectedText, QStringLiteral("q")), Error::Success);
  EXPECT_EQ(line->text(), QStringLiteral("A\U0001F600 q efg"));

  // A read-only field makes Value unsettable, and a write is refused with the text unchanged.
  line->setReadOnly(true);
  EXPECT_FALSE(field->isAttributeSettable(Attribute::Value).settable);
  EXPECT_EQ(field->setAttributeValue(Attribute::Value, QStringLiteral("x")), Error::AttributeUnsupported);
  EXPECT_EQ(line->text(), QStringLiteral("A\U0001F600 q efg"));
}

TEST_F(QtAccessibleElementTest, ElementOfADeletedWidgetAnswersInvalid) {
  ElementRef field = elementOf(line);
  // The element outlives its widget. The pointer is cleared so nothing in the test uses the
  // deleted widget afterwards.
  delete line;
  line = nullptr;
  EXPECT_EQ(field->copyAttributeValue(Attribute::Value).error, Error::InvalidUIElement);
  EXPECT_EQ(field->setAttributeValue(Attribute::Value, QStringLiteral("x")), Error::InvalidUIElement);
}

}  // namespace
