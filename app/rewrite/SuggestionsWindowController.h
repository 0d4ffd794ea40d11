#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/rewrite/Suggestion.h"
#include "app/rewrite/SuggestionsView.h"

namespace zq {

namespace platform {
class VirtualDesktops;
}

// The window of several rewrite candidates: a titled window with only a close button, kept above
// ordinary windows on every desktop, holding the table inside a faint rounded border. Dragging
// its background moves it. It deletes itself when closed and stays open after a pick, so every
// pick can be applied in turn; it stays on screen while another application is active (X11 hides
// nothing on deactivation).
class SuggestionsWindowController {
 public:
  static const QString kTitle;       // "Zenquill Suggestions"
  static constexpr int kLevel = 25;  // the status level, recorded only
  // Joins every space and may sit beside full-screen windows.
  static constexpr unsigned kCollectionBehavior = 257;
  static constexpr qreal kCornerRadius = 10;
  static constexpr qreal kBorderWidth = 1;
  static constexpr qreal kBorderOpacity = 0.15;

  // Builds the window, with or without suggestions, and shows nothing; the caller shows it.
  // Without `desktops` it stays on the desktop it opens on.
  static QWidget* make(const QList<Suggestion>& suggestions, SuggestionsView::OnSelect onSelect,
                       platform::VirtualDesktops* desktops = nullptr);
  // Builds, centres and shows the window in front, with the keyboard focus.
  static QWidget* present(const QList<Suggestion>& suggestions, SuggestionsView::OnSelect onSelect,
                          platform::VirtualDesktops* desktops = nullptr);
};

}  // namespace zq
