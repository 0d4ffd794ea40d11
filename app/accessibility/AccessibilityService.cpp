/*
 * Inspects the frontmost application's focused accessibility element to decide what a capture can
 * use: which nearby element carries text, whether a password field sits at or near the focus,
 * whether the host behaves like a web page, and which key names the host. Reads of a value, a
 * selected text or a string for a range go through secureSafeString or AXManager::selectedText,
 * both of which refuse a password field. The service also holds the current capture context,
 * presents alerts through a replaceable presenter, and prints a developer dump that redacts text
 * to its length. One process-wide instance is installed with setShared, and shared() requires it.
 */
#include "app/accessibility/AccessibilityService.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "app/accessibility/AXManager.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "platform/ax/Attribute.h"
#include "platform/ax/System.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/TextMetrics.h"
#include "platform/x11/Workspace.h"

namespace zq {

using ax::Attribute;

// Compared exactly against the frontmost identifier; currentHostKey and isWebLikeHost treat only
// these hosts as browsers.
const QStringList AccessibilityService::knownBrowserBundleIDs = {
    QStringLiteral("com.apple.Safari"),
    QStringLiteral("com.google.Chrome"),
    QStringLiteral("com.brave.Browser"),
    QStringLiteral("company.thebrowser.Browser"),
    QStringLiteral("com.microsoft.edgemac"),
    QStringLiteral("com.duckduckgo.macos.browser"),
    QStringLiteral("com.duckduckgo.osx"),
    QStringLiteral("org.mozilla.firefox"),
    QStringLiteral("org.mozilla.firefoxdeveloperedition"),
    // The same browsers on Linux (distribution packages; Flathub IDs are the ones above, and
    // com.microsoft.Edge).
    QStringLiteral("google-chrome"),
    QStringLiteral("google-chrome-stable"),
    QStringLiteral("google-chrome-beta"),
    QStringLiteral("brave-browser"),
    QStringLiteral("microsoft-edge"),
    QStringLiteral("microsoft-edge-stable"),
    QStringLiteral("com.microsoft.Edge"),
    QStringLiteral("firefox"),
    QStringLiteral("firefox-esr"),
    QStringLiteral("firefox-developer-edition"),
};

// Set once the editor prompt has been decided on; promptEditorAccessibilitySupportIfNeeded returns
// at once while it reads true.
const QString AccessibilityService::kPromptedEditorAXSupportKey = QStringLiteral("zq.promptedEditorAXSupport");
const QUrl AccessibilityService::kEditorAccessibilitySettingsURL{
    QStringLiteral("vscode://settings/editor.accessibilitySupport")};
// The alert offers its settings-link button for these identifiers and for any identifier
// containing com.microsoft.VSCode.
const QStringList AccessibilityService::kEditorSettingsLinkBundleIDs = {QStringLiteral("code"),
                                                                        QStringLiteral("com.visualstudio.code")};
// The command line handed to workspace_.openApplication once the trust check answers true.
const QStringList AccessibilityService::kAccessibilitySettingsCommand = {QStringLiteral("gnome-control-center"),
                                                                         QStringLiteral("universal-access")};

namespace {

// The instance shared() returns; setShared replaces it, and nothing in this file deletes it.
AccessibilityService* sharedService = nullptr;

// Linux desktop-file IDs of the code editors the prompt names by their listed identifiers.
const QStringList kCodeEditorLinuxBundleIDs = {QStringLiteral("code"), QStringLiteral("code-oss"),
                                               QStringLiteral("com.visualstudio.code"), QStringLiteral("code-insiders"),
                                               QStringLiteral("cursor")};

const QString kDebugTag = QStringLiteral("[ZQ-Mac][AX-Debug] ");

// Attributes whose values are the person's text: the dump shows their length only. The title is
// the accessible name, which for static text and web content is the text itself.
const QStringList kUserTextAttributes = {Attribute::Value, Attribute::SelectedText, Attribute::Title};
// Attributes a password field is never asked for, not even their length.
const QStringList kSecureFieldTextAttributes = {Attribute::Value, Attribute::SelectedText, Attribute::SelectedTextRange,
                                                Attribute::NumberOfCharacters, Attribute::SelectedTextMarkerRange};

// Only a length is formatted into the line, never the text itself.
QString redacted(const QString& text) { return QStringLiteral("<redacted> (len=%1)").arg(graphemeCount(text)); }

// std::visit needs an overload for every alternative of the value variant, so adding an
// alternative requires a case here. Strings pass through whole; debugDumpAttributes redacts or
// truncates them before it gets here.
QString describeValue(const ax::Value& value) {
  struct Describer {
    QString operator()(std::monostate) const { return QStringLiteral("nil"); }
    QString operator()(const QString& s) const { return s; }
    QString operator()(const ax::Range& r) const {
      return QStringLiteral("AXValue range {location=%1, length=%2}").arg(r.location).arg(r.length);
    }
    QString operator()(const ax::Rect& r) const {
      return QStringLiteral("AXValue rect {x=%1, y=%2, w=%3, h=%4}").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
    }
    QString operator()(const ax::ElementRef& e) const { return e ? e->description() : QStringLiteral("nil"); }
    QString operator()(const ax::ElementList& l) const { return QStringLiteral("[%1 elements]").arg(l.size()); }
    QString operator()(double d) const { return QString::number(d); }
    QString operator()(bool b) const { return b ? QStringLiteral("true") : QStringLiteral("false"); }
    // Only the marker's byte count is shown, never its bytes.
    QString operator()(const ax::TextMarker& m) const {
      return QStringLiteral("text marker range (%1 bytes)").arg(m.data.size());
    }
  };
  return std::visit(Describer{}, value);
}

}  // namespace

AccessibilityService::AccessibilityService(ax::System& system, platform::Workspace& workspace,
                                           platform::Preferences& preferences, platform::Scheduler& scheduler)
    : system_(system),
      workspace_(workspace),
      preferences_(preferences),
      scheduler_(scheduler),
      presentAlert_(&AccessibilityAlert::runModal),
      debugPrint_(&printLine) {}

AccessibilityService& AccessibilityService::shared() {
  // Aborts instead of dereferencing null when no instance has been installed yet.
  if (!sharedService) {
    std::fputs("AccessibilityService::shared() used before the composition root installed one\n", stderr);
    std::abort();
  }
  return *sharedService;
}

void AccessibilityService::setShared(AccessibilityService* service) { sharedService = service; }
bool AccessibilityService::hasShared() { return sharedService != nullptr; }

void AccessibilityService::setAlertPresenter(AccessibilityAlert::Presenter presenter) {
  presentAlert_ = std::move(presenter);
}
void AccessibilityService::setDebugPrinter(LinePrinter printer) { debugPrint_ = std::move(printer); }

// ---------------------------------------------------------------------------------------------
// Readers

std::optional<QString> AccessibilityService::secureSafeString(const ax::ElementRef& element, const QString& attribute,
                                                              const ax::Value& parameter) const {
  // Every range, marker and value reader below funnels through here, so the password-field check
  // is made on each read.
  if (!element || AXManager::isSecureTextField(element)) return std::nullopt;
  // An empty variant selects the plain attribute; any other parameter selects the parameterized
  // form.
  if (std::holds_alternative<std::monostate>(parameter)) return element->copyAttributeValue(attribute).string();
  return element->copyParameterizedAttributeValue(attribute, parameter).string();
}

std::optional<QString> AccessibilityService::valueString(const ax::ElementRef& element) const {
  return secureSafeString(element, Attribute::Value, {});
}

bool AccessibilityService::hasTextMarkerSelection(const ax::ElementRef& element) const {
  if (!element) return false;
  const ax::Result r = element->copyAttributeValue(Attribute::SelectedTextMarkerRange);
  // A successful read whose value is empty still counts as no selection.
  return r.ok() && !std::holds_alternative<std::monostate>(r.value);
}

bool AccessibilityService::hasTextSignal(const ax::ElementRef& element) const {
  if (!element) return false;
  // The || stops at the first signal found, so later attributes are not requested. For a password
  // field valueString and selectedText answer nothing, leaving its range and marker selection as
  // its only possible signals.
  return AXManager::selectedRange(element) || valueString(element) || AXManager::selectedText(element) ||
         hasTextMarkerSelection(element);
}

ax::ElementList AccessibilityService::childElements(const ax::ElementRef& element) const {
  ax::ElementList children;
  if (!element) return children;
  const auto list = element->copyAttributeValue(Attribute::Children).as<ax::ElementList>();
  if (!list) return children;
  // Null entries are dropped, so callers can dereference every child.
  for (const ax::ElementRef& child : *list)
    if (child) children.append(child);
  return children;
}

ax::ElementList AccessibilityService::firstChildElements(const ax::ElementRef& element, int64_t maxCount) const {
  // Asks for indices 0 to maxCount - 1; a maxCount of zero or less gives an empty list without a
  // request.
  return childrenInRange(element, {0, maxCount});
}

ax::ElementList AccessibilityService::childrenInRange(const ax::ElementRef& element, ax::Range range) const {
  // A negative location or an empty length answers nothing without a request.
  if (!element || range.length <= 0 || range.location < 0) return {};
  const ax::Result r = element->copyParameterizedAttributeValue(Attribute::ChildrenInRange, range);
  if (r.error == ax::Error::ParameterizedAttributeUnsupported) {
    // An element that cannot list part of its children lists them all.
    return childElements(element).mid(range.location, range.length);
  }
  ax::ElementList children;
  // Any other error, or a value that is not an element list, gives an empty list.
  if (const auto list = r.as<ax::ElementList>())
    for (const ax::ElementRef& child : *list)
      if (child) children.append(child);
  return children;
}

bool AccessibilityService::isTextElement(const ax::ElementRef& element) const {
  // A password field counts as text even without a signal, so a resolve stops on it and
  // secureFieldAtFocus can see it.
  return AXManager::isSecureTextField(element) || hasTextSignal(element);
}

ax::ElementRef AccessibilityService::searchBelow(const ax::ElementRef& element, int maxDepth,
                                                 const std::function<bool(const ax::ElementRef&)>& accepts) const {
  // Visited elements are compared by reference: a descendant reported twice under different
  // references is tested twice, which only costs a read.
  struct Pending {
    ax::ElementRef element;
    int depth;
  };
  // Breadth-first from the element itself at depth 0, so the nearest match wins; maxDepth bounds
  // how far down children are listed, and kResolveSearchMaxElements bounds how many elements are
  // tested.
  std::deque<Pending> queue{{element, 0}};
  std::vector<const ax::Element*> visited;
  std::vector<ax::ElementRef> keepAlive;  // so no visited address is reused by a new element
  int tested = 0;
  while (!queue.empty() && tested < kResolveSearchMaxElements) {
    Pending next = std::move(queue.front());
    queue.pop_front();
    // A repeated reference is skipped before counting, so it does not use up the test budget.
    if (std::find(visited.cbegin(), visited.cend(), next.element.get()) != visited.cend()) continue;
    visited.push_back(next.element.get());
    keepAlive.push_back(next.element);
    ++tested;
    if (accepts(next.element)) return next.element;
    // Elements at maxDepth are tested but their children are never listed.
    if (next.depth >= maxDepth) continue;
    // Only as many children as the bound leaves room to test: listing a child costs a request
    // too, and a page element can have thousands.
    const int64_t room = kResolveSearchMaxElements - tested - static_cast<int64_t>(queue.size());
    // Were the cap 50, with 10 tested and 15 queued, room would be 25; once room reaches zero or
    // less the listing returns nothing and the queue stops growing.
    for (const ax::ElementRef& child : firstChildElements(next.element, room)) queue.push_back({child, next.depth + 1});
  }
  return nullptr;
}

ax::ElementRef AccessibilityService::resolveTextElement(const ax::ElementRef& element, int maxDepth) const {
  if (!element) return nullptr;
  // The element itself wins before anything below or above it is considered.
  if (isTextElement(element)) return element;
  if (ax::ElementRef below =
          searchBelow(element, maxDepth, [this](const ax::ElementRef& e) { return isTextElement(e); }))
    return below;

  // Then up: the element and its nearest ancestors, maxDepth elements in all.
  ax::ElementRef current = element;
  // With maxDepth 3 the element, its parent and its grandparent are tested; a maxDepth of zero or
  // less tests nothing here, and a missing parent ends the climb with null.
  for (int i = 0; i < maxDepth; ++i) {
    if (isTextElement(current)) return current;
    if (i + 1 == maxDepth) break;
    current = parentElement(current);
    if (!current) return nullptr;
  }
  return nullptr;
}

AccessibilityService::SecureField AccessibilityService::secureFieldAtFocus(const ax::ElementRef& focused) const {
  if (!focused) return SecureField::none;
  // A password field holding the focus itself is reported apart from one merely near it.
  if (AXManager::isSecureTextField(focused)) return SecureField::focused;
  // A copy keystroke sent to a row or frame goes to whatever that container hands it on to, and
  // the first text found below it (a "Password:" label) says nothing about what else is there:
  // every element the resolve could reach is looked at.
  if (!hasTextSignal(focused) && searchBelow(focused, kResolveDepth, &AXManager::isSecureTextField))
    return SecureField::nearFocus;
  // The resolve may also settle above the focus.
  const ax::ElementRef resolved = resolveTextElement(focused, kResolveDepth);
  // Reached when the focus has a text signal or no password field lies below it. This catches a
  // password field the resolve reaches by climbing, for example a focused container with nothing
  // textual below it whose parent is the secure field.
  return resolved && AXManager::isSecureTextField(resolved) ? SecureField::nearFocus : SecureField::none;
}

ax::ElementRef AccessibilityService::parentElement(const ax::ElementRef& element) const {
  if (!element) return nullptr;
  return element->copyAttributeValue(Attribute::Parent).element();
}

bool AccessibilityService::selectionSpansSiblings(const ax::ElementRef& element) const {
  auto isField = [](const ax::ElementRef& e) {
    const auto role = e->copyAttributeValue(Attribute::Role).string();
    return role == ax::Role::TextField || role == ax::Role::SecureTextField;
  };
  // Text fields and password fields never count as spanning, and neither does an element without a
  // parent.
  if (!element || isField(element)) return false;
  const ax::ElementRef parent = parentElement(element);
  if (!parent) return false;
  ax::ElementList siblings;
  if (const auto index = element->copyAttributeValue(Attribute::IndexInParent).as<double>(); index && *index >= 0) {
    // If the reach were 2, index 7 gives first 5 and length 7 - 5 + 2 + 1 = 5, indices 5 to 9;
    // index 1 clamps first to 0 and gives length 4, indices 0 to 3.
    const int64_t first = std::max<int64_t>(static_cast<int64_t>(*index) - kSiblingSelectionReach, 0);
    siblings = childrenInRange(parent, {first, static_cast<int64_t>(*index) - first + kSiblingSelectionReach + 1});
  } else {
    // Without a usable index only the first kSiblingSelectionScanMax children are checked, so a
    // selection in a later sibling goes unseen.
    siblings = firstChildElements(parent, kSiblingSelectionScanMax);
  }
  for (const ax::ElementRef& sibling : siblings) {
    // platformEqual skips the element itself even when the sibling list holds it under another
    // reference; sibling fields are skipped too.
    if (!sibling || ax::platformEqual(sibling, element) || isField(sibling)) continue;
    // Only a non-empty range counts, so a bare caret in a sibling (length 0) does not.
    if (const auto range = AXManager::selectedRange(sibling); range && range->length > 0) return true;
  }
  return false;
}

std::optional<QString> AccessibilityService::stringForRange(const ax::ElementRef& element, ax::Range range) const {
  return secureSafeString(element, Attribute::StringForRange, range);
}

std::optional<QString> AccessibilityService::attributedStringForRange(const ax::ElementRef& element,
                                                                      ax::Range range) const {
  return secureSafeString(element, Attribute::AttributedStringForRange, range);
}

std::optional<QString> AccessibilityService::stringForTextMarkerRange(const ax::ElementRef& element,
                                                                      const ax::Value& markerRange) const {
  // An empty marker answers nothing here, because secureSafeString would otherwise read it as a
  // request for the plain, unparameterized attribute.
  if (std::holds_alternative<std::monostate>(markerRange)) return std::nullopt;
  return secureSafeString(element, Attribute::StringForTextMarkerRange, markerRange);
}

std::optional<QString> AccessibilityService::attributedStringForTextMarkerRange(const ax::ElementRef& element,
                                                                                const ax::Value& markerRange) const {
  if (std::holds_alternative<std::monostate>(markerRange)) return std::nullopt;
  return secureSafeString(element, Attribute::AttributedStringForTextMarkerRange, markerRange);
}

AccessibilityService::Verdict AccessibilityService::focusedWebAreaVerdict() const {
  const ax::ElementRef focused = AXManager::focusedElement(system_);
  if (!focused) return std::nullopt;
  ax::ElementRef target = resolveTextElement(focused, kResolveDepth);
  // With no text element reachable, the focus itself is judged.
  if (!target) target = focused;
  const std::optional<QString> role = target->copyAttributeValue(Attribute::Role).string();
  const bool hasValue = valueString(target).has_value();
  const bool hasSelection =
      AXManager::selectedRange(target) || AXManager::selectedText(target) || hasTextMarkerSelection(target);
  // Order decides: a web-area role answers true even with a value, an editable text role answers
  // false, and otherwise a selection without a readable value answers true, a selection with a
  // value false, and no selection leaves the verdict undecided.
  if (role == ax::Role::WebArea) return true;
  if (role && AXManager::editableTextRoles.contains(*role)) return false;
  if (!hasSelection) return std::nullopt;
  return !hasValue;
}

bool AccessibilityService::hasFocusedElement() const { return AXManager::focusedElement(system_) != nullptr; }

// ---------------------------------------------------------------------------------------------
// Host identification

std::optional<AccessibilityService::AppInfo> AccessibilityService::frontmostAppInfo() const {
  const auto front = workspace_.frontmostApplication();
  // An application lacking either its identifier or its name is treated as no application.
  if (!front || front->bundleIdentifier.isEmpty() || front->localizedName.isEmpty()) return std::nullopt;
  return AppInfo{front->bundleIdentifier, front->localizedName};
}

std::optional<QString> AccessibilityService::focusedDocumentURLString() const {
  const ax::ElementRef focused = AXManager::focusedElement(system_);
  if (!focused) return std::nullopt;
  // Attributes are tried in order and the first non-empty string wins; the value is skipped for a
  // password field so its text is never read.
  for (const QString& attribute : {Attribute::Document, Attribute::URL, Attribute::Value}) {
    if (attribute == Attribute::Value && AXManager::isSecureTextField(focused)) continue;
    if (auto s = focused->copyAttributeValue(attribute).string(); s && !s->isEmpty()) return s;
  }
  return std::nullopt;
}

std::optional<QString> AccessibilityService::currentHostKey() const {
  const auto info = frontmostAppInfo();
  if (!info) return std::nullopt;
  // Non-browsers are keyed by identifier alone. A browser whose focused document contains
  // kDocumentEditorHost, compared case-sensitively, gets the host appended in brackets, giving
  // identifier[host].
  if (!knownBrowserBundleIDs.contains(info->bundleIdentifier)) return info->bundleIdentifier;
  const QString& host = BundleIDConfigurationService::kDocumentEditorHost;
  if (auto document = focusedDocumentURLString(); document && document->contains(host, Qt::CaseSensitive))
    return info->bundleIdentifier + QLatin1Char('[') + host + QLatin1Char(']');
  return info->bundleIdentifier;
}

HostClassification AccessibilityService::currentHostClassification() const {
  // Only whether a frontmost application is identified matters here: friendly or unknown.
  return frontmostAppInfo() ? HostClassification::friendly() : HostClassification::unknown();
}

AccessibilityService::Verdict AccessibilityService::isWebLikeHost() const {
  const Verdict base = focusedWebAreaVerdict();
  const auto info = frontmostAppInfo();
  // Outside the known browsers the base verdict stands unchanged.
  if (!info || !knownBrowserBundleIDs.contains(info->bundleIdentifier)) return base;
  const ax::ElementRef focused = AXManager::focusedElement(system_);
  if (!focused) return base;
  ax::ElementRef target = resolveTextElement(focused, kResolveDepth);
  if (!target) target = focused;
  // For a known browser any selection signal on the resolved target answers true, even where the
  // base verdict answered false for an editable role.
  if (hasTextMarkerSelection(target) || AXManager::selectedText(target) || AXManager::selectedRange(target))
    return true;
  return base;
}

// ---------------------------------------------------------------------------------------------
// Alerts and links

void AccessibilityService::showHostileHostGuidance(const HostileHostGuidance& guidance) {
  // OK is always index 0, so Learn More, when present, is index 1.
  AccessibilityAlert alert{guidance.alertTitle, guidance.alertMessage, {QStringLiteral("OK")}};
  if (guidance.helpURL) alert.buttons << QStringLiteral("Learn More");
  const int chosen = presentAlert_(alert);
  // A dismissal answers kDismissed, and a missing URL opens nothing whatever the index.
  if (chosen == 1 && guidance.helpURL) workspace_.openURL(*guidance.helpURL);
}

void AccessibilityService::promptEditorAccessibilitySupportIfNeeded() {
  // An unset preference reads as false, so the prompt may run.
  if (preferences_.boolValue(kPromptedEditorAXSupportKey).value_or(false)) return;
  const auto front = workspace_.frontmostApplication();
  if (!front) return;
  const QString& bundleId = front->bundleIdentifier;
  const QString& name = front->localizedName;
  // Name matches are case-insensitive substrings, so any application whose name contains Code or
  // Cursor qualifies, not just the listed identifiers.
  const bool codeEditor =
      bundleId.contains(QStringLiteral("com.microsoft.VSCode")) ||
      name.contains(QStringLiteral("Code"), Qt::CaseInsensitive) || bundleId.contains(QStringLiteral("com.cursor")) ||
      name.contains(QStringLiteral("Cursor"), Qt::CaseInsensitive) || kCodeEditorLinuxBundleIDs.contains(bundleId);
  if (!codeEditor) return;
  // Recorded before anything is shown, so the prompt never repeats whatever the person does.
  preferences_.setBool(kPromptedEditorAXSupportKey, true);
  // The settings link is offered only where the listed identifier matches, not for name matches
  // alone.
  const bool linkWorks =
      bundleId.contains(QStringLiteral("com.microsoft.VSCode")) || kEditorSettingsLinkBundleIDs.contains(bundleId);
  // The alert is queued on the scheduler, so this call returns before the modal alert blocks; the
  // lambda captures this, so the service must outlive the queued task.
  scheduler_.async([this, name, linkWorks] { showEditorAccessibilitySupportAlert(name, linkWorks); });
}

void AccessibilityService::showEditorAccessibilitySupportAlert(const QString& hostName, bool settingsLinkWorks) {
  AccessibilityAlert alert;
  alert.messageText = QStringLiteral("Enable Editor Accessibility Support");
  alert.informativeText =
      QStringLiteral("To let Zenquill accurately read selections in ") + hostName +
      QStringLiteral(
          ", turn on \u2018Editor: Accessibility Support\u2019.\nSettings \u2192 search "
          "\u2018Accessibility Support\u2019 \u2192 set to \u2018on\u2019, then reload the window.");
  // When offered, Open Settings is index 0; otherwise OK alone is index 0 and nothing opens.
  if (settingsLinkWorks) alert.buttons << QStringLiteral("Open Settings");
  alert.buttons << QStringLiteral("OK");
  const int chosen = presentAlert_(alert);
  if (settingsLinkWorks && chosen == 0) workspace_.openURL(kEditorAccessibilitySettingsURL);
}

void AccessibilityService::openAccessibilitySettings() {
  // On this desktop, "permission" is the session's accessibility switch: the prompting trust
  // check turns it on and tells the person what else is needed. When it is already on, the
  // desktop's own accessibility settings are the place to look.
  if (system_.isTrusted(true)) workspace_.openApplication(kAccessibilitySettingsCommand);
}

// ---------------------------------------------------------------------------------------------
// Capture context

void AccessibilityService::setCurrentCaptureContext(CaptureActivationContextRef context) {
  currentCaptureContext_ = std::move(context);
}

CaptureActivationContextRef AccessibilityService::beginCaptureContext() {
  const auto info = frontmostAppInfo();
  // Without a frontmost application the context has no identifier or name and is classified
  // unknown; its time comes from the scheduler's wall clock.
  auto context = std::make_shared<CaptureActivationContext>(
      info ? std::optional(info->bundleIdentifier) : std::nullopt,
      info ? std::optional(info->localizedName) : std::nullopt,
      info ? HostClassification::friendly() : HostClassification::unknown(), scheduler_.wallNow());
  // Replaces any current context; the old one lives on only through whoever else holds it.
  currentCaptureContext_ = context;
  return context;
}

void AccessibilityService::endContext(bool beganItself, const QString& contextId, const QString& stage) {
  // A caller passing false leaves the current context in place and logs nothing; stage names the
  // capture path in the log line.
  if (!beganItself) return;
  currentCaptureContext_.reset();
  logLine(QStringLiteral("[ZQ-Mac][Capture] context=") + contextId + QStringLiteral(" stage=") + stage);
}

void AccessibilityService::endCaptureContext(bool beganItself, const QString& contextId) {
  endContext(beganItself, contextId, QStringLiteral("end"));
}
void AccessibilityService::endAXOnlyCaptureContext(bool beganItself, const QString& contextId) {
  endContext(beganItself, contextId, QStringLiteral("ax-only-end"));
}
void AccessibilityService::endClipboardCaptureContext(bool beganItself, const QString& contextId) {
  endContext(beganItself, contextId, QStringLiteral("clipboardExplicit-end"));
}

// ---------------------------------------------------------------------------------------------
// Developer dump. It prints what the interface exposes, but never the person's text: values and
// selections appear as their length, and a password field's text attributes are not read at all.

void AccessibilityService::debugDumpFocusedElement() {
  const ax::ElementRef systemWide = system_.systemWide();
  const ax::ElementRef focused =
      systemWide ? systemWide->copyAttributeValue(Attribute::FocusedUIElement).element() : nullptr;
  if (!focused) {
    debugPrint_(kDebugTag + QStringLiteral("No focused AXUIElement"));
    return;
  }
  debugPrint_(kDebugTag + QStringLiteral("Focused element: ") + focused->description());
  debugDumpAttributes(focused, QStringLiteral("Focused"));
  // Focus and parent get their children one level deeper listed; the grandparent gets its
  // attributes only.
  debugDumpChildren(focused, 1);
  if (const ax::ElementRef parent = parentElement(focused)) {
    debugDumpAttributes(parent, QStringLiteral("Parent"));
    debugDumpChildren(parent, 1);
    if (const ax::ElementRef grandparent = parentElement(parent))
      debugDumpAttributes(grandparent, QStringLiteral("Grandparent"));
  }

  // Returning here skips every selection and value read below; the attribute dumps above already
  // left out the password field's text attributes.
  if (AXManager::isSecureTextField(focused)) {
    debugPrint_(kDebugTag + QStringLiteral("Secure text field: selection and value not read"));
    return;
  }
  if (const auto range = AXManager::selectedRange(focused)) {
    debugPrint_(kDebugTag + QStringLiteral("Selected range: loc=%1 len=%2").arg(range->location).arg(range->length));
    if (const auto s = stringForRange(focused, *range))
      debugPrint_(kDebugTag + QStringLiteral("String for range: ") + redacted(*s));
    if (const auto s = attributedStringForRange(focused, *range))
      debugPrint_(kDebugTag + QStringLiteral("Attributed string: ") + redacted(*s));
  }
  const ax::Result marker = focused->copyAttributeValue(Attribute::SelectedTextMarkerRange);
  if (marker.ok() && !std::holds_alternative<std::monostate>(marker.value)) {
    // Marker text is tried plain, then attributed, and only its length is printed.
    auto s = stringForTextMarkerRange(focused, marker.value);
    if (!s) s = attributedStringForTextMarkerRange(focused, marker.value);
    debugPrint_(kDebugTag + (s ? QStringLiteral("TextMarker selection: ") + redacted(*s)
                               : QStringLiteral("TextMarker selection present, but no string")));
  }
  if (const auto s = AXManager::selectedText(focused))
    debugPrint_(kDebugTag + QStringLiteral("kAXSelectedTextAttribute: ") + redacted(*s));
  if (const auto s = valueString(focused))
    debugPrint_(kDebugTag + QStringLiteral("kAXValueAttribute: ") + redacted(*s));
}

void AccessibilityService::debugDumpAttributes(const ax::ElementRef& element, const QString& label) {
  debugPrint_(kDebugTag + QStringLiteral("Attributes for ") + label + QLatin1Char(':'));
  if (!element) return;
  const bool secure = AXManager::isSecureTextField(element);
  for (const QString& name : element->attributeNames()) {
    // A password field's text attributes are not even requested. Other user-text strings are
    // redacted to a length, and any other string is cut to kDebugDumpAttributeChars characters.
    if (secure && kSecureFieldTextAttributes.contains(name)) continue;
    const ax::Result r = element->copyAttributeValue(name);
    // Attributes that fail to read are left out of the dump.
    if (!r.ok()) continue;
    QString text;
    if (const QString* s = std::get_if<QString>(&r.value))
      text = kUserTextAttributes.contains(name) ? redacted(*s) : s->left(kDebugDumpAttributeChars);
    else
      text = describeValue(r.value);
    debugPrint_(kDebugTag + QStringLiteral("  ") + name + QStringLiteral(": ") + text);
  }
}

void AccessibilityService::debugDumpChildren(const ax::ElementRef& element, int depth) {
  const ax::ElementList children = childElements(element);
  // The count covers every child while only the first kDebugDumpMaxChildren are described below.
  debugPrint_(kDebugTag + QStringLiteral("Children (%1):").arg(children.size()));
  for (qsizetype i = 0; i < children.size() && i < kDebugDumpMaxChildren; ++i) {
    const auto role = children[i]->copyAttributeValue(Attribute::Role).string();
    debugPrint_(kDebugTag + QStringLiteral("  Child %1: role=%2").arg(i).arg(role.value_or(QStringLiteral("unknown"))));
    // depth counts the levels still to expand: a call with 1 lists the children and, for each
    // described one, a call with 0 prints its children without going further.
    if (depth >= 1) debugDumpChildren(children[i], depth - 1);
  }
}

}  // namespace zq
