#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/rewrite/Suggestion.h"
#include "app/rewrite/SuggestionsView.h"

namespace zq {

// The window of several rewrite candidates: a titled, closable window at the suggestions level
// holding the table. It deletes itself when closed and stays open after a pick, so every pick
// can be applied in turn.
class SuggestionsWindowController {
 public:
  static const QString kTitle;  // "Zenquill Suggestions"

  // Builds the window; the caller shows it.
  static QWidget* make(const QList<Suggestion>& suggestions, SuggestionsView::OnSelect onSelect);
  // Builds, centres and shows the window in front, with the keyboard focus.
  static QWidget* present(const QList<Suggestion>& suggestions, SuggestionsView::OnSelect onSelect);
};

}  // namespace zq
