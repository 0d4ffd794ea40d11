#include "platform/desktop/X11TrayBackdrop.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <algorithm>
#include <vector>

// X11 last: it defines None, Bool, Status and friends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zq::platform {

namespace {

// foreground, error, warning and success, each red, green and blue.
constexpr long kTrayColourCardinals = 12;
constexpr int kForegroundCardinals = 3;

// Windows of other programs vanish between our requests (a tray quits, an icon is taken out);
// their errors on our connection must not end the process. Other connections' errors go to the
// handler that was there before.
XErrorHandler previousHandler = nullptr;
QList<Display*> ownDisplays;
int ignoreOwnErrors(Display* display, XErrorEvent* event) {
  if (ownDisplays.contains(display)) return 0;
  return previousHandler ? previousHandler(display, event) : 0;
}

// The bits of a mask, as shift and width, to turn a pixel value into 8-bit channels.
struct Channel {
  int shift = 0;
  int bits = 0;
  explicit Channel(unsigned long mask) {
    if (!mask) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  int value(unsigned long pixel) const {
    if (!bits) return 0;
    const unsigned long raw = (pixel >> shift) & ((1UL << bits) - 1);
    return int(raw * 255 / ((1UL << bits) - 1));
  }
};

}  // namespace

X11TrayBackdrop::X11TrayBackdrop(QObject* parent) : QObject(parent) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  ownDisplays.append(display_);
  XErrorHandler before = XSetErrorHandler(ignoreOwnErrors);
  if (before != ignoreOwnErrors) previousHandler = before;
  root_ = DefaultRootWindow(display_);
  const QByteArray tray = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display_));
  trayAtom_ = XInternAtom(display_, tray.constData(), False);
  managerAtom_ = XInternAtom(display_, "MANAGER", False);
  coloursAtom_ = XInternAtom(display_, "_NET_SYSTEM_TRAY_COLORS", False);
  // A tray that starts announces itself to the root window's structure listeners.
  XSelectInput(display_, root_, StructureNotifyMask);
  watchManager();
  XFlush(display_);
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
}

X11TrayBackdrop::~X11TrayBackdrop() {
  notifier_.reset();
  if (!display_) return;
  ownDisplays.removeAll(display_);
  XCloseDisplay(display_);
}

void X11TrayBackdrop::watchManager() {
  const Window owner = XGetSelectionOwner(display_, trayAtom_);
  if (owner == manager_) return;
  manager_ = owner;
  if (manager_) XSelectInput(display_, manager_, PropertyChangeMask | StructureNotifyMask);
}

void X11TrayBackdrop::watchIcon(unsigned long icon) {
  if (!display_ || icon == icon_) return;
  icon_ = icon;
  if (icon_) XSelectInput(display_, icon_, StructureNotifyMask);
  XFlush(display_);
}

void X11TrayBackdrop::drainEvents() {
  bool anyChange = false;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    switch (event.type) {
      case ClientMessage:
        anyChange |= event.xclient.message_type == managerAtom_;
        break;
      case PropertyNotify:
        anyChange |= event.xproperty.window == manager_ && event.xproperty.atom == coloursAtom_;
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == manager_) {
          manager_ = 0;
          anyChange = true;
        }
        break;
      case ReparentNotify:
        anyChange |= event.xreparent.window == icon_;
        break;
      default:
        break;
    }
  }
  if (!anyChange) return;
  watchManager();
  XFlush(display_);
  Q_EMIT changed();
}

TrayBackdrop X11TrayBackdrop::read(unsigned long icon) {
  if (!display_) return {};
  watchManager();
  TrayBackdrop backdrop;
  backdrop.foreground = publishedForeground();
  if (!backdrop.foreground && icon) backdrop.background = panelAround(icon);
  return backdrop;
}

std::optional<QColor> X11TrayBackdrop::publishedForeground() {
  if (!manager_) return std::nullopt;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<QColor> colour;
  if (XGetWindowProperty(display_, manager_, coloursAtom_, 0, kTrayColourCardinals, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && count >= kForegroundCardinals) {
    // 16 bits a channel, as X colours are.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    colour = QColor::fromRgba64(quint16(values[0]), quint16(values[1]), quint16(values[2]));
  }
  if (data) XFree(data);
  return colour;
}

std::optional<QColor> X11TrayBackdrop::panelAround(unsigned long icon) {
  XWindowAttributes iconAttributes;
  if (!XGetWindowAttributes(display_, icon, &iconAttributes) || iconAttributes.map_state != IsViewable) {
    return std::nullopt;
  }
  const QRect screenRect(0, 0, WidthOfScreen(iconAttributes.screen), HeightOfScreen(iconAttributes.screen));

  // Up from the icon, the first window with enough panel around the icon is the panel behind it;
  // the tray may wrap the icon in windows of exactly its size first.
  Window current = icon;
  while (true) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    if (!XQueryTree(display_, current, &rootReturn, &parent, &children, &childCount)) return std::nullopt;
    if (children) XFree(children);
    if (!parent || parent == root_) return std::nullopt;  // not embedded
    current = parent;

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, parent, &attributes) || attributes.map_state != IsViewable) {
      return std::nullopt;
    }
    int iconX = 0;
    int iconY = 0;
    int parentX = 0;
    int parentY = 0;
    Window ignored = 0;
    if (!XTranslateCoordinates(display_, icon, parent, 0, 0, &iconX, &iconY, &ignored) ||
        !XTranslateCoordinates(display_, parent, root_, 0, 0, &parentX, &parentY, &ignored)) {
      return std::nullopt;
    }
    const QRect iconRect(iconX, iconY, iconAttributes.width, iconAttributes.height);
    // Only what shows on screen can be read back.
    const QRect onScreen = screenRect.translated(-parentX, -parentY);
    const QRect ring = iconRect.adjusted(-kSampleMargin, -kSampleMargin, kSampleMargin, kSampleMargin) &
                       QRect(0, 0, attributes.width, attributes.height) & onScreen;
    if (ring.width() * ring.height() - (ring & iconRect).width() * (ring & iconRect).height() < kMinimumSamples) {
      continue;
    }

    XImage* image = XGetImage(display_, parent, ring.x(), ring.y(), unsigned(ring.width()), unsigned(ring.height()),
                              AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    const Channel red(attributes.visual->red_mask);
    const Channel green(attributes.visual->green_mask);
    const Channel blue(attributes.visual->blue_mask);
    std::vector<QColor> samples;
    for (int y = 0; y < ring.height(); ++y) {
      for (int x = 0; x < ring.width(); ++x) {
        if (iconRect.contains(ring.topLeft() + QPoint(x, y))) continue;
        const unsigned long pixel = XGetPixel(image, x, y);
        samples.emplace_back(red.value(pixel), green.value(pixel), blue.value(pixel));
      }
    }
    XDestroyImage(image);
    if (samples.empty()) return std::nullopt;
    // The median by lightness: a neighbouring icon's edge or a panel border in the ring does not
    // tip it, as it would an average.
    const auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end(),
                     [](const QColor& a, const QColor& b) { return perceivedLightness(a) < perceivedLightness(b); });
    return *middle;
  }
}

}  // namespace zq::platform
