#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/desktop/Pasteboard.h"

class QClipboard;

namespace zq::platform {

class Scheduler;
class X11SelectionReader;

// The clipboard and PRIMARY through QClipboard. Changes made by other applications reach us as
// the event loop runs, so whoever waits for the change count must keep serving the loop. Which
// process owns PRIMARY is not Qt's to tell: the window system's answer is handed in.
//
// Saving another application's clipboard is bounded (Qt's own fetch waits 5 s per format): a
// format that does not arrive in time, or would pass the size bound, is left out and logged by
// name, and the rest is saved.
class QtPasteboard final : public QObject, public Pasteboard {
  Q_OBJECT

 public:
  // One format of another application's clipboard, every format together, and their size.
  static constexpr std::chrono::milliseconds kSaveFormatTimeout{250};
  static constexpr std::chrono::milliseconds kSaveTimeout{1000};
  static constexpr qint64 kSaveMaxBytes = 16 * 1024 * 1024;

  using OwnerLookup = std::function<std::optional<int64_t>()>;

  explicit QtPasteboard(QObject* parent = nullptr);
  // Waits while saving serve `scheduler`'s loop; without one, a loop of its own.
  explicit QtPasteboard(OwnerLookup primaryOwner, QObject* parent = nullptr, Scheduler* scheduler = nullptr,
                        OwnerLookup clipboardOwner = {});
  ~QtPasteboard() override;

  int64_t changeCount() override { return changeCount_; }
  std::optional<QString> string() override;
  void clearContents() override;
  void setString(const QString& text) override;
  Contents contents() override;
  void setContents(const Contents& contents) override;
  std::optional<QString> primaryString() override;
  void setPrimaryString(const QString& text) override;
  std::optional<int64_t> primaryOwnerProcess() override;
  std::optional<int64_t> clipboardOwnerProcess() override;

 private:
  QClipboard* clipboard_;
  OwnerLookup primaryOwner_;
  OwnerLookup clipboardOwner_;
  int64_t changeCount_ = 0;
  std::unique_ptr<X11SelectionReader> reader_;
};

}  // namespace zq::platform
