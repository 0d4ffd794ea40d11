/*
 * Runs a Qt and a GTK test host with "--refuse #", whose field takes the delete but refuses the
 * insertion while still answering success. It checks that AtspiSystem's writes then restore the
 * original text and selection and report CannotComplete, and that a write the host accepts still
 * succeeds. It needs a running X session.
 */
#include <gtest/gtest.h>

#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"

using namespace zq::ax;
using zq::platform::X11Workspace;
using zq::testsupport::bringForwardAndFindFocusedField;
using zq::testsupport::FocusWait;
using zq::testsupport::HostProcess;

namespace {

// The emoji is two UTF-16 units, and Range offsets here are QString indices, so "world" starts one
// unit later than its code-point position.
const QString kText = QStringLiteral("Hello \U0001F600 world again");

class AtomicReplaceTest : public ::testing::TestWithParam<HostProcess::Toolkit> {};

// The host takes the delete and refuses the insertion (a validating field) while answering
// success: the person's text must come back whole and the write must fail.
TEST_P(AtomicReplaceTest, ARefusedInsertionLeavesTheTextAsItWasAndFails) {
  X11Workspace workspace;
  ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
  AtspiSystem system{AtspiSystem::Options{[&] { return workspace.frontmostProcess(); }, {}, {}}};
  // Selects "world": its QString index and a length of 5.
  const Range world{kText.indexOf(QStringLiteral("world")), 5};
  HostProcess host;
  // The host option that makes the field refuse any insertion containing "#".
  host.setExtraArguments({"--refuse", "#"});
  HostProcess::Options options;
  options.single = kText;
  options.selection = world;
  ASSERT_TRUE(host.start(GetParam(), options)) << host.errorOutput().toStdString();
  const ElementRef field = bringForwardAndFindFocusedField(workspace, system, host.pid(), FocusWait::FocusedField);
  ASSERT_TRUE(field);

  QString refused = kText;
  refused.replace(world.location, world.length, QStringLiteral("#planet#"));
  // Writing a whole value that contains "#" must fail and leave the original text in place.
  EXPECT_EQ(field->setAttributeValue(Attribute::Value, refused), Error::CannotComplete);
  EXPECT_EQ(field->copyAttributeValue(Attribute::Value).string(), kText);

  // The same refusal through the selected-text path: select "world", then try to replace it with
  // "#".
  ASSERT_EQ(field->setAttributeValue(Attribute::SelectedTextRange, world), Error::Success);
  EXPECT_EQ(field->setAttributeValue(Attribute::SelectedText, QStringLiteral("#")), Error::CannotComplete);
  EXPECT_EQ(field->copyAttributeValue(Attribute::Value).string(), kText);
  // The original selection must also be restored, not just the text.
  EXPECT_EQ(field->copyAttributeValue(Attribute::SelectedTextRange).range(), world)
      << "the selection is there again for whatever is tried next";

  // An accepted replacement still goes through.
  QString accepted = kText;
  accepted.replace(world.location, world.length, QStringLiteral("planet"));
  // Replacing "world" with "planet" has no "#", so the host accepts it and the value matches
  // exactly.
  EXPECT_EQ(field->setAttributeValue(Attribute::Value, accepted), Error::Success);
  EXPECT_EQ(field->copyAttributeValue(Attribute::Value).string(), accepted);
}

// Each instance is named by HostProcess::name of its toolkit.
INSTANTIATE_TEST_SUITE_P(Hosts, AtomicReplaceTest,
                         ::testing::Values(HostProcess::Toolkit::Qt, HostProcess::Toolkit::Gtk),
                         [](const auto& info) { return std::string(HostProcess::name(info.param)); });

}  // namespace
