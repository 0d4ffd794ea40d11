/*
 * Builds the status menu from the current StatusMenuServices state each time buildActionMenu runs.
 * It clears the root, adds a header widget, then either the offline notice or a separator, then
 * the hot-key items and the submenus. Each submenu comes from its own build method through
 * makeSubmenu, so it inherits the icon-press behaviour. addItem wires every action's triggered
 * signal to a StatusMenuTarget member, with the action as the argument, and tags the action with
 * its handler name and symbol. Each services callback is checked before it is called, and a
 * missing one gives an empty or false state.
 */
#include "app/shell/StatusMenuBuilder.h"

#include <QAction>
#include <QFile>
#include <QPixmap>
#include <QUrl>
#include <QWidgetAction>

#include "app/shell/AppDelegate.h"
#include "app/shell/MenuHeaderItemView.h"
#include "app/shell/OfflineErrorMenuItemView.h"
#include "app/shell/StatusMenu.h"
#include "app/ui/SymbolImage.h"
#include "platform/foundation/Preferences.h"

// The handler and its name, kept together so the item can tell which one it calls.
#define ZQ_HANDLER(name) &StatusMenuTarget::name, #name

namespace zq {

const QString StatusMenuBuilder::kMenuTitle = QStringLiteral("Zenquill");
const QString StatusMenuBuilder::kOfflineMessage =
    QStringLiteral("You're offline. Check your connection to polish your writing.");
const QString StatusMenuBuilder::kDeveloperTools = QStringLiteral("Developer Tools");

namespace {

// Menu texts treat "&" as a mnemonic marker; titles here are shown as written.
QString menuText(const QString& title) { return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

// Only references are kept, so the services, target and preferences must outlive the builder.
StatusMenuBuilder::StatusMenuBuilder(const StatusMenuServices& services, StatusMenuTarget& target,
                                     platform::Preferences& preferences)
    : services_(services), target_(target), preferences_(preferences) {}

// Actions are detached first so the menu stops showing them at once. Submenus are children of
// their parent menu, so without the explicit deleteLater every rebuild would leave the old ones
// alive until the root itself is destroyed.
void StatusMenuBuilder::clear(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    menu.removeAction(action);
    if (QMenu* submenu = action->menu<QMenu*>()) submenu->deleteLater();
    action->deleteLater();
  }
}

// Parts are trimmed first. For example, "1.4.2 " with "" gives "1.4.2", and "" with " 57" gives
// "57".
QString StatusMenuBuilder::appVersionString(const QString& shortVersion, const QString& buildNumber) {
  const QString version = shortVersion.trimmed();
  const QString build = buildNumber.trimmed();
  if (!version.isEmpty() && !build.isEmpty()) return version + QLatin1Char('.') + build;
  if (!version.isEmpty()) return version;
  if (!build.isEmpty()) return build;
  return QStringLiteral("0.0.0");
}

std::optional<StatusMenuBuilder::KeyEquivalent> StatusMenuBuilder::keyEquivalent(
    const std::optional<KeyboardShortcut>& binding) {
  if (!binding) return std::nullopt;
  QString key;
  // A typed character wins over the key's display name. The display name is used only when it is
  // exactly one character; otherwise the item gets no key equivalent.
  const QString typed = binding->character ? binding->character->trimmed() : QString();
  if (!typed.isEmpty()) {
    key = typed.toLower();
  } else {
    const QString name = binding->keyDisplayName();
    if (name.size() != 1) return std::nullopt;
    key = name.toLower();
  }
  // Only the significant modifier bits are kept. The label is built from a copy carrying that same
  // mask, so the shown text and the stored mask agree.
  const uint64_t mask = binding->modifiers & KeyboardShortcut::kSignificantModifiers;
  KeyboardShortcut shown = *binding;
  shown.modifiers = mask;
  return KeyEquivalent{key, mask, shown.linuxLabel()};
}

QIcon StatusMenuBuilder::statusItemIconImage(const QStringList& candidates) {
  for (const QString& path : candidates) {
    // Candidates are tried in order. The null-pixmap check also rejects files that exist but do
    // not load as an image.
    if (!QFile::exists(path)) continue;
    QIcon icon(path);
    if (!icon.pixmap(kIconSize, kIconSize).isNull()) return icon;
  }
  QPixmap empty(kIconSize, kIconSize);
  empty.fill(Qt::transparent);
  // A transparent placeholder keeps the header's icon slot the same size when no candidate loads.
  return QIcon(empty);
}

std::optional<KeyboardShortcut> StatusMenuBuilder::binding(ActionType action) const {
  if (!services_.shortcuts) return std::nullopt;
  // The whole table is fetched on every lookup, so each item reflects the bindings at build time.
  const HotkeyConfigurationService::Table table = services_.shortcuts();
  const auto found = table.find(action);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

void StatusMenuBuilder::setSymbol(QMenu& menu, QAction& action, const QString& symbol) const {
  // The symbol name is recorded even when no image can be rendered for it.
  action.setProperty(kSymbolProperty, symbol);
  // The tint comes from the menu's palette at build time. A palette change shows up only after the
  // next rebuild.
  const QPixmap image =
      symbolImage(symbol, kSymbolSize, menu.palette().color(QPalette::WindowText), menu.devicePixelRatioF());
  if (!image.isNull()) action.setIcon(QIcon(image));
}

QAction* StatusMenuBuilder::addItem(QMenu& menu, const QString& title, const QString& symbol,
                                    StatusMenuTarget::Handler handler, const char* handlerName) const {
  // menuText doubles "&", so "Terms & Conditions" shows an ampersand instead of setting a
  // mnemonic.
  auto* action = new QAction(menuText(title), &menu);
  if (!symbol.isEmpty()) setSymbol(menu, *action, symbol);
  if (handler) {
    action->setProperty(kHandlerProperty, QString::fromLatin1(handlerName));
    StatusMenuTarget* target = &target_;
    // The action is the connection's context, so the connection ends when the action is deleted.
    // The target pointer must stay valid as long as the actions exist. Handlers receive the action
    // so they can read its data and checked state.
    QObject::connect(action, &QAction::triggered, action, [target, handler, action]() { (target->*handler)(action); });
  }
  menu.addAction(action);
  return action;
}

QAction* StatusMenuBuilder::addSubmenu(QMenu& menu, StatusMenu* submenu, const QString& symbol) const {
  QAction* action = menu.addMenu(submenu);
  if (!symbol.isEmpty()) setSymbol(menu, *action, symbol);
  return action;
}

QAction* StatusMenuBuilder::buildActionMenu(StatusMenu& root, const std::function<void()>& onHeaderClick) const {
  // Clearing first keeps repeated builds from stacking duplicate items.
  clear(root);

  auto* header = new QWidgetAction(&root);
  header->setDefaultWidget(new MenuHeaderItemView(
      statusItemIconImage(services_.iconCandidates), kMenuTitle,
      QStringLiteral("v") + appVersionString(services_.shortVersion, services_.buildNumber), onHeaderClick));
  root.addAction(header);

  // A missing offline callback counts as online, which gives a plain separator.
  if (services_.isOffline && services_.isOffline()) {
    auto* offline = new QWidgetAction(&root);
    offline->setDefaultWidget(new OfflineErrorMenuItemView(kOfflineMessage));
    root.addAction(offline);
  } else {
    root.addSeparator();
  }

  const auto addHotkeyItem = [&](const QString& title, const QString& symbol, StatusMenuTarget::Handler handler,
                                 const char* name, ActionType actionType) {
    QAction* item = addItem(root, title, symbol, handler, name);
    // Without a binding, or without a usable one-character key, the item keeps its bare title and
    // gets no key properties.
    if (const std::optional<KeyEquivalent> key = keyEquivalent(binding(actionType))) {
      item->setProperty(kKeyEquivalentProperty, key->key);
      item->setProperty(kKeyEquivalentMaskProperty, QVariant::fromValue<qulonglong>(key->modifierMask));
      // Shown in the shortcut column only: the global hot key does the work, so no Qt shortcut.
      item->setText(item->text() + QLatin1Char('\t') + key->label);
    }
  };
  addHotkeyItem(QStringLiteral("Polish Selected Text"), QStringLiteral("wand.and.stars"),
                ZQ_HANDLER(handlePolishSelectedText), ActionType::nextRewrite);
  addHotkeyItem(QStringLiteral("Fast Polish"), QStringLiteral("wand.and.rays"), ZQ_HANDLER(handleFastPolish),
                ActionType::instantRewrite);
  addItem(root, QStringLiteral("Send Feedback"), QStringLiteral("paperplane"), ZQ_HANDLER(handleOpenSendFeedback));
  addSubmenu(root, buildMoreSubmenu(root), QStringLiteral("ellipsis"));
  QAction* developerTools = addSubmenu(root, buildDeveloperToolsSubmenu(root), QStringLiteral("hammer"));
  // The item stays hidden; it is returned so the caller can decide when to reveal it.
  developerTools->setVisible(false);
  return developerTools;
}

StatusMenu* StatusMenuBuilder::buildMoreSubmenu(StatusMenu& parent) const {
  StatusMenu* menu = parent.makeSubmenu(QStringLiteral("More"));
  addItem(*menu, QStringLiteral("Open Zenquill App"), QStringLiteral("rectangle.stack"),
          ZQ_HANDLER(handleOpenActivityWindow));
  menu->addSeparator();
  addItem(*menu, QStringLiteral("Privacy Policy"), QStringLiteral("shield"), ZQ_HANDLER(handleOpenPrivacyPolicy));
  addItem(*menu, QStringLiteral("Terms & Conditions"), QStringLiteral("doc.text"), ZQ_HANDLER(handleOpenTerms));
  addItem(*menu, QStringLiteral("Quit Zenquill"), QStringLiteral("power"), ZQ_HANDLER(handleQuitApp));
  return menu;
}

StatusMenu* StatusMenuBuilder::buildDeveloperToolsSubmenu(StatusMenu& parent) const {
  StatusMenu* menu = parent.makeSubmenu(kDeveloperTools);
  addSubmenu(*menu, buildTraitsSubmenu(*menu), QStringLiteral("text.alignleft"));
  menu->addSeparator();
  addItem(*menu, QStringLiteral("Keyboard Shortcuts"), QStringLiteral("keyboard"),
          ZQ_HANDLER(handleOpenHotkeySettings));
  addSubmenu(*menu, buildShareSubmenu(*menu), QStringLiteral("square.and.arrow.up"));
  menu->addSeparator();
  QAction* pause = addItem(*menu, QStringLiteral("Pause Global Shortcuts"), QStringLiteral("pause.fill"),
                           ZQ_HANDLER(handleToggleGlobalShortcuts));
  pause->setCheckable(true);
  // A missing preference reads as not paused.
  pause->setChecked(preferences_.boolValue(AppDelegate::kGlobalShortcutsPausedKey).value_or(false));
  QAction* telemetry =
      addItem(*menu, QStringLiteral("Local Telemetry Reporting"), QStringLiteral("dot.radiowaves.left.and.right"),
              ZQ_HANDLER(handleToggleLocalTelemetryReporting));
  telemetry->setCheckable(true);
  // Telemetry shows unchecked when its callback is absent.
  telemetry->setChecked(services_.isTelemetryEnabled && services_.isTelemetryEnabled());
  addItem(*menu, QStringLiteral("Open Onboarding"), QStringLiteral("sparkles"), ZQ_HANDLER(handleOpenOnboarding));
  menu->addSeparator();
  addItem(*menu, QStringLiteral("BundleID Strategies"), QStringLiteral("list.bullet.rectangle"),
          ZQ_HANDLER(handleOpenBundleIDManagement));
  addItem(*menu, QStringLiteral("Debug AX"), QStringLiteral("magnifyingglass"), ZQ_HANDLER(handleDebugAX));
  addItem(*menu, QStringLiteral("Polish Popup: Clear Snooze"), QStringLiteral("sparkles"),
          ZQ_HANDLER(handleClearPolishPopupSnooze));
  menu->addSeparator();
  addSubmenu(*menu, buildTooltipsSubmenu(*menu), QStringLiteral("lightbulb"));
  return menu;
}

StatusMenu* StatusMenuBuilder::buildTraitsSubmenu(StatusMenu& parent) const {
  StatusMenu* menu = parent.makeSubmenu(QStringLiteral("Desired Writing Traits"));
  const std::set<QString> desired = services_.desiredTraitIDs ? services_.desiredTraitIDs() : std::set<QString>{};
  const std::vector<StatusMenuServices::Trait> traits =
      services_.orderedTraits ? services_.orderedTraits() : std::vector<StatusMenuServices::Trait>{};
  for (const StatusMenuServices::Trait& trait : traits) {
    QAction* item = addItem(*menu, trait.label, QString(), ZQ_HANDLER(handleToggleTrait));
    item->setCheckable(true);
    // An item is checked when its id is in the desired set. The id is stored as the action's data
    // so the single toggle handler knows which trait was toggled.
    item->setChecked(desired.count(trait.id) > 0);
    item->setData(trait.id);
  }
  if (traits.empty()) {
    // A null handler and an empty name mean no connection is made and no handler property is set;
    // the item only tells the user the list is empty.
    QAction* none = addItem(*menu, QStringLiteral("No traits available"), QString(), nullptr, "");
    none->setEnabled(false);
  }
  return menu;
}

StatusMenu* StatusMenuBuilder::buildTooltipsSubmenu(StatusMenu& parent) const {
  StatusMenu* menu = parent.makeSubmenu(QStringLiteral("Tooltips"));
  addItem(*menu, QStringLiteral("Post-Onboarding"), QString(), ZQ_HANDLER(handleShowPostOnboardingTooltips));
  addItem(*menu, QStringLiteral("Action Menu"), QString(), ZQ_HANDLER(handleShowActionMenuTooltips));
  addItem(*menu, QStringLiteral("Onboarding Step 5"), QString(), ZQ_HANDLER(handleShowOnboardingStep5Tooltips));
  addItem(*menu, QStringLiteral("Desired Writing Traits"), QString(),
          ZQ_HANDLER(handleShowDesiredWritingTraitsTooltips));
  return menu;
}

StatusMenu* StatusMenuBuilder::buildShareSubmenu(StatusMenu& parent) const {
  StatusMenu* menu = parent.makeSubmenu(QStringLiteral("Share With Friends"));
  const QList<MessagingShareService::Destination> destinations =
      services_.shareDestinations ? services_.shareDestinations() : QList<MessagingShareService::Destination>{};
  for (const MessagingShareService::Destination& destination : destinations) {
    QAction* item = addItem(*menu, destination.displayName, QString(), ZQ_HANDLER(handleShareDestination));
    // The destination id travels as the action's data, which lets the one share handler serve
    // every destination.
    item->setData(destination.id);
    if (!destination.iconImage.isNull()) item->setIcon(destination.iconImage);
  }
  // The separator is added only when destinations precede Copy Link.
  if (!destinations.isEmpty()) menu->addSeparator();
  addItem(*menu, QStringLiteral("Copy Link"), QStringLiteral("doc.on.doc"), ZQ_HANDLER(handleCopyShareLink));
  return menu;
}

}  // namespace zq
