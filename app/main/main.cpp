/*
 * Starts the Linux desktop application. Each platform adapter and application service is built as
 * a local of main, and many are published through their setShared or install registries. main then
 * fills the service structs for onboarding, the rewrite pipeline, the polish popover and the
 * application delegate, connects quit, activation and single-instance signals to the delegate, and
 * runs the Qt loop. The services are locals that refer to one another by address, so they must be
 * built in this order. After the loop returns, every published pointer is cleared in reverse order
 * of publishing, before the locals are destroyed.
 */
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "app/accessibility/TextWriter.h"
#include "app/accessibility/WriteGuard.h"
#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/actionmenu/MessagingShareService.h"
#include "app/activity/ActivityWindowController.h"
#include "app/backend/BackendAPI.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "app/onboarding/LaunchTileDiscovery.h"
#include "app/onboarding/OnboardingManager.h"
#include "app/popover/PolishPopoverManager.h"
#include "app/preferences/ApplicationLookupPorts.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "app/preferences/DesiredWritingProfessionStore.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "app/preferences/LocalRewriteStore.h"
#include "app/preferences/TopAppsRegistry.h"
#include "app/review/ReviewViewFactory.h"
#include "app/rewrite/AnnotatorHighlighter.h"
#include "app/rewrite/OverlayDebugTrace.h"
#include "app/rewrite/OverlayEngine.h"
#include "app/rewrite/RewriteController.h"
#include "app/rewrite/UndoManagerService.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/FocusLogger.h"
#include "app/shell/QuitSignalNotifier.h"
#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/TooltipAnchorModifier.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/desktop/DesktopIconFiles.h"
#include "platform/desktop/FreedesktopNotifications.h"
#include "platform/desktop/HotKeyConflictNotice.h"
#include "platform/desktop/LoginSessionMonitor.h"
#include "platform/desktop/OwnVisibleWindows.h"
#include "platform/desktop/QtPanels.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/desktop/QtScreens.h"
#include "platform/desktop/QtStatusItem.h"
#include "platform/desktop/RecordedActivationPolicy.h"
#include "platform/desktop/SingleInstanceLock.h"
#include "platform/desktop/X11VirtualDesktops.h"
#include "platform/desktop/XdgDesktopEntries.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/foundation/FilePreferences.h"
#include "platform/foundation/LaunchArguments.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/SingleInstanceWorkspace.h"
#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/X11InputMonitor.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "platform/x11/XTestPointer.h"

namespace {

// Raises and activates every visible top-level widget except the tray icon's window. The rewrite
// pipeline and the delegate both receive this function as their way to bring the application
// forward.
void activateIgnoringOtherApps() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // The tray icon's window lives in the panel: it is not one to bring forward.
    if (!widget->isVisible() || zq::platform::OwnVisibleWindows::isTrayIconWindow(*widget)) continue;
    widget->raise();
    widget->activateWindow();
  }
}

}  // namespace

