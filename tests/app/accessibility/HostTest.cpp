/*
 * Tests how AccessibilityService reads the front host. The host key is built from the bundle
 * identifier, with the editor host appended when a browser's focused document is on it, and a
 * classification is derived from the identifier and name. It also checks capture contexts and when
 * they end, web-like detection, the code-editor prompt and the alerts, and the redacted developer
 * dump of the focused element. Most tests use ReaderFixture's fake tree, workspace, preferences,
 * scheduler and recorded alerts. The alert test instead runs a real QMessageBox and drives it with
 * a queued timer.
 */
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>

#include "app/preferences/BundleIDConfigurationService.h"
#include "tests/app/accessibility/ReaderFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using ax::Attribute;
using ax::Role;
using testsupport::FakeRef;
using testsupport::ReaderFixture;

using testsupport::StdoutCapture;

struct HostKeyCase {
  const char* name;
  QString bundleId;
  QString appName;
  // The key is empty when the front host has none.
  QString document;  // "AXDocument" of the focused element; empty: none
  std::optional<QString> key;
};

class HostKeyTest : public ReaderFixture, public ::testing::WithParamInterface<HostKeyCase> {};

// The cases show which documents add the editor host to the key. A page on that host opened in a
// browser appends "[docs.google.com]". The same host only inside a path, the host in upper case,
// or a non-browser app all give the plain identifier. A missing name or identifier gives no key.
TEST_P(HostKeyTest, KeyOfTheFrontmostHost) {
  const HostKeyCase& c = GetParam();
  // This guards the expected keys in the cases against a changed constant.
  ASSERT_EQ(BundleIDConfigurationService::kDocumentEditorHost, "docs.google.com");
  front(c.bundleId, c.appName);
  FakeRef focused = textElement(Role::TextArea, "body", {0, 1});
  if (!c.document.isEmpty()) focused->setAttribute(Attribute::Document, c.document);
  tree.setFocused(focused);
  EXPECT_EQ(service.currentHostKey(), c.key);
}

// A page of the document editor (whose host is the configuration's kDocumentEditorHost).
const char* const kEditorPage = "https://docs.google.com/document/d/abc/edit";

