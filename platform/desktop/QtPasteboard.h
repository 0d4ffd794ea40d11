#pragma once

#include <QObject>

#include "platform/desktop/Pasteboard.h"

class QClipboard;

namespace zq::platform {

// The clipboard through QClipboard. Changes made by other applications reach us as the event
// loop runs, so whoever waits for the change count must keep serving the loop.
class QtPasteboard final : public QObject, public Pasteboard {
  Q_OBJECT

 public:
  explicit QtPasteboard(QObject* parent = nullptr);

  int64_t changeCount() override { return changeCount_; }
  std::optional<QString> string() override;
  void clearContents() override;
  void setString(const QString& text) override;
  Contents contents() override;
  void setContents(const Contents& contents) override;

 private:
  QClipboard* clipboard_;
  int64_t changeCount_ = 0;
};

}  // namespace zq::platform
