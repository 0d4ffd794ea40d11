#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace zq::platform {
class DesktopEntries;
}

namespace zq {

// The messaging and mail services through which a person can recommend the product to friends,
// and the invitation they send. Builds values only: it opens nothing, shows nothing and sends no
// usage events. Main thread.
class MessagingShareService {
 public:
  // The invitation.
  struct ShareContext {
    QUrl shareURL;         // the product's web site
    QString shareMessage;  // the invitation text; it already ends with the address
  };

  // Builds a link from the invitation; nothing when a value cannot be encoded or the link does
  // not parse. An empty function is an absent builder.
  using URLBuilder = std::function<std::optional<QUrl>(const ShareContext&)>;

  // One row of the built-in table.
  struct Definition {
    QString id;
    QString displayName;
    QString iconSystemName;
    // Desktop-file IDs of the applications that serve this destination, in order of preference:
    // each listed identifier followed by the Linux IDs of the same application.
    QStringList bundleIdentifiers;
    // The scheme of the app link; an application serves the destination only when its entry
    // declares "x-scheme-handler/<scheme>", so the link has a handler. Empty for web-only rows.
    QString appURLScheme;
    URLBuilder appURLBuilder;
    URLBuilder webURLBuilder;
  };

  // A destination resolved against the installed applications, identified by `id`.
  struct Destination {
    QString id;
    QString displayName;
    QIcon iconImage;  // 18 × 18; null when there is none
    QString iconSystemName;
    // The installed application's identifier; for a web-only destination the first listed
    // identifier, or "web." followed by `id` when none is listed.
    QString bundleIdentifier;
    URLBuilder appURLBuilder;  // only when an application serves the destination
    URLBuilder webURLBuilder;
  };

  static constexpr int kIconSize = 18;
  static constexpr char kMailSubject[] = "Writing tool you might like";
  static constexpr char kInvitation[] =
      "I've been using this writing tool and saving lots of time. I thought you might like it too: ";

  // The twelve destinations, in the order of the share menu.
  static const QList<Definition>& definitions();

  // The destinations that can be offered, in table order. Resolved on the first call and kept
  // for the rest of the process: later calls return that list and ignore their argument.
  static QList<Destination> availableDestinations(platform::DesktopEntries& entries);
  // Resolves the table now, without keeping the result.
  static QList<Destination> resolveDestinations(platform::DesktopEntries& entries);

  // The invitation to the product's web site (a build setting); nothing when that address does
  // not parse as an absolute URL.
  static std::optional<ShareContext> defaultShareContext();
  static std::optional<ShareContext> shareContext(const QString& siteAddress);
};

}  // namespace zq
