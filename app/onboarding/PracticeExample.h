#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace zq {

// One practice text of onboarding's "Try Your First Polish" step and the mock application it is
// shown in (InteractivePlatformPopover).
struct PracticeExample {
  struct Field {
    QString label;
    QString text;
    bool operator==(const Field&) const = default;
  };

  QUuid id;               // made when the list is built
  QString appName;        // shown in the title bar; "Microsoft Teams" picks the chat layout
  QString appIcon;        // an image of our resources ("images/<name>"), or a symbol name when isSF
  bool isSF = false;      // appIcon names a symbol
  QString progressLabel;  // the task, in the step's progress header
  QList<Field> fields;    // header lines of the mock document, in order; may be empty
  QString message;        // the text to polish: the editor's first content

  bool operator==(const PracticeExample&) const = default;
};

// The three practice examples (mail, chat, document), built once on first use, from any thread.
const QList<PracticeExample>& practiceExamples();

}  // namespace zq
