// GLib and AT-SPI come before any Qt header: GLib uses the words Qt defines as macros.
#include <atspi/atspi.h>

#include "platform/ax/AtspiSystem.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QWindow>

#include <QElapsedTimer>

#include "platform/ax/AtspiElement.h"
#include "platform/ax/AtspiFocusWalk.h"
#include "platform/ax/AtspiSystemWide.h"
#include "platform/ax/GErrorResult.h"
#include "platform/ax/QtAccessibleElement.h"
#include "platform/foundation/LogLine.h"

namespace zq::ax {
namespace {

int64_t processOf(AtspiAccessible* accessible) {
  GError* error = nullptr;
  const guint pid = atspi_accessible_get_process_id(accessible, &error);
  if (failed(error)) return 0;
  return pid;
}

// Current states, not the copy libatspi may have cached from earlier events.
bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
  AtspiStateSet* set = atspi_accessible_get_state_set(accessible);
  if (!set) return false;
  const bool result = atspi_state_set_contains(set, state);
  g_object_unref(set);
  return result;
}

const QString kBusService = QStringLiteral("org.a11y.Bus");
const QString kBusPath = QStringLiteral("/org/a11y/bus");
const QString kStatusInterface = QStringLiteral("org.a11y.Status");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// libatspi's set-up runs once per process, and after a failed one every further libatspi call
// ends the process ("Couldn't connect to accessibility bus"): remember the outcome here.
enum class ProcessConnection { untried, connected, unavailable };
ProcessConnection processConnection = ProcessConnection::untried;

}  // namespace

const QString AtspiSystem::kTrustGuidance = QStringLiteral(
    "Accessibility is now turned on for this session. Applications built with Qt that were already "
    "running must be restarted before their text can be read. Chromium and Electron applications "
    "must be started with --force-renderer-accessibility.");

const QString AtspiSystem::kNoAccessibilityBusGuidance = QStringLiteral(
    "This session has no accessibility service, so Zenquill cannot read other applications' text "
    "directly and copies the selection instead. Install at-spi2-core and log in again to turn it on.");

const QString AtspiSystem::kBusUnavailableLine = QStringLiteral(
    "[ZQ-Mac][AX] Accessibility bus unavailable; other applications' text is read through the clipboard");

AtspiSystem::AtspiSystem() : AtspiSystem(Options{}) {}

AtspiSystem::AtspiSystem(Options options) : options_(std::move(options)) {}

AtspiSystem::~AtspiSystem() { forgetCachedFocus(); }

bool AtspiSystem::connect() {
  if (connected_) return true;
  if (connectFailed_) return false;
  bool available =
      processConnection != ProcessConnection::unavailable &&
      (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"));
  if (available) {
    // 0: connected now; 1: set up earlier in this process, and it holds unless that failed.
    const int status = atspi_init();
    available = status == 0 || (status == 1 && processConnection != ProcessConnection::unavailable);
    processConnection = available ? ProcessConnection::connected : ProcessConnection::unavailable;
  }
  if (!available) {
    connectFailed_ = true;
    static bool logged = false;
    if (!logged) logLine(kBusUnavailableLine);
    logged = true;
    return false;
  }
  atspi_set_timeout(static_cast<gint>(kCallTimeout.count()), static_cast<gint>(kStartupTimeout.count()));
  // No event listener, not even for focus changes: once anyone registers one, every Qt 5
  // application sends each key event to the registry first and then handles a re-posted copy,
  // in which a modifier key's own press or release carries the wrong modifier state. A KDE
  // editor then never sees Shift let go after Shift+End and never puts the selection in
  // PRIMARY. The focus is looked up when asked instead.
  connected_ = true;
  return true;
}

void AtspiSystem::forgetCachedFocus() {
  if (cachedFocus_) g_object_unref(cachedFocus_);
  cachedFocus_ = nullptr;
}

ElementRef AtspiSystem::systemWide() { return std::make_shared<AtspiSystemWide>(*this); }

ElementRef AtspiSystem::ownFocusedElement() const {
  if (!qGuiApp || !QGuiApplication::focusWindow()) return nullptr;
  QObject* focus = QGuiApplication::focusObject();
  if (!focus) return nullptr;
  return QtAccessibleElement::make(QAccessible::queryAccessibleInterface(focus));
}

AtspiAccessible* AtspiSystem::validatedCachedFocus(std::optional<int64_t> activePid) {
  if (!cachedFocus_) return nullptr;
  if (activePid && processOf(cachedFocus_) != *activePid) return nullptr;
  atspi_accessible_clear_cache(cachedFocus_);
  if (!hasState(cachedFocus_, ATSPI_STATE_FOCUSED)) {
    forgetCachedFocus();
    return nullptr;
  }
  return cachedFocus_;
}

AtspiAccessible* AtspiSystem::walkForFocus(std::optional<int64_t> activePid) {
  // The walk's own monotonic clock: its bound is real time spent blocked on other processes.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  AtspiFocusWalk walk({kMaxWalkNodes, kMaxWalkDepth, kMaxWalkTime},
                      [clock] { return std::chrono::milliseconds(clock->elapsed()); });
  return walk.run(activePid, QCoreApplication::applicationPid());
}

