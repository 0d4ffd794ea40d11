#pragma once

#include <QList>

#include "platform/desktop/DesktopEntries.h"

namespace zq::platform::testing {

// Installed applications listed by the test.
class FakeDesktopEntries final : public DesktopEntries {
 public:
  FakeDesktopEntries() = default;
  explicit FakeDesktopEntries(QList<DesktopEntry> entries) : entries_(std::move(entries)) {}

  void add(const DesktopEntry& entry) { entries_.append(entry); }

  QList<DesktopEntry> entries() override { return entries_; }
  std::optional<DesktopEntry> entry(const QString& id) override;
  std::optional<DesktopEntry> entryForWindowClass(const QString& windowClass) override;
  std::optional<DesktopEntry> entryForExecutable(const QString& executablePath) override;

 private:
  QList<DesktopEntry> entries_;
};

}  // namespace zq::platform::testing
