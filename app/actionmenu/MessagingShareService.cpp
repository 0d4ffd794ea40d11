/*
 * Builds a fixed table of share destinations and turns the invitation into share links through
 * ShareLink. Each row holds an app-link builder and a web-link builder. resolve checks a row
 * against the installed desktop entries. A row that an installed application serves gets that
 * application's icon and both builders. Any other row falls back to a web-only destination with a
 * shipped icon, or is dropped when it has no web builder. availableDestinations resolves the table
 * once on the main thread and keeps the result, and shareContext builds the invitation that every
 * builder reads.
 */
#include "app/actionmenu/MessagingShareService.h"

#include <QCoreApplication>
#include <QThread>

#include "app/actionmenu/ShareIcon.h"
#include "app/actionmenu/ShareLink.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/foundation/BuildInfo.h"

namespace zq {
namespace {

using ShareContext = MessagingShareService::ShareContext;
using Definition = MessagingShareService::Definition;
using Destination = MessagingShareService::Destination;

// The hosts of the services' share pages, which the Signal and Teams app links name too.
constexpr char kWhatsAppWebHost[] = "wa.me";
constexpr char kMessengerWebHost[] = "www.messenger.com";
constexpr char kTelegramWebHost[] = "t.me";
constexpr char kSignalWebHost[] = "signal.me";
constexpr char kInstagramWebHost[] = "www.instagram.com";
constexpr char kSnapchatWebHost[] = "www.snapchat.com";
constexpr char kDiscordWebHost[] = "discord.com";
constexpr char kGmailWebHost[] = "mail.google.com";
constexpr char kOutlookWebHost[] = "outlook.live.com";
constexpr char kTeamsWebHost[] = "teams.microsoft.com";
constexpr char kSlackWebHost[] = "app.slack.com";

// The encoded invitation follows this fragment directly, so any "?", "=" or "&" inside it is
// percent-encoded and cannot end the text early.
constexpr char kSignalFragment[] = "#share?text=";
// Desktop entries list the schemes they handle as MIME types; for the row with scheme "tg" the
// type looked for is "x-scheme-handler/tg".
constexpr char kSchemeHandlerPrefix[] = "x-scheme-handler/";
// Gives a web-only row with no listed identifier a bundle identifier such as "web.instagram".
constexpr char kWebOnlyPrefix[] = "web.";

QString web(const char* host, const char* path) {
  return QStringLiteral("https://") + QLatin1String(host) + QLatin1String(path);
}

QString message(const ShareContext& c) { return c.shareMessage; }
// This is the already-encoded form of the URL, and withQuery encodes it again as a value, so a
// "%20" in the site address is sent as "%2520" and decodes back to "%20".
QString address(const ShareContext& c) { return QString::fromUtf8(c.shareURL.toEncoded()); }
QString subject() { return QString::fromUtf8(MessagingShareService::kMailSubject); }

// Signal carries the invitation in the fragment, after a fixed "#share?text=".
std::optional<QUrl> signalLink(const QString& base, const ShareContext& c) {
  // The fragment does not go through withQuery, so it is encoded here; a lone surrogate in the
  // message gives no link at all.
  const auto text = ShareLink::encoded(message(c));
  if (!text) return std::nullopt;
  return ShareLink::parsed(base + QLatin1String(kSignalFragment) + *text);
}

// Each row follows Definition's field order: id, display name, system icon, desktop IDs, scheme,
// app builder, web builder. An empty scheme and app builder make a row web-only. The "imessage"
// row has no web builder, so it is offered only when its application is installed.
QList<Definition> makeDefinitions() {
  using S = QString;
  return {
      {"whatsapp",
       "WhatsApp",
       "message.circle.fill",
       {"net.whatsapp.WhatsApp"},
       "whatsapp",
       [](const ShareContext& c) {
         return ShareLink::withQuery("whatsapp://send", {{"text", message(c)}});
       },
       [](const ShareContext& c) {
         return ShareLink::withQuery(web(kWhatsAppWebHost, "/"), {{"text", message(c)}});
       }},
      {"messenger",
       "Messenger",
       "bubble.left.and.bubble.right.fill",
       {"com.facebook.Messenger"},
       "fb-messenger",
       [](const ShareContext& c) {
         // Two values give "?link=…&text=…"; each is encoded separately, so the address inside the
         // text cannot break the "link" value.
         return ShareLink::withQuery("fb-messenger://share", {{"link", address(c)}, {"text", message(c)}});
       },
       [](const ShareContext& c) {
         return ShareLink::withQuery(web(kMessengerWebHost, "/t/"), {{"link", address(c)}, {"text", message(c)}});
       }},
      {"telegram",
       "Telegram",
       "paperplane.fill",
       {"ru.keepcoder.Telegram", "org.telegram.desktop", "telegram-desktop", "ph.telegra.Telegram"},
       "tg",
       [](const ShareContext& c) {
         // The app link carries only the text, which already ends with the address. The web link
         // below also sends the address as "url".
         return ShareLink::withQuery("tg://msg", {{"text", message(c)}});
       },
       [](const ShareContext& c) {
         return ShareLink::withQuery(web(kTelegramWebHost, "/share/url"), {{"url", address(c)}, {"text", message(c)}});
       }},
      {"signal",
       "Signal",
       "lock.bubble.fill",
       {"org.whispersystems.signal-desktop", "org.signal.Signal", "signal-desktop"},
       "sgnl",
       [](const ShareContext& c) { return signalLink(S("sgnl://") + QLatin1String(kSignalWebHost) + u'/', c); },
       [](const ShareContext& c) { return signalLink(web(kSignalWebHost, "/"), c); }},
      {"instagram",
       "Instagram",
       "camera.circle.fill",
       {},
       {},
       {},
       [](const ShareContext&) { return ShareLink::parsed(web(kInstagramWebHost, "/direct/new/")); }},
      {"imessage",
       "iMessage",
       "bubble.left.and.bubble.right.fill",
       {"com.apple.MobileSMS"},
       "messages",
       [](const ShareContext& c) {
         // Carries only a body; with no web builder, this row exists only through an installed
         // application.
         return ShareLink::withQuery("messages://", {{"body", message(c)}});
       },
       {}},
      {"snapchat",
       "Snapchat",
       "bolt.circle.fill",
       {},
       {},
       {},
       [](const ShareContext&) { return ShareLink::parsed(web(kSnapchatWebHost, "/")); }},
      {"discord",
       "Discord",
       "ellipsis.bubble.fill",
       {"com.hnc.Discord", "com.discordapp.Discord", "discord", "com.hnc.DiscordCanary", "com.discordapp.DiscordCanary",
        "discord-canary", "com.hnc.DiscordPtb", "discord-ptb"},
       "discord",
       [](const ShareContext& c) {
         // The "-" authority and "@me" are part of the fixed base, which is not encoded; only the
         // message value is encoded.
         return ShareLink::withQuery("discord://-/channels/@me", {{"message", message(c)}});
       },
       [](const ShareContext& c) {
         return ShareLink::withQuery(web(kDiscordWebHost, "/channels/@me"), {{"message", message(c)}});
       }},
      {"gmail",
       "Gmail",
       "envelope.fill",
       {},
       {},
       {},
       [](const ShareContext& c) {
         // The fixed parameters open the compose view; the subject and body are encoded like any
         // value, so the subject's spaces become "%20".
         return ShareLink::withQuery(
             web(kGmailWebHost, "/mail/"),
             {{"view", "cm"}, {"fs", "1"}, {"tf", "1"}, {"su", subject()}, {"body", message(c)}});
       }},
      {"outlook",
       "Outlook",
       "envelope.open.fill",
       {"com.microsoft.Outlook", "com.microsoft.office.Outlook"},
       "ms-outlook",
       [](const ShareContext& c) {
         // Subject and body go in that order, matching the web link below.
         return ShareLink::withQuery("ms-outlook://compose", {{"subject", subject()}, {"body", message(c)}});
       },
       [](const ShareContext& c) {
         return ShareLink::withQuery(web(kOutlookWebHost, "/mail/deeplink/compose"),
                                     {{"subject", subject()}, {"body", message(c)}});
       }},
      {"teams",
       "Teams",
       "person.2.fill",
       {"com.microsoft.teams", "teams", "com.microsoft.skypeTeams"},
       "msteams",
       [](const ShareContext& c) {
         // Uses the web host as the authority of the app link, with the same path as the web link.
         return ShareLink::withQuery(S("msteams://") + QLatin1String(kTeamsWebHost) + QStringLiteral("/l/chat/0/0"),
                                     {{"message", message(c)}});
       },
       [](const ShareContext& c) {
         return ShareLink::withQuery(web(kTeamsWebHost, "/l/chat/0/0"), {{"message", message(c)}});
       }},
      {"slack",
       "Slack",
       "bubble.right.fill",
       {"com.tinyspeck.slackmacgap", "com.slack.Slack", "slack", "com.tinyspeck.slackmacgap.beta",
        "com.tinyspeck.slackmacgap.enterprise"},
       "slack",
       [](const ShareContext& c) {
         return ShareLink::withQuery("slack://open", {{"message", message(c)}});
       },
       [](const ShareContext& c) {
         return ShareLink::withQuery(web(kSlackWebHost, "/client/"), {{"message", message(c)}});
       }},
  };
}

// An application serves a destination when its entry exists and declares the app link's scheme,
// so opening the link reaches it.
std::optional<platform::DesktopEntry> servingEntry(const Definition& definition, platform::DesktopEntries& entries) {
  // A row with no app builder or no scheme never matches an application, whatever entries are
  // installed.
  if (!definition.appURLBuilder || definition.appURLScheme.isEmpty()) return std::nullopt;
  const QString handler = QLatin1String(kSchemeHandlerPrefix) + definition.appURLScheme;
  // Identifiers are tried in listed order. An entry that exists but does not declare the handler
  // is skipped, so a later identifier can still serve the row.
  for (const QString& identifier : definition.bundleIdentifiers) {
    const auto entry = entries.entry(identifier);
    if (entry && entry->mimeTypes.contains(handler, Qt::CaseInsensitive)) return entry;
  }
  return std::nullopt;
}

std::optional<Destination> resolve(const Definition& definition, platform::DesktopEntries& entries) {
  // Fields in Destination's order; the icon, bundle identifier and both builders start empty and
  // are filled by the branch taken below.
  Destination destination{definition.id, definition.displayName, {}, definition.iconSystemName, {}, {}, {}};
  if (const auto entry = servingEntry(definition, entries)) {
    destination.iconImage = ShareIcon::forApplicationIcon(entry->icon);
    // Falls back to the shipped image when the theme or file gives nothing; both can be null,
    // leaving only the system icon name.
    if (destination.iconImage.isNull()) destination.iconImage = ShareIcon::shipped(definition.id);
    // Records the matched entry's own id, not the row's first identifier.
    destination.bundleIdentifier = entry->id;
    destination.appURLBuilder = definition.appURLBuilder;
    // The web builder is kept as well, so a served destination can still offer its web link.
    destination.webURLBuilder = definition.webURLBuilder;
    return destination;
  }
  // Drops a row that no application serves and that has no web link, such as "imessage" with no
  // installed application.
  if (!definition.webURLBuilder) return std::nullopt;
  destination.iconImage = ShareIcon::shipped(definition.id);
  // A web-only "discord" row gets "com.hnc.Discord", its first listed ID; "instagram" lists none
  // and gets "web.instagram".
  destination.bundleIdentifier = definition.bundleIdentifiers.isEmpty() ? QLatin1String(kWebOnlyPrefix) + definition.id
                                                                        : definition.bundleIdentifiers.first();
  destination.webURLBuilder = definition.webURLBuilder;
  return destination;
}

}  // namespace

const QList<Definition>& MessagingShareService::definitions() {
  // Built on the first call only; C++ makes the initialisation of a function-local static happen
  // once, even when called from two threads.
  static const QList<Definition> table = makeDefinitions();
  return table;
}

QList<Destination> MessagingShareService::resolveDestinations(platform::DesktopEntries& entries) {
  QList<Destination> destinations;
  // Keeps table order; a dropped row leaves no gap.
  for (const Definition& definition : definitions())
    if (auto destination = resolve(definition, entries)) destinations << std::move(*destination);
  return destinations;
}

QList<Destination> MessagingShareService::availableDestinations(platform::DesktopEntries& entries) {
  // The cache below has no lock, so the check requires the main thread whenever an application
  // object exists.
  Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
  // Kept for the life of the process: an application installed later is offered after a restart.
  static std::optional<QList<Destination>> resolved;
  // Only the first call's entries are used; later calls return the same list.
  if (!resolved) resolved = resolveDestinations(entries);
  return *resolved;
}

std::optional<ShareContext> MessagingShareService::defaultShareContext() {
  return shareContext(QString::fromUtf8(platform::BuildInfo::kProductSiteUrl));
}

std::optional<ShareContext> MessagingShareService::shareContext(const QString& siteAddress) {
  const auto url = ShareLink::parsed(siteAddress);
  // Rejects addresses without a scheme or host: "example.com" parses as a relative path and
  // "mailto:x" has no host.
  if (!url || url->isRelative() || url->host().isEmpty()) return std::nullopt;
  // The message appends the address as given, while shareURL holds the parsed form.
  return ShareContext{*url, QString::fromUtf8(kInvitation) + siteAddress};
}

}  // namespace zq
