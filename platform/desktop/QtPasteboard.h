#pragma once

#include <QObject>
#include <functional>

#include "platform/desktop/Pasteboard.h"

class QClipboard;

namespace zq::platform {

// The clipboard and PRIMARY through QClipboard. Changes made by other applications reach us as
// the event loop runs, so whoever waits for the change count must keep serving the loop. Which
// process owns PRIMARY is not Qt's to tell: the window system's answer is handed in.
class QtPasteboard final : public QObject, public Pasteboard {
  Q_OBJECT

 public:
  using OwnerLookup = std::function<std::optional<int64_t>()>;

  explicit QtPasteboard(QObject* parent = nullptr);
  explicit QtPasteboard(OwnerLookup primaryOwner, QObject* parent = nullptr);

  int64_t changeCount() override { return changeCount_; }
  std::optional<QString> string() override;
  void clearContents() override;
  void setString(const QString& text) override;
  Contents contents() override;
  void setContents(const Contents& contents) override;
  std::optional<QString> primaryString() override;
  void setPrimaryString(const QString& text) override;
  std::optional<int64_t> primaryOwnerProcess() override;

 private:
  QClipboard* clipboard_;
  OwnerLookup primaryOwner_;
  int64_t changeCount_ = 0;
};

}  // namespace zq::platform
