#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/ax/Element.h"
#include "platform/ax/TextOffsets.h"

namespace zq::platform::testing {

// A scriptable accessibility element. Plain attributes are set directly; a text element (after
// setText) answers "AXValue", "AXSelectedText", "AXSelectedTextRange", "AXNumberOfCharacters",
// "AXCaretOffset" (the selection's end), "AXStringForRange" and "AXBoundsForRange" from its text
// and selection, each of which can be switched off, made to fail or made read-only to model a
// host. Children are listed whole ("AXChildren") or by index range ("AXChildrenInRange"), and
// every element knows its "AXIndexInParent".
class FakeAxElement final : public ax::Element {
 public:
  // Rectangles of a text element: every UTF-16 unit is kCharWidth wide, one line kLineHeight high.
  static constexpr double kCharWidth = 8;
  static constexpr double kLineHeight = 16;

  explicit FakeAxElement(QString role, int64_t pid = 0);
  static std::shared_ptr<FakeAxElement> make(const QString& role, int64_t pid = 0);

  // ax::Element
  ax::Result copyAttributeValue(const QString& attribute) override;
  ax::Result copyParameterizedAttributeValue(const QString& attribute, const ax::Value& parameter) override;
  ax::Error setAttributeValue(const QString& attribute, const ax::Value& value) override;
  ax::Settable isAttributeSettable(const QString& attribute) override;
  QStringList attributeNames() override;
  int64_t processIdentifier() const override { return pid_; }
  bool isEqual(const Element& other) const override;
  QString description() const override;

  // Tree.
  void appendChild(const std::shared_ptr<FakeAxElement>& child);
  std::shared_ptr<FakeAxElement> parent() const { return state_->parent.lock(); }
  const QList<std::shared_ptr<FakeAxElement>>& children() const { return state_->children; }
  // Another reference to the same platform object: platform-equal, not the same reference.
  std::shared_ptr<FakeAxElement> makeAlias();

  // Plain attributes and their behaviour.
  void setAttribute(const QString& attribute, const ax::Value& value);
  void removeAttribute(const QString& attribute);
  void setReadError(const QString& attribute, ax::Error error);  // Success clears it
  void setWriteError(const QString& attribute, ax::Error error);
  void setSettable(const QString& attribute, bool settable);

  // Text model.
  void setText(const QString& text, ax::Range selection = {});
  void setSelection(ax::Range selection);
  QString text() const { return state_->text; }
  ax::Range selection() const { return state_->selection; }
  QString selectedText() const;
  bool hasText() const { return state_->hasText; }
  // Which text attributes the host exposes at all (others answer "unsupported").
  void setExposesValue(bool on) { state_->exposesValue = on; }
  void setExposesRange(bool on) { state_->exposesRange = on; }
  void setExposesSelectedText(bool on) { state_->exposesSelectedText = on; }
  void setExposesStringForRange(bool on) { state_->exposesStringForRange = on; }
  // Reports the selection (its range and text) this many units later than it is, the caret where
  // it is: a host whose selection offsets go wrong while its caret stays right. Keys, pastes and
  // copies still act on the real selection.
  void setReportedSelectionShift(int64_t units) { state_->reportedShift = units; }
  // Accessibility writes answer success but change nothing.
  void setIgnoresWrites(bool on) { state_->ignoresWrites = on; }
  bool ignoresWrites() const { return state_->ignoresWrites; }
  // Pasted and typed text changes nothing either.
  void setIgnoresInput(bool on) { state_->ignoresInput = on; }
  // Stores every CR LF (and lone CR) of written text as LF, as a Qt text document does.
  void setStoresLineBreaksAsLF(bool on) { state_->storesLineBreaksAsLF = on; }
  // After a write, the written text stays selected (by default the selection collapses to a
  // caret after it: the selection is dropped).
  void setSelectsWrittenText(bool on) { state_->selectsWrittenText = on; }
  // A copy with nothing selected copies the caret's whole line, as some editors do.
  void setCopiesLineWhenNothingSelected(bool on) { state_->copiesLine = on; }
  void setFrameOrigin(double x, double y) { state_->originX = x, state_->originY = y; }
  // Models a host on the bus whose reads pass through the adapter's offset mapping: its text is
  // reported with a U+FEFF after every character beyond U+FFFF when insertsFeff, its offsets and
  // character count are in `counts`, and its toolkit's name suggests `usual`. What the element
  // answers is what the adapter makes of that.
  void setToolkitReports(ax::TextOffsets::Unit counts, ax::TextOffsets::Unit usual, bool insertsFeff);

  // What a paste or typed text does in this host: replaces the selection and leaves the caret
  // after the inserted text (nothing in a host that ignores writes).
  void paste(const QString& text);
  // What a copy gives, and how long the host takes to put it on the pasteboard.
  QString copySelection() const;
  void setCopyDelay(std::chrono::milliseconds delay) { state_->copyDelay = delay; }
  std::chrono::milliseconds copyDelay() const { return state_->copyDelay; }

  // Records.
  struct Write {
    QString attribute;
    ax::Value value;
  };
  QList<Write> writes() const { return state_->writes; }
  int readCount(const QString& attribute) const { return state_->reads.value(attribute); }
  // Children handed out by "AXChildren" and "AXChildrenInRange" reads: on the bus, one request each.
  int childrenListed() const { return state_->childrenListed; }

 private:
  struct State {
    QString role;
    QHash<QString, ax::Value> attributes;
    QHash<QString, ax::Error> readErrors;
    QHash<QString, ax::Error> writeErrors;
    QHash<QString, bool> settable;
    bool hasText = false;
    QString text;
    ax::Range selection;
    bool exposesValue = true;
    bool exposesRange = true;
    bool exposesSelectedText = true;
    bool exposesStringForRange = true;
    int64_t reportedShift = 0;
    bool ignoresWrites = false;
    bool ignoresInput = false;
    bool storesLineBreaksAsLF = false;
    bool selectsWrittenText = false;
    bool copiesLine = false;
    double originX = 100;
    double originY = 200;
    std::chrono::milliseconds copyDelay{0};
    QList<Write> writes;
    QHash<QString, int> reads;
    int childrenListed = 0;
    int serial = 0;
    struct ToolkitReports {
      ax::TextOffsets::Unit counts;
      ax::TextOffsets::Unit usual;
      bool insertsFeff;
    };
    std::optional<ToolkitReports> toolkit;
    std::weak_ptr<FakeAxElement> parent;
    QList<std::shared_ptr<FakeAxElement>> children;
  };
  FakeAxElement(std::shared_ptr<State> state, int64_t pid);
  bool isTextAttribute(const QString& attribute) const;
  bool exposes(const QString& attribute) const;
  ax::Error replace(int64_t location, int64_t length, QString text);
  std::optional<ax::Result> toolkitTextAttribute(const QString& attribute) const;
  ax::Result indexInParent() const;
  ax::Range reportedSelection() const;

  std::shared_ptr<State> state_;
  int64_t pid_;
};

}  // namespace zq::platform::testing
