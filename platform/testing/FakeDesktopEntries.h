#pragma once

#include <QList>
#include <QSet>

#include "platform/desktop/DesktopEntries.h"

namespace zq::platform::testing {

// Installed applications listed by the test.
class FakeDesktopEntries final : public DesktopEntries {
 public:
  FakeDesktopEntries() = default;
  explicit FakeDesktopEntries(QList<DesktopEntry> entries) : entries_(std::move(entries)) {}

  void add(const DesktopEntry& entry) { entries_.append(entry); }
  void clear() { entries_.clear(); }
  // As a user's entry with Hidden=true would: the ID is no longer installed, whatever else
  // was added under it.
  void hide(const QString& id) { hidden_.insert(id); }

  QList<DesktopEntry> entries() override;
  std::optional<DesktopEntry> entry(const QString& id) override;
  std::optional<DesktopEntry> entryForWindowClass(const QString& windowClass) override;
  std::optional<DesktopEntry> entryForExecutable(const QString& executablePath) override;

 private:
  QList<DesktopEntry> visible() const;
  QList<DesktopEntry> entries_;
  QSet<QString> hidden_;
};

}  // namespace zq::platform::testing
