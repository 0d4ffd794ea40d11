/*
 * Table-driven checks of the single-instance guard over a fake workspace. Each case gives the
 * running applications, an optional identifier from the caller and the main identifier. It then
 * states whether startup goes on, whether the terminate callback runs, and which process ids get
 * activation requests. The cases show that matching is exact and case-sensitive, that the test's
 * own pid is never treated as another copy, and that only the first other copy in list order is
 * activated. A second test covers having no identifier at all.
 */
#include <gtest/gtest.h>

#include "app/shell/SingleInstanceGuard.h"
#include "tests/app/shell/ShellFixture.h"

namespace zq::shelltest {
namespace {

struct GuardCase {
  const char* name;
  QList<platform::RunningApplication> running;
  // Both nullopt and an empty string fall back to mainID, as the "empty given id" case shows by
  // still finding pid 9.
  std::optional<QString> given;
  QString mainID;
  bool expectContinue;
  QList<qint64> expectActivated;
};

TEST(SingleInstanceGuard, FindsOtherCopiesByExactIdentifierAndActivatesTheFirst) {
  const QString other = QStringLiteral("org.example.Other");
  const std::vector<GuardCase> cases = {
      {"alone", {}, std::nullopt, kOwnBundleID, true, {}},
      {"only this process", {app(kOwnPid, kOwnBundleID)}, std::nullopt, kOwnBundleID, true, {}},
      {"other applications", {app(5, other), app(6, QString())}, std::nullopt, kOwnBundleID, true, {}},
      {"case differs", {app(5, "AI.Zenquill.Mac")}, std::nullopt, kOwnBundleID, true, {}},
      {"another copy", {app(kOwnPid, kOwnBundleID), app(9, kOwnBundleID)}, std::nullopt, kOwnBundleID, false, {9}},
      {"several copies", {app(12, kOwnBundleID), app(9, kOwnBundleID)}, std::nullopt, kOwnBundleID, false, {12}},
      {"empty given id", {app(9, kOwnBundleID)}, QString(), kOwnBundleID, false, {9}},
      {"given id", {app(9, kOwnBundleID), app(5, other)}, other, kOwnBundleID, false, {5}},
  };
  // A fresh workspace per case, so activation requests recorded in one case never leak into the
  // next.
  for (const GuardCase& c : cases) {
    platform::testing::FakeWorkspace workspace;
    for (const auto& a : c.running) workspace.addApplication(a);
    int terminations = 0;
    const bool result = SingleInstanceGuard::checkSingleInstance(
        workspace, [&] { ++terminations; }, c.given, c.mainID, kOwnPid);
    EXPECT_EQ(result, c.expectContinue) << c.name;
    // The terminate callback must run exactly once when the guard stops startup, and never when it
    // lets startup continue.
    EXPECT_EQ(terminations, c.expectContinue ? 0 : 1) << c.name;
    EXPECT_EQ(workspace.activationRequests(), c.expectActivated) << c.name;
  }
}

TEST(SingleInstanceGuard, WithoutAnyIdentifierPrintsAndGoesOn) {
  platform::testing::FakeWorkspace workspace;
  workspace.addApplication(app(9, QString()));
  StdoutCapture out;
  // The terminate callback fails the test if it is called: with neither identifier the check must
  // let startup continue and only print.
  EXPECT_TRUE(SingleInstanceGuard::checkSingleInstance(
      workspace, [] { FAIL(); }, std::nullopt, QString(), kOwnPid));
  EXPECT_EQ(out.lines(),
            QStringList{"[SingleInstanceGuard] Could not determine bundle identifier, skipping single instance check"});
  EXPECT_TRUE(workspace.activationRequests().isEmpty());
}

}  // namespace
}  // namespace zq::shelltest
