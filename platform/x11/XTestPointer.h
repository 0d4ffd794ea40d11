#pragma once

#include "platform/x11/Pointer.h"

typedef struct _XDisplay Display;

namespace zq::platform {

// The pointer through the XTest extension, on a connection of its own opened on first use. The
// point is turned into the root window's device pixels with the screen's device-pixel ratio.
class XTestPointer final : public Pointer {
 public:
  XTestPointer() = default;
  ~XTestPointer() override;
  XTestPointer(const XTestPointer&) = delete;
  XTestPointer& operator=(const XTestPointer&) = delete;

  int32_t moveTo(const QString& screenName, QPointF point) override;

 private:
  bool connect();

  Display* display_ = nullptr;
  bool hasXTest_ = false;
};

}  // namespace zq::platform
