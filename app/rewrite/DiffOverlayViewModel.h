#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app/diff/DiffLine.h"
#include "app/rewrite/RewriteFailureKind.h"

namespace zq {

// The review window's model: what it shows and the callbacks its actions call. The overlay engine
// writes the fields and then calls notifyChanged() once; views re-render on changed().
class DiffOverlayViewModel : public QObject {
  Q_OBJECT

 public:
  using ApplyCompletion = std::function<void(bool success)>;
  using ApplyHandler = std::function<void(const QString& finalText, bool isLiked, ApplyCompletion completion)>;

  DiffOverlayViewModel(QString title, std::optional<QString> statusMessage, bool isRetryableStatus,
                       std::optional<RewriteFailureKind> statusKind, QList<DiffLine> lines, bool isContentLoading,
                       std::optional<int> requestId, QString phase, std::optional<int> sequence,
                       QObject* parent = nullptr);

  // False for the same request with a sequence not newer than the one shown; true when either
  // value is absent on either side.
  bool shouldAccept(std::optional<int> requestId, std::optional<int> sequence) const;

  void notifyChanged() { Q_EMIT changed(); }

  QString title;
  std::optional<QString> statusMessage;
  bool isRetryableStatus = false;
  std::optional<RewriteFailureKind> statusKind;
  QList<DiffLine> lines;
  bool isContentLoading = false;
  std::optional<int> requestId;
  QString phase;
  std::optional<int> sequence;
  bool isApplying = false;
  bool applyFailed = false;
  bool applyQueued = false;
  bool isLiked = false;
  ApplyHandler onApply;
  std::function<void()> onClose;
  std::function<void()> onRefresh;

 Q_SIGNALS:
  void changed();
};

}  // namespace zq
