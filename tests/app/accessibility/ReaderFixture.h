/*
 * Test base that wires an AccessibilityService to a fake accessibility tree, a fake workspace and
 * a test platform's preferences and scheduler. Tests put an application in front with front() and
 * build fake elements under the fixed kPid. They then inspect the recorded alerts and debug lines,
 * and steer the alert's answer through alertChoice.
 */
#pragma once

#include <gtest/gtest.h>

#include <QList>

#include "app/accessibility/AccessibilityAlert.h"
#include "app/accessibility/AccessibilityService.h"
#include "platform/ax/Attribute.h"
#include "platform/testing/FakeAxElement.h"
#include "platform/testing/FakeAxTree.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"

namespace zq::testsupport {

using platform::testing::FakeAxElement;
using FakeRef = std::shared_ptr<FakeAxElement>;

// The accessibility service over a fake tree and workspace on virtual time, with alerts and the
// debug dump recorded instead of shown.
class ReaderFixture : public ::testing::Test {
 protected:
  ReaderFixture() {
    // The presenter records the alert and answers with whatever alertChoice holds at that moment,
    // so a test sets alertChoice before the call that raises the alert.
    service.setAlertPresenter([this](const AccessibilityAlert& alert) {
      alerts.append(alert);
      return alertChoice;
    });
    service.setDebugPrinter([this](const QString& line) { dump.append(line); });
  }

  static constexpr qint64 kPid = 4242;

  // Puts an application in front.
  void front(const QString& bundleId, const QString& name, qint64 pid = kPid) {
    workspace.addApplication({pid, bundleId, name, {}});
    workspace.bringToFront(pid);
  }
  // Every element built here belongs to kPid, the same pid front() uses by default.
  static FakeRef element(const QString& role) { return FakeAxElement::make(role, kPid); }
  static FakeRef textElement(const QString& role, const QString& text, ax::Range selection) {
    FakeRef e = element(role);
    e->setText(text, selection);
    return e;
  }

  platform::testing::TestPlatform platform;
  platform::testing::FakeAxTree tree;
  platform::testing::FakeWorkspace workspace;
  // Declared after the objects it is built from, since members are initialized in declaration
  // order.
  AccessibilityService service{tree, workspace, platform.preferences, platform.scheduler};
  QList<AccessibilityAlert> alerts;
  int alertChoice = 0;
  QStringList dump;
};

}  // namespace zq::testsupport