// The composition root: builds the Linux adapters of every port, installs them before any shared
// service is used, wires the shared services into the application delegate and runs the loop.
int main(int argc, char** argv) {
  using namespace zq;
  // The variable is set only when the environment leaves it empty, so a value exported by the user
  // is kept. It is set before the QApplication is built.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  // Closing the last window does not quit; quitting goes through the delegate's terminate() or the
  // quitApplication service.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(platform::BuildInfo::kBundleName);
  // Using the bundle identifier as the desktop file name lets the desktop match the application's
  // windows to its desktop entry.
  QApplication::setDesktopFileName(platform::BuildInfo::kBundleIdentifier);

  // The scheduler comes first, because the notification center, the platform bundle and many
  // services below hold its address.
  platform::QtScheduler scheduler;
  // What an earlier build left readable by others (history, settings) becomes the owner's alone.
  platform::PrivateFiles::tightenExisting(
      {platform::Paths::configDir(), platform::Paths::dataDir(), platform::Paths::stateDir()});
  platform::FilePreferences preferences(platform::Paths::preferencesFile());
  platform::NotificationCenter notifications(scheduler);
  platform::Platform platform{&scheduler, &preferences, &notifications};
  // Installed before any shared service is reached. It is uninstalled last, after every
  // setShared(nullptr) at the end of main.
  platform::Platform::install(&platform);

  const QString bundleIdentifier = QString::fromUtf8(platform::BuildInfo::kBundleIdentifier);
  platform::XdgDesktopEntries desktopEntries;
  platform::X11Workspace windowManager(&desktopEntries);
  // The lock is keyed by the bundle identifier. The workspace combines it with the window manager,
  // so a second copy's requests arrive as the workspace signals connected near the end of main.
  platform::SingleInstanceLock instanceLock(bundleIdentifier);
  platform::SingleInstanceWorkspace workspace(windowManager, instanceLock, bundleIdentifier,
                                              QString::fromUtf8(platform::BuildInfo::kBundleName));
  // The application menu's "Keyboard Shortcuts" action starts us with this argument: a copy that
  // already runs is asked for the window, else this copy opens it once it is up.
  const bool keyboardShortcutsLaunch =
      QApplication::arguments().contains(QLatin1String(platform::LaunchArguments::kKeyboardShortcuts));
  // The request is recorded before the loop runs. The delegate also receives
  // keyboardShortcutsLaunch below, for the case where this copy is the first one.
  if (keyboardShortcutsLaunch) workspace.setLaunchRequest(platform::SingleInstanceLock::Request::openKeyboardShortcuts);

  // BackendAPI::shared() is looked up on every call, not here. That lets this lambda be copied by
  // value into several service structs before the backend is used.
  auto trackEvent = [](const QString& event, const QMap<QString, QString>& properties,
                       const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
    BackendAPI::shared().trackEvent(event, properties, hostBundleId, hostName);
  };
  // Other applications' text: AT-SPI for their elements, XTest for keys, the clipboard for copies.
  ax::AtspiSystem accessibility(ax::AtspiSystem::Options{
      [&windowManager] { return windowManager.frontmostProcess(); },
      [&windowManager](int64_t pid) { return windowManager.activate(pid); },
      [](const QString& guidance) { QMessageBox::information(nullptr, QStringLiteral("Zenquill"), guidance); }});
  // Connected at start, so a session without an accessibility bus is told once here, and
  // capture then goes by the clipboard.
  accessibility.connect();
  // Each capture and write service is published with setShared as soon as it is built. The next
  // constructors take the earlier services by reference, so this order is needed.
  AccessibilityService accessibilityService(accessibility, workspace, preferences, scheduler);
  AccessibilityService::setShared(&accessibilityService);
  platform::XTestKeyboardSynth::Options synthOptions;
  synthOptions.scheduler = &scheduler;  // its waits serve the main loop
  platform::XTestKeyboardSynth keyboardSynth(synthOptions);
  platform::XTestPointer pointer;
  KeyboardInput keyboard(keyboardSynth);
  KeyboardInput::setShared(&keyboard);
  // At each use, the pasteboard asks the window manager which process owns the primary selection
  // and which owns the clipboard.
  platform::QtPasteboard pasteboard([&windowManager] { return windowManager.primaryOwnerProcess(); }, nullptr,
                                    &scheduler, [&windowManager] { return windowManager.clipboardOwnerProcess(); });
  ClipboardCapture clipboardCapture(accessibilityService, keyboard, pasteboard);
  ClipboardCapture::setShared(&clipboardCapture);
  CaptureCascade captureCascade(accessibilityService, clipboardCapture);
  CaptureCascade::setShared(&captureCascade);
  // Writing back; the visual annotator highlights what was written.
  AnnotatorHighlighter writtenTextHighlighter;
  WriteGuard writeGuard(accessibilityService, keyboard, pasteboard, writtenTextHighlighter);
  WriteGuard::setShared(&writeGuard);
  // Whenever the write guard writes to the clipboard, the clipboard capture stops watching for a
  // late copy.
  writeGuard.setClipboardWriteListener([&clipboardCapture] { clipboardCapture.stopWatchingForLateCopy(); });
  TextWriter textWriter(writeGuard);
  TextWriter::setShared(&textWriter);

  // The writing preferences learn about other applications from the same workspace, and about
  // the document open in a browser from the accessibility host key.
  const ApplicationLookup lookup =
      makeApplicationLookup(workspace, desktopEntries, [] { return AccessibilityService::shared().currentHostKey(); });
  // Not run here: it is handed to the delegate as prepareSharedServices. It gives the trait store
  // the application lookup, and gives the configuration service the event tracker and a name
  // lookup.
  auto prepareSharedServices = [lookup, trackEvent] {
    DesiredWritingTraitStore::shared().setApplicationLookup(lookup);
    BundleIDConfigurationService::shared().setTrackEvent(trackEvent);
    BundleIDConfigurationService::shared().setAppNameLookup(
        [lookup](const QString& bundleID) -> std::optional<QString> {
          // Name lookup order: first a running application's localized name, then the desktop
          // entry's localized name, then its plain name, otherwise nothing. Example: a bundle that
          // is not running and whose entry has only a plain name returns that plain name.
          for (const ApplicationLookup::RunningApplication& running : lookup.runningApplications()) {
            if (running.bundleIdentifier == bundleID && running.localizedName) return running.localizedName;
          }
          if (const auto names = lookup.desktopEntryNames(bundleID)) {
            return names->localizedName ? names->localizedName : names->name;
          }
          return std::nullopt;
        });
  };

  // The floating windows over other applications.
  platform::QtScreens screens;
  platform::X11Compositing compositing;
  // The panels ask on every use whether a compositing manager is active.
  platform::QtPanels panels([&compositing] { return compositing.isActive(); });
  platform::X11InputMonitor inputMonitor;
  platform::X11VirtualDesktops virtualDesktops;
  // Global hot keys on a connection of their own; the review window takes its chords there too.
  platform::X11HotKeyBackend hotKeys;
  // The one hover-help bubble of every window.
  HoverTooltipManager hoverTooltips(TooltipServices{&scheduler, &notifications, &screens, &panels});
  // Published before the overlay engine, which hides this manager's bubble through the hook set
  // below.
  HoverTooltipManager::setShared(&hoverTooltips);
  OverlayEngineServices overlayServices;
  overlayServices.scheduler = &scheduler;
  overlayServices.notifications = &notifications;
  overlayServices.screens = &screens;
  overlayServices.panels = &panels;
  overlayServices.inputMonitor = &inputMonitor;
  overlayServices.workspace = &workspace;
  overlayServices.accessibility = &accessibility;
  // The debug trace file is chosen once, when the engine is built.
  overlayServices.debugTraceFile = OverlayDebugTrace::buildTraceFile();
  overlayServices.makeReviewView =
      ReviewViewFactory::make({&scheduler, &preferences, &pasteboard, &notifications, &inputMonitor, nullptr,
                               trackEvent, &screens, &panels, &workspace, &hotKeys});
  // The services struct is moved into the engine, so overlayServices must not be used after this
  // line.
  OverlayEngine overlayEngine(std::move(overlayServices));
  OverlayEngine::setShared(&overlayEngine);
  // A review-window update hides any hover bubble.
  overlayEngine.setHideHoverHelpHook([&hoverTooltips] { hoverTooltips.hide(); });

  // Windows that want the application in front switch this; the desktop has no Dock to follow it.
  platform::RecordedActivationPolicy activationPolicy;

  // The icon in the tray; its menu reads the shared services at every opening.
  platform::QtStatusItem statusItem;

  // Onboarding: its window, its steps and the practice; the delegate opens it.
  AppDelegate* delegateForOnboarding = nullptr;
  OnboardingServices onboardingServices;
  onboardingServices.scheduler = &scheduler;
  onboardingServices.notifications = &notifications;
  onboardingServices.preferences = &preferences;
  onboardingServices.activationPolicy = &activationPolicy;
  onboardingServices.workspace = &workspace;
  onboardingServices.panels = &panels;
  onboardingServices.inputMonitor = &inputMonitor;
  onboardingServices.keyboard = &keyboardSynth;
  onboardingServices.processIdentifier = QCoreApplication::applicationPid();
  // The prompt flag is passed straight through to the AT-SPI check.
  onboardingServices.isAccessibilityTrusted = [&accessibility](bool prompt) { return accessibility.isTrusted(prompt); };
  onboardingServices.openAccessibilitySettings = [&accessibilityService] {
    accessibilityService.openAccessibilitySettings();
  };
  // Step three asks about, and draws, the panel that holds our icon.
  onboardingServices.isTrayAtBottom = [&statusItem] {
    // No icon geometry, or no screen under the icon's centre, gives false.
    const std::optional<QRect> icon = statusItem.iconGeometry();
    const QScreen* screen = icon ? QGuiApplication::screenAt(icon->center()) : nullptr;
    // Example: on a 1920x1080 screen an icon centred at y = 1060 lies below the centre at 540, so
    // this returns true.
    return screen && icon->center().y() > screen->geometry().center().y();
  };
  onboardingServices.trackEvent = trackEvent;
  onboardingServices.dismissTooltip = [&delegateForOnboarding] {
    if (delegateForOnboarding) delegateForOnboarding->tooltipManager().dismiss();
  };
  // These are static functions of AppDelegate. They reach the delegate that is registered with
  // registerApplicationDelegate near the end of main.
  onboardingServices.requestCancelPendingOnboardingTooltip = &AppDelegate::requestCancelPendingOnboardingTooltip;
  onboardingServices.requestPostOnboardingTooltipReset = &AppDelegate::requestPostOnboardingTooltipReset;
  // The step-five tour points at the tile panel, registered with the delegate's anchors.
  onboardingServices.markStepFiveAnchor = [&delegateForOnboarding](QWidget& panel) {
    // Before the delegate exists the registry is null, and the anchor is applied without one.
    TooltipAnchorModifier::apply(panel, TooltipAnchorID::onboardingStep5Tile,
                                 delegateForOnboarding ? &delegateForOnboarding->tooltipAnchors() : nullptr);
  };
  // The last step's tiles scan desktop entries on their own queue, with an index of their own.
  platform::XdgDesktopEntries tileDesktopEntries;
  // The tiles get their own desktop-entry index, separate from desktopEntries, so their scans do
  // not share state with the workspace's lookups.
  LaunchTileDiscovery launchTiles(tileDesktopEntries, TopAppsRegistry::shared(), preferences, scheduler);
  onboardingServices.launchTiles = &launchTiles;
  // Held by shared_ptr because the rewrite, popover and delegate services each capture or keep a
  // copy, and every copy keeps the manager alive.
  auto onboarding = std::make_shared<OnboardingManager>(std::move(onboardingServices));

  // The rewrite pipeline: one request at a time from the hot key to the text written back.
  RewriteControllerServices rewriteServices;
  rewriteServices.scheduler = &scheduler;
  rewriteServices.notifications = &notifications;
  rewriteServices.workspace = &workspace;
  rewriteServices.accessibility = &accessibility;
  rewriteServices.pasteboard = &pasteboard;
  rewriteServices.virtualDesktops = &virtualDesktops;
  rewriteServices.overlay = &overlayEngine;
  rewriteServices.mainBundleIdentifier = bundleIdentifier;
  rewriteServices.onboardingState = [onboarding] {
    // A new snapshot is built on every call, so the rewrite pipeline always sees onboarding's
    // current step and stage.
    OnboardingSnapshot state;
    state.isActive = onboarding->isActive();
    state.currentStep = onboarding->currentStep();
    state.currentStage = onboarding->currentStage();
    return state;
  };
  rewriteServices.refocusOnboarding = [onboarding] { onboarding->refocus(); };
  rewriteServices.activateSelf = activateIgnoringOtherApps;
  // Asks the global hot-key connection whether the chord is still held down.
  rewriteServices.hotKeyHeld = [&hotKeys] { return hotKeys.isHotKeyHeld(); };
  RewriteController rewriteController(sharedRewriteControllerServices(std::move(rewriteServices)));
  RewriteController::setShared(&rewriteController);

  // Each time the focused application changes, its bundle and name are recorded with the
  // configuration service.
  FocusLogger focusLogger(workspace, [](const QString& bundleID, const std::optional<QString>& name) {
    BundleIDConfigurationService::shared().recordBundleUsage(bundleID, name);
  });

  // A hot key another program holds: a desktop notification naming it, once per chord, whose
  // action opens the Keyboard Shortcuts window (and urgency hints on any window of ours).
  platform::FreedesktopNotifications desktopNotifications(QString::fromUtf8(platform::BuildInfo::kBundleName));
  // Its action is connected to the delegate's Keyboard Shortcuts window once the delegate exists.
  platform::HotKeyConflictNotice attention(desktopNotifications);

  // The polish button beside fresh drag-selections; the delegate starts it.
  PolishPopoverServices popoverServices;
  popoverServices.scheduler = &scheduler;
  popoverServices.preferences = &preferences;
  popoverServices.workspace = &workspace;
  popoverServices.screens = &screens;
  popoverServices.panels = &panels;
  popoverServices.inputMonitor = &inputMonitor;
  popoverServices.keyboard = &keyboardSynth;
  popoverServices.accessibility = &accessibility;
  popoverServices.mainBundleIdentifier = bundleIdentifier;
  popoverServices.hotkeyConfiguration = [] { return &HotkeyConfigurationService::shared(); };
  popoverServices.isRewriteInProgress = [&rewriteController] { return rewriteController.isRewriteInProgress(); };
  popoverServices.isReviewWindowVisible = [&overlayEngine] { return overlayEngine.isDiffWindowVisible(); };
  popoverServices.isOnboardingActive = [onboarding] { return onboarding->isActive(); };
  popoverServices.isHostileCaptureInProgress = [&accessibilityService] {
    // True only when a capture context exists and its classification is hostile; no context gives
    // false.
    const CaptureActivationContextRef& context = accessibilityService.currentCaptureContext();
    return context && context->classification.isHostile();
  };
  popoverServices.captureSelectionAXOnly = [&captureCascade] { return captureCascade.captureSelectionAXOnly(); };
  popoverServices.captureSelectionByClipboard = [&clipboardCapture] {
    return clipboardCapture.captureSelectionByClipboard();
  };
  popoverServices.triggerRewrite = [&rewriteController](bool autoReplace, bool allowClipboard, bool forceClipboard,
                                                        bool useExistingClipboard) {
    rewriteController.triggerRewrite(autoReplace, allowClipboard, forceClipboard, useExistingClipboard);
  };
  popoverServices.trackEvent = trackEvent;
  popoverServices.resolvedBundleID = [] { return DesiredWritingTraitStore::shared().resolvedBundleID(); };
  popoverServices.bundleDisplayName = [](const QString& id) {
    return DesiredWritingTraitStore::shared().bundleDisplayName(id);
  };
  // Built now, but started by the delegate, which receives it through services.polishPopover.
  auto polishPopover = std::make_shared<PolishPopoverManager>(std::move(popoverServices));

  AppDelegateServices services;
  services.polishPopover = polishPopover;
  services.onboarding = onboarding;
  services.statusMenu.statusItem = &statusItem;
  // Each of these status-menu lambdas reads the shared services when it is called, not when main
  // builds it.
  services.statusMenu.isOffline = [] { return NetworkStatusMonitor::isOffline(); };
  services.statusMenu.shortcuts = [] { return HotkeyConfigurationService::shared().shortcuts(); };
  services.statusMenu.isTelemetryEnabled = [] { return BackendAPI::shared().isTelemetryEnabled(); };
  services.statusMenu.orderedTraits = [] {
    std::vector<StatusMenuServices::Trait> traits;
    for (const DesiredWritingTrait& trait : DesiredWritingTraitStore::shared().orderedTraits()) {
      traits.push_back({trait.id, trait.label});
    }
    return traits;
  };
  services.statusMenu.desiredTraitIDs = [] { return DesiredWritingTraitStore::shared().desiredWritingTraitIDs(); };
  services.statusMenu.shareDestinations = [&desktopEntries] {
    return MessagingShareService::availableDestinations(desktopEntries);
  };
  // The feedback window's services are filled partly here. The rest of SendFeedbackWindowServices
  // is left at its defaults at this point.
  services.sendFeedbackWindow.scheduler = &scheduler;
  services.sendFeedbackWindow.notifications = &notifications;
  services.sendFeedbackWindow.screens = &screens;
  services.sendFeedbackWindow.panels = &panels;
  services.sendFeedbackWindow.inputMonitor = &inputMonitor;
  services.sendFeedbackWindow.workspace = &workspace;
  // Returns the shared client when the person sends, as SendFeedbackWindowServices expects of this
  // function.
  services.sendFeedbackWindow.backend = [] { return &BackendAPI::shared(); };
  services.scheduler = &scheduler;
  services.preferences = &preferences;
  services.notifications = &notifications;
  services.workspace = &workspace;
  services.focusLogger = &focusLogger;
  services.hotKeyBackend = &hotKeys;
  services.attentionRequest = &attention;
  services.pasteboard = &pasteboard;
  services.activationPolicy = &activationPolicy;
  services.currentHostKey = [] { return AccessibilityService::shared().currentHostKey(); };
  services.undoManagerService = &UndoManagerService::shared();
  services.mainBundleIdentifier = bundleIdentifier;
  services.processIdentifier = QCoreApplication::applicationPid();
  services.prepareSharedServices = prepareSharedServices;
  // The count is taken from the configuration service each time the delegate asks.
  services.configurationCount = [] { return BundleIDConfigurationService::shared().allConfigurations().size(); };
  services.migrateHardcodedStrategies = [] { BundleIDConfigurationService::shared().migrateHardcodedStrategies(); };
  services.setActiveBundleID = [](const QString& id) { DesiredWritingTraitStore::shared().setActiveBundleID(id); };
  services.resolvedBundleID = [] { return DesiredWritingTraitStore::shared().resolvedBundleID(); };
  services.bundleDisplayName = [](const QString& id) {
    return DesiredWritingTraitStore::shared().bundleDisplayName(id);
  };
  services.toggleDesiredWritingTrait = [](const QString& id) {
    DesiredWritingTraitStore::shared().toggleDesiredWritingTrait(id);
  };
  services.applyTraitStates = [](const QString& id) { DesiredWritingTraitStore::shared().applyTraitStates(id); };
  services.applyProfession = [](const QString& id) { DesiredWritingProfessionStore::shared().applyProfession(id); };
  services.refreshProfessionsCatalog = [] { DesiredWritingProfessionStore::shared().refreshCatalog(); };
  services.trackEvent = trackEvent;
  services.setLocalTelemetryReportingEnabled = [](bool enabled, const std::optional<QString>& hostBundleId,
                                                  const std::optional<QString>& hostName) {
    BackendAPI::shared().setLocalTelemetryReportingEnabled(enabled, hostBundleId, hostName);
  };
  // Returns what the activity telemetry's flush returns, so the delegate can act on that result.
  services.flushUsageEvents = [] { return BackendAPI::shared().activityTelemetry().flush(); };
  // exit(0) makes exec() return 0, which becomes main's return code.
  services.quitApplication = [] { QCoreApplication::exit(0); };
  services.openKeyboardShortcutsAtLaunch = keyboardShortcutsLaunch;
  // A plain function, used by the delegate to ask whether any window of the application is
  // visible.
  services.hasVisibleWindows = platform::OwnVisibleWindows::any;
  services.activateIgnoringOtherApps = activateIgnoringOtherApps;
  services.isReviewWindowVisible = [&overlayEngine] { return overlayEngine.isDiffWindowVisible(); };
  services.showMenuBarFocus = [&overlayEngine](const platform::ScreenInfo& screen, const QRectF& focusRect,
                                               double duration, std::function<void()> onDismiss) {
    // The delegate passes the screen first; the overlay engine takes the focus rectangle first, so
    // the arguments are reordered here.
    overlayEngine.showMenuBarFocus(focusRect, screen, duration, std::move(onDismiss));
  };
  services.pointer = &pointer;
  services.isAccessibilityTrusted = [&accessibility](bool prompt) { return accessibility.isTrusted(prompt); };
  services.triggerRewrite = [&rewriteController](bool autoReplace, bool allowClipboard, bool forceClipboard,
                                                 bool useExistingClipboard) {
    rewriteController.triggerRewrite(autoReplace, allowClipboard, forceClipboard, useExistingClipboard);
  };
  services.updateLastTargetApp = [&rewriteController](const platform::RunningApplication& application) {
    rewriteController.updateLastTargetApp(application);
  };
  services.debugDumpFocusedElement = [&accessibilityService] { accessibilityService.debugDumpFocusedElement(); };
  services.statusMenu.screens = &screens;
  services.screens = &screens;
  services.panels = &panels;
  services.statusItemAnchor = [&statusItem, &screens]() -> std::optional<StatusItemAnchor> {
    // When the tray reports no icon geometry, there is no anchor.
    const std::optional<QRect> geometry = statusItem.iconGeometry();
    if (!geometry) return std::nullopt;
    return StatusItemAnchor::fromTrayGeometry(*geometry, screens);
  };
  // Where the login manager tells whether our session is in the foreground.
  std::unique_ptr<platform::LoginSessionMonitor> loginSession = platform::LoginSessionMonitor::create();
  // Without a login-session monitor, observeSessionBecameActive is left unset.
  if (loginSession) {
    services.observeSessionBecameActive = [session = loginSession.get()](std::function<void()> handler) {
      // The session object is the connection's context, so the handler is disconnected when the
      // monitor is destroyed.
      QObject::connect(session, &platform::LoginSessionMonitor::sessionBecameActive, session, std::move(handler));
    };
  }

  // The activity window, made on its first show. Its reload reads the installed applications,
  // the catalogue and icons on a worker: the catalogue is loaded here first, on the main thread.
  services.makeActivityWindow = [&]() -> std::unique_ptr<ActivityWindowPresenter> {
    TopAppsRegistry::shared();
    ActivityServices activity;
    activity.scheduler = &scheduler;
    activity.preferences = &preferences;
    activity.notifications = &notifications;
    activity.workspace = &workspace;
    activity.pasteboard = &pasteboard;
    activity.activationPolicy = &activationPolicy;
    activity.panels = &panels;
    activity.store = &LocalRewriteStore::shared();
    activity.events = ActivityEvents(UsageEventReporter(
        trackEvent, [] { return DesiredWritingTraitStore::shared().resolvedBundleID(); },
        [](const QString& id) { return DesiredWritingTraitStore::shared().bundleDisplayName(id); }));
    activity.makeDesktopEntries = [] { return std::make_unique<platform::XdgDesktopEntries>(); };
    activity.catalogueSection = [](const QString& id) { return TopAppsRegistry::shared().section(id); };
    // The icon lookup is copied into drawIcon, so the lambda keeps it after this factory returns.
    const platform::DesktopIconFiles icons(platform::DesktopIconFiles::defaultDataDirs(), QIcon::themeName());
    activity.drawIcon = [icons](const QString& icon, int size) { return icons.image(icon, size); };
    activity.privacyPolicyAddress = QString::fromUtf8(platform::BuildInfo::kPrivacyPolicyUrl);
    activity.mainBundleIdentifier = bundleIdentifier;
    return std::make_unique<ActivityWindowController>(std::move(activity));
  };

  AppDelegate delegate(std::move(services));
  // From here on, the onboarding lambdas that read delegateForOnboarding reach this delegate.
  delegateForOnboarding = &delegate;
  attention.setOpenKeyboardShortcuts([&delegate] { delegate.showKeyboardShortcuts(); });
  // Onboarding's two requests reach this delegate.
  AppDelegate::registerApplicationDelegate(&delegate);
  // Each time the review window is presented, the delegate runs prepareForReviewWindow().
  overlayEngine.setReviewWindowPresentedHook([&delegate] { delegate.prepareForReviewWindow(); });

  // Every way of being asked to quit goes through the delegate's hand-shake.
  QuitSignalNotifier quitSignals;
  QObject::connect(&quitSignals, &QuitSignalNotifier::quitRequested, &delegate, [&delegate] { delegate.terminate(); });
  // A session manager's request to save data before logout goes through the same terminate() as a
  // quit signal.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate, [&delegate] { delegate.terminate(); });
  QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate,
                   [&notifications](Qt::ApplicationState state) {
                     // Only the active and inactive states post a notification; every other
                     // application state posts nothing.
                     if (state == Qt::ApplicationActive) {
                       notifications.post(AppDelegate::kApplicationDidBecomeActive);
                     } else if (state == Qt::ApplicationInactive) {
                       notifications.post(AppDelegate::kApplicationDidResignActive);
                     }
                   });
  // A second copy started without arguments asks this copy to reactivate through this signal.
  QObject::connect(&workspace, &platform::SingleInstanceWorkspace::reopenRequested, &delegate,
                   [&delegate] { delegate.handleActivationRequestFromAnotherCopy(); });
  QObject::connect(&workspace, &platform::SingleInstanceWorkspace::keyboardShortcutsRequested, &delegate,
                   [&delegate] { delegate.handleKeyboardShortcutsRequestFromAnotherCopy(); });

  // Launch has finished once the loop runs (a second copy's quit needs a running loop).
  QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
  const int code = QApplication::exec();
  // The history store outlives main(); its queue must not run work against the scheduler below.
  LocalRewriteStore::stopShared();
  // Published pointers are cleared in exactly the reverse order they were set, so none of them
  // points at a local that main is about to destroy.
  RewriteController::setShared(nullptr);
  OverlayEngine::setShared(nullptr);
  HoverTooltipManager::setShared(nullptr);
  TextWriter::setShared(nullptr);
  WriteGuard::setShared(nullptr);
  CaptureCascade::setShared(nullptr);
  ClipboardCapture::setShared(nullptr);
  KeyboardInput::setShared(nullptr);
  AccessibilityService::setShared(nullptr);
  // The platform bundle was installed first and is removed last, after every service that could
  // reach it through the registry.
  platform::Platform::install(nullptr);
  return code;
}
