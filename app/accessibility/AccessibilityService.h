#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/accessibility/AccessibilityAlert.h"
#include "app/accessibility/CaptureActivationContext.h"
#include "app/accessibility/HostClassification.h"
#include "platform/ax/Element.h"

namespace zq::ax {
class System;
}
namespace zq::platform {
class Preferences;
class Scheduler;
class Workspace;
}  // namespace zq::platform

namespace zq {

// Reading other applications' text: the readers the capture and write paths share, which
// application the person works in (host key and class), the one current capture context, the
// code-editor accessibility prompt, and the developer's dump of the focused element.
// Main thread only. Readers answer nothing (or false) on every failure and never log or prompt.
class AccessibilityService {
 public:
  // The frontmost application, known by identifier and name.
  struct AppInfo {
    QString bundleIdentifier;
    QString localizedName;
    bool operator==(const AppInfo&) const = default;
  };
  // Yes, no or undetermined.
  using Verdict = std::optional<bool>;
  using LinePrinter = std::function<void(const QString&)>;

  // Browsers whose document-editor pages get a host key of their own: the listed identifiers,
  // then the Linux desktop-file IDs of the same browsers.
  static const QStringList knownBrowserBundleIDs;
  // Set once the code-editor prompt was shown (absent means false).
  static const QString kPromptedEditorAXSupportKey;  // "zq.promptedEditorAXSupport"
  // The code editor's own link to its accessibility-support setting.
  static const QUrl kEditorAccessibilitySettingsURL;  // "vscode://settings/editor.accessibilitySupport"
  // Code editors known to handle kEditorAccessibilitySettingsURL; other code editors get the
  // alert with the steps only.
  static const QStringList kEditorSettingsLinkBundleIDs;
  // The desktop's accessibility settings, started by argument vector.
  static const QStringList kAccessibilitySettingsCommand;
  // How far resolveTextElement looks below and above the focused element (every caller uses it).
  static constexpr int kResolveDepth = 3;
  // Most elements the breadth-first part of resolveTextElement tests, and lists as children: a
  // large web page can have thousands of elements within three levels, each a synchronous
  // request to its application.
  static constexpr int kResolveSearchMaxElements = 300;
  // How many siblings on each side of a text element are asked whether they hold part of its
  // selection (a selection across paragraphs covers the neighbours of its ends).
  static constexpr int kSiblingSelectionReach = 3;
  // Siblings listed when the element cannot tell its index among them.
  static constexpr int kSiblingSelectionScanMax = 64;
  // How many children the debug dump lists per element.
  static constexpr int kDebugDumpMaxChildren = 5;
  // How many characters of a string attribute value the debug dump prints.
  static constexpr int kDebugDumpAttributeChars = 100;

  AccessibilityService(ax::System& system, platform::Workspace& workspace, platform::Preferences& preferences,
                       platform::Scheduler& scheduler);
  AccessibilityService(const AccessibilityService&) = delete;
  AccessibilityService& operator=(const AccessibilityService&) = delete;

  // The instance the composition root installed; aborts with a clear message when there is none.
  static AccessibilityService& shared();
  static void setShared(AccessibilityService* service);
  static bool hasShared();

  ax::System& system() const { return system_; }
  platform::Workspace& workspace() const { return workspace_; }
  platform::Preferences& preferences() const { return preferences_; }
  platform::Scheduler& scheduler() const { return scheduler_; }

  // Tests replace the modal alerts and the dump's printer (default: QMessageBox, printLine).
  void setAlertPresenter(AccessibilityAlert::Presenter presenter);
  void setDebugPrinter(LinePrinter printer);

