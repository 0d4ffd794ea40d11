#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include "app/actionmenu/submenus/TooltipAnchorID.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// One page of the feedback form's guided help: what it says and the control it points at.
struct SendFeedbackHelpPage {
  QUuid id;
  QString title;
  QString body;
  TooltipAnchorID anchor = TooltipAnchorID::sendFeedbackSendButton;
  bool operator==(const SendFeedbackHelpPage&) const = default;
};

// The guided tour the help button starts: its name, its pages in order (one chain step each) and
// the delay before the first step shows.
struct SendFeedbackHelpChain {
  QString name;
  QList<SendFeedbackHelpPage> pages;
  platform::Millis startDelay{0};
};

}  // namespace zq
