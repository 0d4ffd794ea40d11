#pragma once

#include <QString>

#include "app/preferences/ReadStrategy.h"
#include "app/preferences/WriteStrategy.h"

namespace zq {

// The names and one-line descriptions the strategy window shows for each strategy; nothing else
// shows them. Copies go by the desktop's editing accelerator, so the clipboard capture names it.
struct StrategyLabels {
  static QString name(ReadStrategy strategy);
  static QString description(ReadStrategy strategy);
  static QString name(WriteStrategy strategy);
  static QString description(WriteStrategy strategy);
};

}  // namespace zq