INSTANTIATE_TEST_SUITE_P(Cases, HostKeyTest,
                         ::testing::Values(HostKeyCase{"NativeApp", "org.gnome.TextEditor", "Text Editor", "",
                                                       QString("org.gnome.TextEditor")},
                                           HostKeyCase{"BrowserOnEditor", "com.google.Chrome", "Google Chrome",
                                                       kEditorPage, QString("com.google.Chrome[docs.google.com]")},
                                           HostKeyCase{"LinuxBrowserOnEditor", "firefox-esr", "Firefox ESR",
                                                       kEditorPage, QString("firefox-esr[docs.google.com]")},
                                           HostKeyCase{"BrowserElsewhere", "org.mozilla.firefox", "Firefox",
                                                       "https://example.org/docs.google",
                                                       QString("org.mozilla.firefox")},
                                           HostKeyCase{"BrowserHostInOtherCase", "com.google.Chrome", "Google Chrome",
                                                       "https://DOCS.GOOGLE.COM/x", QString("com.google.Chrome")},
                                           HostKeyCase{"NonBrowserOnEditor", "org.gnome.Epiphany", "Web", kEditorPage,
                                                       QString("org.gnome.Epiphany")},
                                           HostKeyCase{"NoName", "com.google.Chrome", "", kEditorPage, std::nullopt},
                                           HostKeyCase{"NoIdentifier", "", "Something", "", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The document string is taken from Document, then URL, then Value. Empty strings and values of
// another type are passed over, so the URL is used until Document holds a non-empty string.
TEST_F(ReaderFixture, DocumentStringComesFromDocumentThenURLThenValue) {
  EXPECT_EQ(service.focusedDocumentURLString(), std::nullopt) << "nothing focused";
  FakeRef focused = element(Role::WebArea);
  tree.setFocused(focused);
  EXPECT_EQ(service.focusedDocumentURLString(), std::nullopt);
  focused->setText("typed text", {0, 0});
  EXPECT_EQ(service.focusedDocumentURLString(), QStringLiteral("typed text"));
  focused->setAttribute(Attribute::URL, QStringLiteral("https://a.test/"));
  focused->setAttribute(Attribute::Document, QString());  // empty strings are passed over
  EXPECT_EQ(service.focusedDocumentURLString(), QStringLiteral("https://a.test/"));
  focused->setAttribute(Attribute::Document, ax::Range{1, 2});  // so are other types
  EXPECT_EQ(service.focusedDocumentURLString(), QStringLiteral("https://a.test/"));
  focused->setAttribute(Attribute::Document, QStringLiteral("https://b.test/"));
  EXPECT_EQ(service.focusedDocumentURLString(), QStringLiteral("https://b.test/"));
}

TEST_F(ReaderFixture, NoFrontmostApplicationGivesNoKey) {
  // With nothing in front there is no app info, and so no host key either.
  EXPECT_EQ(service.frontmostAppInfo(), std::nullopt);
  EXPECT_EQ(service.currentHostKey(), std::nullopt);
}

struct ClassificationCase {
  const char* name;
  bool hasFront;
  QString bundleId;
  QString appName;
  QString log;
};

class ClassificationTest : public ReaderFixture, public ::testing::WithParamInterface<ClassificationCase> {};

// A host is friendly only when it has both a non-empty identifier and a non-empty name. Otherwise
// it is unknown, and the app info and the context's identifier and name are all empty.
TEST_P(ClassificationTest, FriendlyNeedsIdentifierAndName) {
  const ClassificationCase& c = GetParam();
  if (c.hasFront) front(c.bundleId, c.appName);
  EXPECT_EQ(service.currentHostClassification().logDescription(), c.log);
  const CaptureActivationContextRef context = service.beginCaptureContext();
  EXPECT_EQ(context->classification.logDescription(), c.log);
  if (c.log == "friendly") {
    EXPECT_EQ(service.frontmostAppInfo(), (AccessibilityService::AppInfo{c.bundleId, c.appName}));
    EXPECT_EQ(context->bundleIdentifier, c.bundleId);
    EXPECT_EQ(context->appName, c.appName);
  } else {
    EXPECT_EQ(service.frontmostAppInfo(), std::nullopt);
    EXPECT_EQ(context->bundleIdentifier, std::nullopt);
    EXPECT_EQ(context->appName, std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClassificationTest,
                         ::testing::Values(ClassificationCase{"Named", true, "org.gnome.TextEditor", "Text Editor",
                                                              "friendly"},
                                           ClassificationCase{"NoName", true, "org.gnome.TextEditor", "", "unknown"},
                                           ClassificationCase{"NoIdentifier", true, "", "Text Editor", "unknown"},
                                           ClassificationCase{"NothingInFront", false, "", "", "unknown"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostClassificationTest, HostileCarriesItsGuidanceIntoTheLog) {
  const HostileHostGuidance guidance{"Remote Desktop", "Title", "Message", std::nullopt, "remote"};
  const HostClassification hostile = HostClassification::hostile(guidance);
  // A hostile classification is logged with its guidance's log label inside brackets.
  EXPECT_EQ(hostile.logDescription(), "hostile[remote]");
  EXPECT_TRUE(hostile.isHostile());
  EXPECT_EQ(hostile.guidance(), guidance);
  EXPECT_EQ(HostClassification::friendly().guidance(), std::nullopt);
}

// Inside a browser, a focused field with a text selection counts as web-like whatever its role.
// Once it exposes neither a range nor selected text, the answer is false.
TEST_F(ReaderFixture, BrowserWithATextSelectionIsWebLikeWhateverTheRole) {
  FakeRef field = textElement(Role::TextField, "search box", {0, 6});
  tree.setFocused(field);
  front("org.gnome.TextEditor", "Text Editor");
  EXPECT_EQ(service.isWebLikeHost(), false) << "a native field outside a browser";
  front("com.google.Chrome", "Google Chrome", 77);
  EXPECT_EQ(service.isWebLikeHost(), true);
  field->setExposesRange(false);
  field->setExposesSelectedText(false);
  EXPECT_EQ(service.isWebLikeHost(), false) << "no selection: the verdict";

  FakeRef bare = element(Role::Group);
  tree.setFocused(bare);
  // With no selection information at all there is no verdict. A text marker range alone is enough
  // to make it true.
  EXPECT_EQ(service.isWebLikeHost(), std::nullopt);
  bare->setAttribute(Attribute::SelectedTextMarkerRange, ax::TextMarker{"m"});
  EXPECT_EQ(service.isWebLikeHost(), true);
}

TEST_F(ReaderFixture, CaptureContextEndsOnlyWhenTheCaptureBeganIt) {
  EXPECT_EQ(service.currentCaptureContext(), nullptr);
  front("org.gnome.TextEditor", "Text Editor");
  const CaptureActivationContextRef first = service.beginCaptureContext();
  EXPECT_EQ(service.currentCaptureContext(), first);
  // The id is an upper-case UUID, and the start time is the fixture's wall clock.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                  .match(first->idString())
                  .hasMatch())
      << first->idString().toStdString();
  EXPECT_EQ(first->startedAt, platform.scheduler.wallNow());
  // A new context starts with every fallback flag and result cleared.
  EXPECT_FALSE(first->clipboardFallbackIssued || first->fallbackHintShown || first->fallbackLogIssued);
  EXPECT_FALSE(first->clipboardFallbackResult || first->fallbackTimestamp);

  const CaptureActivationContextRef second = service.beginCaptureContext();
  EXPECT_NE(second->idString(), first->idString());
  EXPECT_EQ(service.currentCaptureContext(), second) << "a new context replaces the old one";

  struct End {
    // A member-function pointer lets one loop test all three end methods, which share this
    // signature.
    void (AccessibilityService::*end)(bool, const QString&);
    QString stage;
  };
  for (const End& e : {End{&AccessibilityService::endCaptureContext, "end"},
                       End{&AccessibilityService::endAXOnlyCaptureContext, "ax-only-end"},
                       End{&AccessibilityService::endClipboardCaptureContext, "clipboardExplicit-end"}}) {
    const CaptureActivationContextRef context = service.beginCaptureContext();
    StdoutCapture out;
    (service.*e.end)(false, context->idString());
    EXPECT_EQ(service.currentCaptureContext(), context) << "a caller's context survives";
    (service.*e.end)(true, context->idString());
    EXPECT_EQ(service.currentCaptureContext(), nullptr);
    EXPECT_EQ(out.text(), "[ZQ-Mac][Capture] context=" + context->idString() + " stage=" + e.stage + "\n");
  }
}

TEST(CapturedTextTest, SelectionOnlyIsItsOwnContext) {
  const CapturedText t = CapturedText::selectionOnly(QStringLiteral("a\U0001F600b"));
  EXPECT_EQ(t.contextText, t.selectedText);
  EXPECT_EQ(t.fullText, t.selectedText);
  // The range length is in UTF-16 units: "a" takes 1, the emoji takes 2 and "b" takes 1, which
  // makes 4.
  EXPECT_EQ(t.range, (ax::Range{0, 4})) << "UTF-16 units";
}

// --- The code-editor prompt and the alerts ---

const QString kEditorInformative = QStringLiteral(
    "To let Zenquill accurately read selections in %1, turn on \u2018Editor: Accessibility Support\u2019.\n"
    "Settings \u2192 search \u2018Accessibility Support\u2019 \u2192 set to \u2018on\u2019, then reload the window.");

struct EditorCase {
  const char* name;
  QString bundleId;
  QString appName;
  // prompts says whether any alert appears. offersLink says whether "Open Settings" is offered and
  // the settings link is opened.
  bool prompts;
  bool offersLink;
};

class EditorPromptTest : public ReaderFixture, public ::testing::WithParamInterface<EditorCase> {};

// The prompt is queued, so no alert exists until the scheduler runs. Once shown, it sets the
// preference so that later calls do nothing. Any name containing "code" in any letter case
// prompts, but only the listed editors offer the settings link.
TEST_P(EditorPromptTest, PromptsOncePerUserForCodeEditors) {
  const EditorCase& c = GetParam();
  front(c.bundleId, c.appName);
  service.promptEditorAccessibilitySupportIfNeeded();
  EXPECT_TRUE(alerts.isEmpty()) << "never shown from inside the capture";
  platform.scheduler.runUntilIdle();
  if (!c.prompts) {
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(platform.preferences.contains(AccessibilityService::kPromptedEditorAXSupportKey));
    return;
  }
  EXPECT_EQ(platform.preferences.boolValue(AccessibilityService::kPromptedEditorAXSupportKey), true);
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0].messageText, "Enable Editor Accessibility Support");
  EXPECT_EQ(alerts[0].informativeText, kEditorInformative.arg(c.appName));
  EXPECT_EQ(alerts[0].buttons, c.offersLink ? QStringList({"Open Settings", "OK"}) : QStringList({"OK"}));
  EXPECT_EQ(workspace.openedURLs(),
            c.offersLink ? QList<QUrl>{QUrl("vscode://settings/editor.accessibilitySupport")} : QList<QUrl>{})
      << "the first button was chosen";

  service.promptEditorAccessibilitySupportIfNeeded();
  platform.scheduler.runUntilIdle();
  EXPECT_EQ(alerts.size(), 1) << "once per user";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorPromptTest,
    ::testing::Values(EditorCase{"ListedEditor", "com.microsoft.VSCode", "Visual Studio Code", true, true},
                      EditorCase{"LinuxEditor", "code", "Visual Studio Code", true, true},
                      EditorCase{"AnyNameWithCode", "org.example.tool", "My cODe Tool", true, false},
                      EditorCase{"ListedCursor", "com.cursor.desktop", "Editor", true, false},
                      EditorCase{"CursorByName", "org.example.c", "Cursor", true, false},
                      EditorCase{"NotAnEditor", "org.gnome.TextEditor", "Text Editor", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderFixture, EditorPromptDoesNothingOnceShown) {
  // With the preference already set, the prompt shows nothing.
  platform.preferences.setBool(AccessibilityService::kPromptedEditorAXSupportKey, true);
  front("com.microsoft.VSCode", "Visual Studio Code");
  service.promptEditorAccessibilitySupportIfNeeded();
  platform.scheduler.runUntilIdle();
  EXPECT_TRUE(alerts.isEmpty());

  // Choosing index 1, "OK", on the alert shown directly opens no link.
  alertChoice = 1;  // "OK"
  service.showEditorAccessibilitySupportAlert("Code");
  EXPECT_TRUE(workspace.openedURLs().isEmpty());
}

TEST_F(ReaderFixture, ClosingTheEditorAlertWithoutAButtonOpensNothing) {
  // A dismissal answers kDismissed, which is not taken as the first button even though "Open
  // Settings" comes first.
  alertChoice = AccessibilityAlert::kDismissed;
  service.showEditorAccessibilitySupportAlert("Code", true);
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0].buttons.first(), "Open Settings");
  EXPECT_TRUE(workspace.openedURLs().isEmpty()) << "closing is a cancel, not the first button";
}

// Runs the real alert and, once it is up, does `act` to it; answers what the alert answered.
int runAlertAnd(const AccessibilityAlert& alert, const std::function<void(QMessageBox*)>& act,
                const QString& screenshot = {}) {
  // The zero-delay timer fires inside runModal's event loop, once the box is the active modal
  // widget. The screenshot is saved under ZQ_BINARY_DIR, or the temporary directory, in a
  // screenshots folder.
  QTimer::singleShot(0, [act, screenshot] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (!screenshot.isEmpty()) {
      const QString dir = qEnvironmentVariable("ZQ_BINARY_DIR", QDir::tempPath()) + "/screenshots";
      QDir().mkpath(dir);
      box->grab().save(dir + "/" + screenshot);
    }
    act(box);
  });
  return AccessibilityAlert::runModal(alert);
}

TEST(AccessibilityAlertTest, ClosingWithoutAButtonAnswersDismissedWhateverTheButtons) {
  const AccessibilityAlert editor{"Enable Editor Accessibility Support", "Turn it on.", {"Open Settings", "OK"}};
  const AccessibilityAlert single{"Can't read this app", "Use copy and paste.", {"OK"}};
  auto escape = [](QMessageBox* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
  };
  auto closeWindow = [](QMessageBox* box) { box->close(); };
  // Escape and closing the window both answer kDismissed, for two-button and one-button alerts
  // alike.
  EXPECT_EQ(runAlertAnd(editor, escape, "accessibility-alert-editor.png"), AccessibilityAlert::kDismissed);
  EXPECT_EQ(runAlertAnd(editor, closeWindow), AccessibilityAlert::kDismissed);
  EXPECT_EQ(runAlertAnd(single, escape), AccessibilityAlert::kDismissed);
  EXPECT_EQ(runAlertAnd(single, closeWindow), AccessibilityAlert::kDismissed);
  auto clickOK = [](QMessageBox* box) {
    for (QAbstractButton* button : box->buttons())
      if (button->text() == "OK") button->click();
  };
  // A click answers the button's index in the alert's list. "OK" is index 1, and the default
  // button is the first, index 0.
  EXPECT_EQ(runAlertAnd(editor, clickOK), 1);
  EXPECT_EQ(runAlertAnd(editor, [](QMessageBox* box) { box->defaultButton()->click(); }), 0);
}

// Without a help URL the alert offers only "OK". With one, "Learn More" comes second; choosing
// index 1 opens the URL, and choosing 0 opens nothing more.
TEST_F(ReaderFixture, GuidanceAlertOffersLearnMoreOnlyWithALink) {
  HostileHostGuidance guidance{"Remote", "Can't read this app", "Use copy and paste.", std::nullopt, "remote"};
  alertChoice = 1;
  service.showHostileHostGuidance(guidance);
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_EQ(alerts[0], (AccessibilityAlert{"Can't read this app", "Use copy and paste.", {"OK"}}));
  EXPECT_TRUE(workspace.openedURLs().isEmpty());

  guidance.helpURL = QUrl("https://help.zenquill.invalid/remote");
  service.showHostileHostGuidance(guidance);
  EXPECT_EQ(alerts[1].buttons, QStringList({"OK", "Learn More"}));
  EXPECT_EQ(workspace.openedURLs(), QList<QUrl>{*guidance.helpURL});
  alertChoice = 0;
  service.showHostileHostGuidance(guidance);
  EXPECT_EQ(workspace.openedURLs().size(), 1);
}

TEST_F(ReaderFixture, AccessibilitySettingsTurnTheSwitchOnOrOpenTheDesktopSettings) {
  // An untrusted process triggers the tree's prompt and opens no app. Once trusted, the settings
  // command is run.
  tree.setTrusted(false);
  service.openAccessibilitySettings();
  EXPECT_EQ(tree.promptCount(), 1);
  EXPECT_TRUE(workspace.openedApplications().isEmpty());
  tree.setTrusted(true);
  service.openAccessibilitySettings();
  EXPECT_EQ(workspace.openedApplications(), QList<QStringList>{AccessibilityService::kAccessibilitySettingsCommand});
}

// --- The developer dump ---

TEST_F(ReaderFixture, DumpWithoutFocus) {
  service.debugDumpFocusedElement();
  EXPECT_EQ(dump, QStringList{"[ZQ-Mac][AX-Debug] No focused AXUIElement"});
}

// Titles and values appear only as <redacted> with their lengths. Of the 12 children, five are
// listed, and the first child's seven children are listed five deep. After "Children (12):",
// offset 1 is child 0, offset 2 is its "Children (7):", offsets 3 to 7 are its buttons 0 to 4, and
// offset 8 is child 1.
TEST_F(ReaderFixture, DumpShowsStructureAndSelectionButNoText) {
  FakeRef window = element(Role::Window);
  FakeRef parent = element(Role::Group);
  parent->setAttribute(Attribute::Title, QStringLiteral("a private paragraph"));  // a page's text as its name
  window->appendChild(parent);
  const QString secret = QStringLiteral("my private draft text that is rather long");
  FakeRef focused = textElement(Role::TextArea, secret, {3, 7});
  focused->setAttribute(Attribute::Title, QString(150, QLatin1Char('t')));
  parent->appendChild(focused);
  for (int i = 0; i < 12; ++i) {
    FakeRef child = element(Role::StaticText);
    focused->appendChild(child);
    if (i == 0)
      for (int j = 0; j < 7; ++j) child->appendChild(element(Role::Button));
  }
  tree.setFocused(focused);
  service.debugDumpFocusedElement();

  const QString all = dump.join('\n');
  EXPECT_FALSE(all.contains("private")) << all.toStdString();
  const QString tag = "[ZQ-Mac][AX-Debug] ";
  EXPECT_EQ(dump[0], tag + "Focused element: " + focused->description());
  EXPECT_EQ(dump[1], tag + "Attributes for Focused:");
  EXPECT_TRUE(dump.contains(tag + "  AXRole: AXTextArea"));
  EXPECT_TRUE(dump.contains(tag + "  AXTitle: <redacted> (len=150)")) << "the accessible name can be the text";
  EXPECT_TRUE(dump.contains(tag + "  AXValue: <redacted> (len=" + QString::number(secret.size()) + ")"));
  EXPECT_TRUE(dump.contains(tag + "  AXSelectedTextRange: AXValue range {location=3, length=7}"));

  // 12 children, five listed, each with up to five of its own.
  const qsizetype children = dump.indexOf(tag + "Children (12):");
  ASSERT_GE(children, 0);
  EXPECT_EQ(dump[children + 1], tag + "  Child 0: role=AXStaticText");
  EXPECT_EQ(dump[children + 2], tag + "Children (7):");
  EXPECT_EQ(dump[children + 3], tag + "  Child 0: role=AXButton");
  EXPECT_EQ(dump[children + 7], tag + "  Child 4: role=AXButton");
  EXPECT_EQ(dump[children + 8], tag + "  Child 1: role=AXStaticText");
  EXPECT_EQ(dump.filter("role=AXStaticText").size(), 5 + 5) << "listed again under the parent's child";

  EXPECT_TRUE(dump.contains(tag + "Attributes for Parent:"));
  EXPECT_TRUE(dump.contains(tag + "Attributes for Grandparent:"));
  EXPECT_EQ(dump.filter("Children (").size(), 1 + 5 + 1 + 1) << "focused with its children, then the parent";
  // The dump ends with the selected range and four redacted readings. Three come from the
  // selection, with length 7, and the last from the whole value.
  EXPECT_EQ(
      dump.mid(dump.size() - 5),
      QStringList({tag + "Selected range: loc=3 len=7", tag + "String for range: <redacted> (len=7)",
                   tag + "Attributed string: <redacted> (len=7)", tag + "kAXSelectedTextAttribute: <redacted> (len=7)",
                   tag + "kAXValueAttribute: <redacted> (len=" + QString::number(secret.size()) + ")"}));
}

// With no parent there are no Parent or Grandparent sections. With no value and no string for the
// range, a text marker gives only a notice line, and the selected text is still reported as
// <redacted> with length 1.
TEST_F(ReaderFixture, DumpWithoutParentStillShowsTheSelection) {
  FakeRef focused = textElement(Role::Group, "abc", {1, 1});
  focused->setExposesValue(false);
  focused->setExposesStringForRange(false);
  focused->setAttribute(Attribute::SelectedTextMarkerRange, ax::TextMarker{"m"});
  tree.setFocused(focused);
  service.debugDumpFocusedElement();
  EXPECT_TRUE(dump.filter("Parent").isEmpty());
  EXPECT_TRUE(dump.filter("Grandparent").isEmpty());
  EXPECT_TRUE(dump.contains("[ZQ-Mac][AX-Debug] Selected range: loc=1 len=1"));
  EXPECT_TRUE(dump.contains("[ZQ-Mac][AX-Debug] TextMarker selection present, but no string"));
  EXPECT_TRUE(dump.contains("[ZQ-Mac][AX-Debug] kAXSelectedTextAttribute: <redacted> (len=1)"));
  EXPECT_TRUE(dump.filter("kAXValueAttribute").isEmpty());
}

// For a secure field the role is shown along with one notice line, and not even a length appears.
// The read counts of zero show that its text attributes were never read, not merely hidden.
TEST_F(ReaderFixture, PasswordFieldIsNeverDumped) {
  FakeRef parent = element(Role::Group);
  FakeRef password = textElement(Role::SecureTextField, "hunter2", {0, 7});
  parent->appendChild(password);
  tree.setFocused(password);
  service.debugDumpFocusedElement();
  EXPECT_TRUE(dump.filter("hunter2").isEmpty());
  EXPECT_TRUE(dump.filter("len=").isEmpty()) << "not even its length";
  EXPECT_TRUE(dump.contains("[ZQ-Mac][AX-Debug]   AXRole: AXSecureTextField"));
  EXPECT_TRUE(dump.contains("[ZQ-Mac][AX-Debug] Secure text field: selection and value not read"));
  for (const QString& a : {Attribute::Value, Attribute::SelectedText, Attribute::SelectedTextRange,
                           Attribute::NumberOfCharacters, Attribute::StringForRange})
    EXPECT_EQ(password->readCount(a), 0) << a.toStdString();
}

}  // namespace
}  // namespace zq
