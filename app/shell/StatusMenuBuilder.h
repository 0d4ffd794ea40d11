#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/actionmenu/KeyboardShortcut.h"
#include "app/shell/StatusMenuServices.h"
#include "app/shell/StatusMenuTarget.h"

class QAction;
class QMenu;

namespace zq {

namespace platform {
class Preferences;
}
class StatusMenu;

// Fills the status menu and builds its submenus, anew on every call, from the state of the
// moment: the offline flag, the hot-key bindings, the traits, the share destinations and the two
// developer switches. Every item calls its handler on the target with itself as sender.
class StatusMenuBuilder {
 public:
  static constexpr int kSymbolSize = 16;
  static constexpr int kIconSize = 18;
  // Kept on each item for inspection: the symbol it asked for, and the key equivalent (the key and
  // the modifier mask, as bindings store them) that its shortcut column shows.
  static constexpr char kSymbolProperty[] = "zqSymbol";
  static constexpr char kKeyEquivalentProperty[] = "zqKeyEquivalent";
  static constexpr char kKeyEquivalentMaskProperty[] = "zqKeyEquivalentModifierMask";
  static constexpr char kHandlerProperty[] = "zqHandler";

  static const QString kMenuTitle;       // "Zenquill"
  static const QString kOfflineMessage;  // "You're offline. Check your connection to polish your writing."
  static const QString kDeveloperTools;  // "Developer Tools"

  struct KeyEquivalent {
    QString key;            // one character, lower case
    uint64_t modifierMask;  // command, option, control and shift bits of the binding
    QString label;          // what the shortcut column shows, e.g. "Super+Shift+X"
  };

  StatusMenuBuilder(const StatusMenuServices& services, StatusMenuTarget& target, platform::Preferences& preferences);

  // Empties `root` and fills it again; answers the "Developer Tools" item (hidden).
  QAction* buildActionMenu(StatusMenu& root, const std::function<void()>& onHeaderClick) const;
  StatusMenu* buildMoreSubmenu(StatusMenu& parent) const;
  StatusMenu* buildDeveloperToolsSubmenu(StatusMenu& parent) const;
  StatusMenu* buildTraitsSubmenu(StatusMenu& parent) const;
  StatusMenu* buildTooltipsSubmenu(StatusMenu& parent) const;
  StatusMenu* buildShareSubmenu(StatusMenu& parent) const;

  // Removes every item; the items and their submenus are deleted on a later turn, since this may
  // run inside one of their own signals.
  static void clear(QMenu& menu);

  // "1.4.2" and "57" give "1.4.2.57"; blank parts are left out; neither gives "0.0.0".
  static QString appVersionString(const QString& shortVersion, const QString& buildNumber);
  // The menu's mirror of a hot-key binding; nothing without a binding or a one-character key.
  static std::optional<KeyEquivalent> keyEquivalent(const std::optional<KeyboardShortcut>& binding);
  // The first candidate that loads, else a transparent 18 × 18 image.
  static QIcon statusItemIconImage(const QStringList& candidates);

 private:
  QAction* addItem(QMenu& menu, const QString& title, const QString& symbol, StatusMenuTarget::Handler handler,
                   const char* handlerName) const;
  QAction* addSubmenu(QMenu& menu, StatusMenu* submenu, const QString& symbol) const;
  void setSymbol(QMenu& menu, QAction& action, const QString& symbol) const;
  std::optional<KeyboardShortcut> binding(ActionType action) const;

  const StatusMenuServices& services_;
  StatusMenuTarget& target_;
  platform::Preferences& preferences_;
};

}  // namespace zq
