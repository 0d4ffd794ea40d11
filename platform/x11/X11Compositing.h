#pragma once

typedef struct _XDisplay Display;

namespace zq::platform {

// Whether a compositing manager runs on the default screen (it owns "_NET_WM_CM_S<n>"). Without
// one, windows have no alpha and no translucent pixels.
class X11Compositing {
 public:
  X11Compositing();
  ~X11Compositing();
  X11Compositing(const X11Compositing&) = delete;
  X11Compositing& operator=(const X11Compositing&) = delete;

  bool isActive() const;

 private:
  Display* display_ = nullptr;
  unsigned long selection_ = 0;
};

}  // namespace zq::platform