Result AtspiSystem::focusedElement() {
  if (ElementRef own = ownFocusedElement()) return Result{Error::Success, own};
  if (!connect()) return Result::failure(Error::APIDisabled);
  const std::optional<int64_t> activePid = options_.activeProcess ? options_.activeProcess() : std::nullopt;
  if (activePid && *activePid == QCoreApplication::applicationPid()) {
    // Our own window is active but nothing in it has the focus.
    return Result::failure(Error::NoValue);
  }
  AtspiAccessible* found = validatedCachedFocus(activePid);
  if (!found) {
    found = walkForFocus(activePid);
    if (!found) return Result::failure(Error::NoValue);
    forgetCachedFocus();
    cachedFocus_ = found;  // the walk's reference moves into the cache
  }
  auto element = std::make_shared<AtspiElement>(found);
  element->prefetchInterfaces();
  return Result{Error::Success, ElementRef(element)};
}

ElementRef AtspiSystem::applicationElement(int64_t pid) {
  if (pid <= 0) return nullptr;
  if (pid == QCoreApplication::applicationPid())
    return QtAccessibleElement::make(QAccessible::queryAccessibleInterface(qApp));
  if (!connect()) return nullptr;
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (!desktop) return nullptr;
  GError* error = nullptr;
  const gint count = atspi_accessible_get_child_count(desktop, &error);
  ElementRef result;
  for (gint i = 0; !failed(error) && i < count && !result; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
    if (!app) continue;
    if (processOf(app) == pid) result = AtspiElement::make(app);
    g_object_unref(app);
  }
  failed(error);
  g_object_unref(desktop);
  return result;
}

Result AtspiSystem::focusedApplication() {
  const Result focused = focusedElement();
  if (ElementRef element = focused.element()) {
    if (ElementRef app = applicationElement(element->processIdentifier())) return Result{Error::Success, app};
  }
  const std::optional<int64_t> activePid = options_.activeProcess ? options_.activeProcess() : std::nullopt;
  if (activePid) {
    if (ElementRef app = applicationElement(*activePid)) return Result{Error::Success, app};
  }
  return Result::failure(Error::NoValue);
}

Error AtspiSystem::setFocusedApplication(const Value& value) {
  const ElementRef* element = std::get_if<ElementRef>(&value);
  if (!element || !*element) return Error::IllegalArgument;
  if (!options_.activateProcess) return Error::AttributeUnsupported;
  const int64_t pid = (*element)->processIdentifier();
  if (pid <= 0) return Error::IllegalArgument;
  return options_.activateProcess(pid) ? Error::Success : Error::CannotComplete;
}

bool AtspiSystem::isTrusted(bool prompt) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  QDBusMessage reply;
  if (bus.isConnected()) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kBusService, kBusPath, kPropertiesInterface, QStringLiteral("Get"));
    get << kStatusInterface << QStringLiteral("IsEnabled");
    reply = bus.call(get, QDBus::Block, static_cast<int>(kStatusCallTimeout.count()));
  }
  if (reply.type() != QDBusMessage::ReplyMessage) {
    // No accessibility service to ask, or to turn on.
    if (prompt && options_.presentGuidance) options_.presentGuidance(kNoAccessibilityBusGuidance);
    return false;
  }
  bool enabled = false;
  if (!reply.arguments().isEmpty()) enabled = reply.arguments().first().value<QDBusVariant>().variant().toBool();
  // Switched on, but this process cannot reach the bus: nothing can be read.
  if (enabled && !connect()) return false;
  if (enabled || !prompt) return enabled;
  QDBusMessage set = QDBusMessage::createMethodCall(kBusService, kBusPath, kPropertiesInterface, QStringLiteral("Set"));
  set << kStatusInterface << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
  bus.call(set, QDBus::Block, static_cast<int>(kStatusCallTimeout.count()));
  if (options_.presentGuidance) options_.presentGuidance(kTrustGuidance);
  // Applications already running are not exposed until they restart: not trusted yet.
  return false;
}

}  // namespace zq::ax