  // --- Readers ---
  // "AXValue" when it is a string; nothing for a password field.
  std::optional<QString> valueString(const ax::ElementRef& element) const;
  // A selected range, a string value, a selected text or a text-marker selection.
  bool hasTextSignal(const ax::ElementRef& element) const;
  // "AXChildren", keeping only element entries, in order.
  ax::ElementList childElements(const ax::ElementRef& element) const;
  // The element that carries the text: the element itself, else the first with a text signal in
  // a breadth-first search maxDepth levels down (at most kResolveSearchMaxElements listed and
  // tested), else the element or one of its nearest maxDepth - 1 ancestors with a selection or
  // text. A password field counts by its role alone: it answers no text, and must still be
  // found, so that no route copies from around it.
  ax::ElementRef resolveTextElement(const ax::ElementRef& element, int maxDepth) const;
  // Where a password field stands that a keystroke or write aimed at the focus could reach.
  enum class SecureField { none, focused, nearFocus };
  // focused: the focused element is a password field. nearFocus: a focused element without text
  // of its own (a list row, a frame) holds one anywhere within the resolve's bound below it,
  // whatever text comes before it there, or the resolve settles on one. A focused element that
  // carries text itself is what a keystroke acts on: nothing below it is looked at.
  SecureField secureFieldAtFocus(const ax::ElementRef& focused) const;
  ax::ElementRef parentElement(const ax::ElementRef& element) const;
  // Whether a text object beside the element (same parent) also reports a selection: the
  // person's selection then spans several objects, and the element's part is not all of it.
  // Single-line fields are controls of their own and never count.
  bool selectionSpansSiblings(const ax::ElementRef& element) const;
  std::optional<QString> stringForRange(const ax::ElementRef& element, ax::Range range) const;
  // The plain text of the attributed string for the range.
  std::optional<QString> attributedStringForRange(const ax::ElementRef& element, ax::Range range) const;
  std::optional<QString> stringForTextMarkerRange(const ax::ElementRef& element, const ax::Value& markerRange) const;
  std::optional<QString> attributedStringForTextMarkerRange(const ax::ElementRef& element,
                                                            const ax::Value& markerRange) const;
  // Whether the focused element behaves like web content: yes for a web area, no for a native
  // text role, and by its value and selection otherwise.
  Verdict focusedWebAreaVerdict() const;
  bool hasFocusedElement() const;

  // --- Host identification ---
  // The frontmost application when it has both an identifier and a name.
  std::optional<AppInfo> frontmostAppInfo() const;
  // The first non-empty string of "AXDocument", "AXURL", "AXValue" of the focused element.
  std::optional<QString> focusedDocumentURLString() const;
  // The frontmost application's identifier, with "[<document-editor host>]" appended for a known
  // browser showing the document editor.
  std::optional<QString> currentHostKey() const;
  // friendly with an identifier and a name, unknown otherwise.
  HostClassification currentHostClassification() const;
  // A browser with a text selection is web-like whatever its field's role; otherwise the verdict.
  Verdict isWebLikeHost() const;

  // --- Alerts and links ---
  void showHostileHostGuidance(const HostileHostGuidance& guidance);
  // Once per user, for a code editor in front: schedules the editor alert on the main queue.
  void promptEditorAccessibilitySupportIfNeeded();
  // With settingsLinkWorks the alert offers "Open Settings"; otherwise its text tells the steps.
  void showEditorAccessibilitySupportAlert(const QString& hostName, bool settingsLinkWorks = true);
  void openAccessibilitySettings();

  // --- Capture context ---
  const CaptureActivationContextRef& currentCaptureContext() const { return currentCaptureContext_; }
  void setCurrentCaptureContext(CaptureActivationContextRef context);
  // A new context for the frontmost application, made the current one.
  CaptureActivationContextRef beginCaptureContext();
  // With beganItself, empties the current context and logs the end line; otherwise nothing.
  void endCaptureContext(bool beganItself, const QString& contextId);
  void endAXOnlyCaptureContext(bool beganItself, const QString& contextId);
  void endClipboardCaptureContext(bool beganItself, const QString& contextId);

  // --- Developer dump (plain buffered print, user text shown only as lengths) ---
  void debugDumpFocusedElement();
  void debugDumpAttributes(const ax::ElementRef& element, const QString& label);
  void debugDumpChildren(const ax::ElementRef& element, int depth);

 private:
  bool hasTextMarkerSelection(const ax::ElementRef& element) const;
  // Breadth first from the element (itself first) maxDepth levels down, at most
  // kResolveSearchMaxElements elements listed and tested: the first one `accepts` takes.
  ax::ElementRef searchBelow(const ax::ElementRef& element, int maxDepth,
                             const std::function<bool(const ax::ElementRef&)>& accepts) const;
  // childElements, but at most the first maxCount of them, without listing the others.
  ax::ElementList firstChildElements(const ax::ElementRef& element, int64_t maxCount) const;
  bool hasSelectionOrText(const ax::ElementRef& element) const;
  // A text signal, or the role of a password field (which gives no text to read).
  bool isTextElement(const ax::ElementRef& element) const;
  // The children of element whose indexes lie in range (all of them listed when the element
  // cannot list a part).
  ax::ElementList childrenInRange(const ax::ElementRef& element, ax::Range range) const;
  std::optional<QString> secureSafeString(const ax::ElementRef& element, const QString& attribute,
                                          const ax::Value& parameter) const;
  void endContext(bool beganItself, const QString& contextId, const QString& stage);

  ax::System& system_;
  platform::Workspace& workspace_;
  platform::Preferences& preferences_;
  platform::Scheduler& scheduler_;
  AccessibilityAlert::Presenter presentAlert_;
  LinePrinter debugPrint_;
  CaptureActivationContextRef currentCaptureContext_;
};

}  // namespace zq
