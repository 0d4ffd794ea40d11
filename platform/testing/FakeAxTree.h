#pragma once

#include <QHash>
#include <QList>
#include <memory>

#include "platform/ax/System.h"
#include "platform/testing/FakeAxElement.h"

namespace zq::platform::testing {

// A scriptable accessibility interface: a focused element, application elements by process, the
// trust flag, and ready-made hosts that behave like the applications the capture and write paths
// meet.
class FakeAxTree final : public ax::System {
 public:
  enum class HostProfile {
    NativeTextField,   // a native single-line field: every text attribute, writes apply
    BrowserTextArea,   // a text area under a web area: reads and selection, no value writes
    IgnoringEditor,    // accepts every write with success and changes nothing
    SelectedTextOnly,  // exposes only "AXSelectedText"
    Terminal,          // a terminal: no text attributes; paste goes through the keyboard
    SlowCopy,          // no text attributes; a copy reaches the pasteboard only after a delay
  };
  static constexpr std::chrono::milliseconds kSlowCopyDelay{300};
  static inline const QString kBrowserDocumentURL = QStringLiteral("https://docs.example.test/document/d/1/edit");

  struct Host {
    std::shared_ptr<FakeAxElement> application;
    std::shared_ptr<FakeAxElement> window;
    // The element that has the keyboard focus, and the one that carries the text (the same in
    // every profile; kept apart so tests read naturally).
    std::shared_ptr<FakeAxElement> focused;
    std::shared_ptr<FakeAxElement> text;
    // Set for the browser profile.
    std::shared_ptr<FakeAxElement> webArea;
  };

  FakeAxTree();

  ax::ElementRef systemWide() override { return systemWide_; }
  ax::ElementRef applicationElement(int64_t pid) override;
  bool isTrusted(bool prompt) override;

  // Builds a host of the given kind for process pid, registers its application element and
  // gives its field the focus.
  Host installHost(HostProfile profile, const QString& text = {}, ax::Range selection = {}, int64_t pid = 4242);

  void setFocused(const std::shared_ptr<FakeAxElement>& element);
  std::shared_ptr<FakeAxElement> focused() const;
  // "AXFocusedUIElement" of the system-wide element fails with this error (Success clears it).
  void setFocusedError(ax::Error error);
  void addApplication(int64_t pid, const std::shared_ptr<FakeAxElement>& application);

  void setTrusted(bool trusted) { trusted_ = trusted; }
  int promptCount() const { return promptCount_; }
  // Processes made the focused application through the system-wide element, in order.
  QList<int64_t> focusedApplicationRequests() const;

 private:
  std::shared_ptr<FakeAxElement> systemWide_;
  QHash<int64_t, std::shared_ptr<FakeAxElement>> applications_;
  bool trusted_ = true;
  int promptCount_ = 0;
};

}  // namespace zq::platform::testing
