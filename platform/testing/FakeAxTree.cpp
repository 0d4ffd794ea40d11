/*
 * Implements the scriptable accessibility system on top of FakeAxElement. A system-wide element
 * carries the focus as its "AXFocusedUIElement" attribute, and its recorded writes back
 * focusedApplicationRequests. Application elements are kept by process, beside a trust flag and a
 * prompt counter, and installHost builds whole host trees of fixed shape.
 */
#include "platform/testing/FakeAxTree.h"

#include "platform/ax/Attribute.h"

namespace zq::platform::testing {

using ax::Attribute;
using ax::Error;
using ax::Role;

// Starts with nothing focused: focus reads fail with NoValue until setFocused names an element,
// and the focused-application attribute is marked settable because writes to it are what
// focusedApplicationRequests reads.
FakeAxTree::FakeAxTree() : systemWide_(FakeAxElement::make(Role::SystemWide)) {
  systemWide_->setReadError(Attribute::FocusedUIElement, Error::NoValue);
  systemWide_->setSettable(Attribute::FocusedApplication, true);
}

// An unregistered pid gives a null reference.
ax::ElementRef FakeAxTree::applicationElement(int64_t pid) { return applications_.value(pid); }

// The counter rises only when a prompt is asked for while trust is not granted.
bool FakeAxTree::isTrusted(bool prompt) {
  if (!trusted_ && prompt) ++promptCount_;
  return trusted_;
}

// A second application under the same pid replaces the first.
void FakeAxTree::addApplication(int64_t pid, const std::shared_ptr<FakeAxElement>& application) {
  applications_.insert(pid, application);
}

// Error and attribute change together so a read never pairs the new element with an old error;
// null restores the starting state.
void FakeAxTree::setFocused(const std::shared_ptr<FakeAxElement>& element) {
  if (!element) {
    systemWide_->removeAttribute(Attribute::FocusedUIElement);
    systemWide_->setReadError(Attribute::FocusedUIElement, Error::NoValue);
    return;
  }
  systemWide_->setReadError(Attribute::FocusedUIElement, Error::Success);
  systemWide_->setAttribute(Attribute::FocusedUIElement, ax::ElementRef(element));
}

// Reads back through copyAttributeValue, as the code under test would; an element that is not a
// FakeAxElement casts to null.
std::shared_ptr<FakeAxElement> FakeAxTree::focused() const {
  const ax::Result r = systemWide_->copyAttributeValue(Attribute::FocusedUIElement);
  return std::dynamic_pointer_cast<FakeAxElement>(r.element());
}

void FakeAxTree::setFocusedError(Error error) { systemWide_->setReadError(Attribute::FocusedUIElement, error); }

QList<int64_t> FakeAxTree::focusedApplicationRequests() const {
  QList<int64_t> pids;
  for (const auto& write : systemWide_->writes()) {
    if (write.attribute != Attribute::FocusedApplication) continue;
    // Only writes carrying a non-null element count, each giving that element's process.
    if (const auto* e = std::get_if<ax::ElementRef>(&write.value); e && *e) pids.append((*e)->processIdentifier());
  }
  return pids;
}

FakeAxTree::Host FakeAxTree::installHost(HostProfile profile, const QString& text, ax::Range selection, int64_t pid) {
  Host host;
  host.application = FakeAxElement::make(Role::Application, pid);
  host.window = FakeAxElement::make(Role::Window, pid);
  host.application->appendChild(host.window);
  std::shared_ptr<FakeAxElement> parent = host.window;
  QString fieldRole = Role::TextArea;
  // The first switch picks the field's role and parent, and only the browser profile puts a web
  // area and group between window and field; the second, after setText, restricts what the field
  // exposes. Profiles not named in the first switch keep a TextArea under the window.
  switch (profile) {
    case HostProfile::NativeTextField:
      fieldRole = Role::TextField;
      break;
    case HostProfile::BrowserTextArea: {
      host.webArea = FakeAxElement::make(Role::WebArea, pid);
      host.webArea->setAttribute(Attribute::URL, kBrowserDocumentURL);
      host.webArea->setAttribute(Attribute::Document, kBrowserDocumentURL);
      auto group = FakeAxElement::make(Role::Group, pid);
      host.window->appendChild(host.webArea);
      host.webArea->appendChild(group);
      parent = group;
      break;
    }
    case HostProfile::SelectedTextOnly:
      fieldRole = Role::Group;
      break;
    case HostProfile::Terminal:
      fieldRole = Role::Terminal;
      break;
    default:
      break;
  }
  host.text = FakeAxElement::make(fieldRole, pid);
  parent->appendChild(host.text);
  host.text->setText(text, selection);
  switch (profile) {
    case HostProfile::NativeTextField:
      break;
    case HostProfile::BrowserTextArea:
      // No editable-text interface: value and selected-text writes are refused, pastes work.
      host.text->setSettable(Attribute::Value, false);
      host.text->setSettable(Attribute::SelectedText, false);
      break;
    case HostProfile::IgnoringEditor:
      host.text->setIgnoresWrites(true);
      host.text->setIgnoresInput(true);
      break;
    case HostProfile::SelectedTextOnly:
      host.text->setExposesValue(false);
      host.text->setExposesRange(false);
      host.text->setExposesStringForRange(false);
      break;
    case HostProfile::Terminal:
    case HostProfile::SlowCopy:
      host.text->setExposesValue(false);
      host.text->setExposesRange(false);
      host.text->setExposesStringForRange(false);
      host.text->setExposesSelectedText(false);
      if (profile == HostProfile::SlowCopy) host.text->setCopyDelay(kSlowCopyDelay);
      break;
  }
  // Registration and focus come last, once the tree is complete.
  host.focused = host.text;
  addApplication(pid, host.application);
  setFocused(host.focused);
  return host;
}

}  // namespace zq::platform::testing
