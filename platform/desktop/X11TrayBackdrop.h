#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <optional>

#include "platform/desktop/TemplateTint.h"

typedef struct _XDisplay Display;

namespace zq::platform {

// What an XEmbed tray shows behind our icon: the foreground colour it publishes
// ("_NET_SYSTEM_TRAY_COLORS"), else the colour of the panel pixels around the icon. Reports when
// that may have changed: a new tray took over, the tray changed its colours, or the icon was
// embedded again. Works on a connection of its own, so it never disturbs Qt's.
class X11TrayBackdrop final : public QObject {
  Q_OBJECT

 public:
  // How far around the icon the panel is sampled (pixels): near enough to be what is behind it,
  // far enough to find panel pixels where the tray fits the icon tightly.
  static constexpr int kSampleMargin = 3;
  // Fewer panel pixels than this in the ring are no reading; the next window up is tried.
  static constexpr int kMinimumSamples = 8;

  explicit X11TrayBackdrop(QObject* parent = nullptr);
  ~X11TrayBackdrop() override;
  X11TrayBackdrop(const X11TrayBackdrop&) = delete;
  X11TrayBackdrop& operator=(const X11TrayBackdrop&) = delete;

  // What the tray tells about the place of the icon window `icon`. Nothing is known while the
  // icon is not embedded (its parent is the root window) or not on screen.
  TrayBackdrop read(unsigned long icon);
  // Reports when `icon` moves into another window (embedding, or a tray taking it over).
  void watchIcon(unsigned long icon);

 Q_SIGNALS:
  void changed();

 private:
  void drainEvents();
  void watchManager();
  std::optional<QColor> publishedForeground();
  std::optional<QColor> panelAround(unsigned long icon);

  Display* display_ = nullptr;
  unsigned long root_ = 0;
  unsigned long trayAtom_ = 0;
  unsigned long managerAtom_ = 0;
  unsigned long coloursAtom_ = 0;
  unsigned long manager_ = 0;
  unsigned long icon_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zq::platform
