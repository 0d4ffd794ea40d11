/*
 * Checks the messaging share service from end to end. It covers the fixed table of destinations
 * and the exact app and web links each one builds from a share context. It checks that no link
 * carrying the message is built from malformed text, and it checks the default and custom
 * invitation. It also checks how the table resolves against installed desktop entries, including
 * icons and the result kept for the process. The link test compares whole encoded strings, then
 * parses each query back to prove that reserved characters stayed data. The resolution tests
 * install a throwaway icon theme in SetUp, and TearDown restores Qt's global theme settings and
 * the resource overrides so later tests see neither.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "app/actionmenu/MessagingShareService.h"
#include "app/actionmenu/ShareIcon.h"
#include "platform/foundation/Resources.h"
#include "platform/testing/FakeDesktopEntries.h"
#include "tests/support/QtPrinters.h"

using zq::MessagingShareService;
using zq::ShareIcon;
using zq::platform::DesktopEntry;
using zq::platform::Resources;
using zq::platform::testing::FakeDesktopEntries;
using Destination = MessagingShareService::Destination;
using Definition = MessagingShareService::Definition;

namespace {

// Looks a destination up by id in the shipped table. An unknown id throws, so a mistyped row fails
// the test instead of returning a reference to nothing.
const Definition& definition(const QString& id) {
  for (const Definition& d : MessagingShareService::definitions())
    if (d.id == id) return d;
  throw std::logic_error("no such destination");
}

// Renders a built link as its percent-encoded bytes, which is the form the expected strings are
// written in. An empty result reads "none".
QString text(const std::optional<QUrl>& url) {
  return url ? QString::fromUtf8(url->toEncoded()) : QStringLiteral("none");
}

// Tells apart the two ways a link can be missing: "no builder" when the destination has no builder
// at all, and "none" when the builder exists but returned nothing.
QString call(const MessagingShareService::URLBuilder& builder, const MessagingShareService::ShareContext& context) {
  return builder ? text(builder(context)) : QStringLiteral("no builder");
}

// The invitation as data: every character that could end or split a query, a line break and
// text beyond ASCII.
const QString kMessage = QString::fromUtf8("Try it: a&b+c=d?e#f/g:h'i \xC3\xA9 \xF0\x9F\x98\x80\nbye");
// The expected encoding of kMessage. Space, "&", "+", "=", "?", "#" and the line break become %20,
// %26, %2B, %3D, %3F, %23 and %0A. "/", ":" and "'" stay literal, and each non-ASCII character
// becomes its UTF-8 bytes in percent form.
const QString M = "Try%20it:%20a%26b%2Bc%3Dd%3Fe%23f/g:h'i%20%C3%A9%20%F0%9F%98%80%0Abye";
// The encoded subject line that the mail destinations put in their subject field, with each space
// as %20.
const QString S = "Writing%20tool%20you%20might%20like";

// The share address carries its own query ("?ref=share"), so the tests can see it encoded inside
// another link's query.
MessagingShareService::ShareContext context() { return {QUrl("https://zenquill.test/get?ref=share"), kMessage}; }

TEST(MessagingShareServiceLinks, EveryDestinationBuildsItsExactLinks) {
  // The address as a value: "/" and ":" may stay, "?" and "=" may not.
  const QString u = "https://zenquill.test/get%3Fref%3Dshare";
  // One expected destination: its id, the exact app and web link text as call() renders it, and
  // the expected query keys.
  struct Row {
    QString id;
    QString app;
    QString web;
    QStringList keys;  // of the query of every link that has one, in order
  };
  // Rows follow the order of definitions(). "no builder" and "none" mean what call() returns for a
  // missing builder and for an empty result.
  const Row rows[] = {
      {"whatsapp", "whatsapp://send?text=" + M, "https://wa.me/?text=" + M, {"text"}},
      {"messenger",
       "fb-messenger://share?link=" + u + "&text=" + M,
       "https://www.messenger.com/t/?link=" + u + "&text=" + M,
       {"link", "text"}},
      {"telegram", "tg://msg?text=" + M, "https://t.me/share/url?url=" + u + "&text=" + M, {}},
      {"signal", "sgnl://signal.me/#share?text=" + M, "https://signal.me/#share?text=" + M, {}},
      {"instagram", "no builder", "https://www.instagram.com/direct/new/", {}},
      {"imessage", "messages://?body=" + M, "no builder", {"body"}},
      {"snapchat", "no builder", "https://www.snapchat.com/", {}},
      // "discord://-/channels/@me…" does not parse: QUrl refuses "-" as a host name, so Discord
      // is always opened through its web page.
      {"discord", "none", "https://discord.com/channels/@me?message=" + M, {"message"}},
      {"gmail",
       "no builder",
       "https://mail.google.com/mail/?view=cm&fs=1&tf=1&su=" + S + "&body=" + M,
       {"view", "fs", "tf", "su", "body"}},
      {"outlook",
       "ms-outlook://compose?subject=" + S + "&body=" + M,
       "https://outlook.live.com/mail/deeplink/compose?subject=" + S + "&body=" + M,
       {"subject", "body"}},
      {"teams",
       "msteams://teams.microsoft.com/l/chat/0/0?message=" + M,
       "https://teams.microsoft.com/l/chat/0/0?message=" + M,
       {"message"}},
      {"slack", "slack://open?message=" + M, "https://app.slack.com/client/?message=" + M, {"message"}},
  };
  // The ids of the shipped table must equal the row ids in order. Adding, removing or moving a
  // destination therefore needs a matching row here, and the ASSERT stops before definition()
  // would throw on an id the table lacks.
  QStringList ids;
  for (const Definition& d : MessagingShareService::definitions()) ids << d.id;
  QStringList rowIds;
  for (const Row& row : rows) rowIds << row.id;
  ASSERT_EQ(ids, rowIds) << "the table and its order";

  for (const Row& row : rows) {
    SCOPED_TRACE(row.id.toStdString());
    const Definition& d = definition(row.id);
    EXPECT_EQ(call(d.appURLBuilder, context()), row.app);
    EXPECT_EQ(call(d.webURLBuilder, context()), row.web);
    // The reserved characters stay data: each query splits into exactly its keys, and the
    // message decodes back whole.
    for (const auto& builder : {d.appURLBuilder, d.webURLBuilder}) {
      // Rows with an empty key list are skipped. Telegram's app and web links carry different keys
      // and are checked below, Signal keeps its text in the fragment, and the fixed pages carry no
      // query.
      if (!builder || row.keys.isEmpty()) continue;
      const auto url = builder(context());
      // A builder that returns nothing (Discord's app link) or a link without a query is not
      // parsed.
      if (!url || !url->hasQuery()) continue;
      QStringList keys;
      // FullyDecoded turns every percent escape back, so values compare against the raw kMessage.
      // A reserved character left unencoded would have split the query into extra keys or cut a
      // value short.
      const auto items = QUrlQuery(*url).queryItems(QUrl::FullyDecoded);
      for (const auto& [key, value] : items) {
        keys << key;
        // Only message and subject values are compared. Keys such as "link", "view", "fs" and "tf"
        // are checked only for presence and order.
        if (key == "text" || key == "body" || key == "message") {
          EXPECT_EQ(value, kMessage);
        } else if (key == "su" || key == "subject") {
          EXPECT_EQ(value, "Writing tool you might like");
        }
      }
      EXPECT_EQ(keys, row.keys);
    }
  }
  // Telegram's web link carries the address and the message.
  const auto items = QUrlQuery(*definition("telegram").webURLBuilder(context())).queryItems(QUrl::FullyDecoded);
  // Item 0 is the decoded share address with its "?" and "=" restored, and item 1 is the whole
  // message.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].second, "https://zenquill.test/get?ref=share");
  EXPECT_EQ(items[1].second, kMessage);
  // Signal's message is the fragment after "share?text=".
  EXPECT_EQ(definition("signal").webURLBuilder(context())->fragment(QUrl::FullyDecoded), "share?text=" + kMessage);
}

TEST(MessagingShareServiceLinks, AMessageThatIsNotWellFormedGivesNoLinkThatUsesIt) {
  // A copy of the standard context with only the message replaced.
  MessagingShareService::ShareContext broken = context();
  // 0xD83D alone is a UTF-16 high surrogate with no low surrogate after it, so the message has no
  // valid UTF-8 form.
  broken.shareMessage = QStringLiteral("half ") + QChar(0xD83D) + QStringLiteral(" a pair");
  for (const Definition& d : MessagingShareService::definitions()) {
    SCOPED_TRACE(d.id.toStdString());
    // The Instagram and Snapchat web links are fixed pages that never include the message, so only
    // they still build.
    const bool fixedPage = d.id == "instagram" || d.id == "snapchat";
    // Every app link carries the message, so each app builder that exists must give nothing.
    if (d.appURLBuilder) {
      EXPECT_FALSE(d.appURLBuilder(broken));
    }
    if (d.webURLBuilder) {
      // A web builder gives a link exactly when it is one of the fixed pages.
      EXPECT_EQ(bool(d.webURLBuilder(broken)), fixedPage);
    }
  }
}

TEST(MessagingShareServiceContext, InvitationEndsWithTheSiteAndAnUnparsableSiteGivesNone) {
  const auto standard = MessagingShareService::defaultShareContext();
  // defaultShareContext parses an address set at build time. A nullopt here means that setting is
  // not a usable URL.
  ASSERT_TRUE(standard) << "the build's site setting must parse";
  EXPECT_TRUE(standard->shareMessage.endsWith(standard->shareURL.toString()));

  const auto custom = MessagingShareService::shareContext("https://zenquill.test/get");
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->shareURL, QUrl("https://zenquill.test/get"));
  // The invitation is a fixed sentence followed by the address in its text form.
  EXPECT_EQ(custom->shareMessage,
            "I've been using this writing tool and saving lots of time. I thought you might like it too: "
            "https://zenquill.test/get");
  // No context is given for any of these: an empty string, text with no scheme, a host containing
  // a space, a bare host with no scheme, and a scheme with no host.
  for (const char* bad : {"", "not a url", "https://exa mple.test", "zenquill.test", "https://"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(MessagingShareService::shareContext(QString::fromUtf8(bad)));
  }
}

// Builds a desktop entry whose name equals its id. mimeTypes decides whether the entry handles a
// destination's scheme, and icon is a theme name, a file path or empty.
DesktopEntry app(const QString& id, QStringList mimeTypes, const QString& icon = {}) {
  DesktopEntry entry;
  entry.id = id;
  entry.name = id;
  entry.icon = icon;
  entry.mimeTypes = std::move(mimeTypes);
  return entry;
}

// Returns a pointer into list, which stays valid only while that list lives, or nullptr when the
// id is absent.
const Destination* find(const QList<Destination>& list, const QString& id) {
  for (const Destination& d : list)
    if (d.id == id) return &d;
  return nullptr;
}

// Draws at 18 by 18 with a device ratio of 1.0, so the sampled position lands on the same image
// pixel on any display.
QColor colourOf(const QIcon& icon) {
  // Left of the middle: inside a disc, clear of its letter.
  return icon.pixmap(QSize(18, 18), 1.0).toImage().pixelColor(2, 9);
}

// Points Qt's process-wide icon theme at a temporary directory and puts it back afterwards, so
// theme lookups in these tests find only the files written here.
class MessagingShareServiceResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    // A theme of our own with one icon, and a loose icon file.
    const QString theme = dir.path() + "/icons/zqtest";
    // Qt reads index.theme, which must list the "apps" directory, before it looks inside that
    // directory for icons.
    QDir().mkpath(theme + "/apps");
    QFile index(theme + "/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // A scalable directory covering 8 to 512 lets the 48-pixel image serve an 18-pixel request.
    index.write(
        "[Icon Theme]\nName=zqtest\nDirectories=apps\n\n[apps]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n");
    index.close();
    // Red marks an icon found by theme name and green one found by file path, so a sampled colour
    // shows which source was used.
    solid(Qt::red).save(theme + "/apps/zq-theme-chat.png");
    solid(Qt::green).save(dir.path() + "/chat.png");
    // Saved before they are changed so TearDown can restore them, because QIcon's theme settings
    // are global to the process.
    savedPaths = QIcon::themeSearchPaths();
    savedTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({dir.path() + "/icons"});
    QIcon::setThemeName("zqtest");
  }
  void TearDown() override {
    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedTheme);
    // Undoes the Resources overrides set by the icon test, which would otherwise hide shipped
    // images from later tests.
    Resources::clearOverrides();
  }
  // A 48 by 48 square in one colour, so any sampled pixel shows where an icon came from.
  static QImage solid(QColor colour) {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
  }
  // Removed with its files when the fixture is destroyed, after TearDown has pointed Qt back to
  // the saved paths.
  QTemporaryDir dir;
  QStringList savedPaths;
  QString savedTheme;
  // Starts empty, so resolving against it treats every destination as not installed.
  FakeDesktopEntries entries;
};

TEST_F(MessagingShareServiceResolution, ResolvesAgainstTheInstalledEntries) {
  // What is installed and hidden, then the destination to check, its expected identifier and
  // whether it keeps an app link.
  struct Row {
    const char* what;
    QList<DesktopEntry> installed;
    QStringList hidden;
    QString id;
    QString bundleIdentifier;
    bool appLink;
  };
  // An entry counts only when it handles the destination's scheme and is not hidden; its id then
  // becomes the identifier and the app link stays. Otherwise the destination keeps a built-in
  // identifier, loses its app link and still has a web link. With two candidates installed, the
  // service's own order decides, not the installed order. A mailto handler gives Gmail no app
  // link.
  const Row rows[] = {
      {"Discord Canary only",
       {app("com.hnc.DiscordCanary", {"x-scheme-handler/discord"})},
       {},
       "discord",
       "com.hnc.DiscordCanary",
       true},
      {"Telegram under a Linux ID",
       {app("org.telegram.desktop", {"text/plain", "x-scheme-handler/tg"})},
       {},
       "telegram",
       "org.telegram.desktop",
       true},
      {"Telegram without the scheme",
       {app("org.telegram.desktop", {"text/plain"})},
       {},
       "telegram",
       "ru.keepcoder.Telegram",
       false},
      {"a hidden user entry over a system one",
       {app("com.slack.Slack", {"x-scheme-handler/slack"})},
       {"com.slack.Slack"},
       "slack",
       "com.tinyspeck.slackmacgap",
       false},
      {"the first installed identifier in list order",
       {app("discord-ptb", {"x-scheme-handler/discord"}), app("discord", {"x-scheme-handler/discord"})},
       {},
       "discord",
       "discord",
       true},
      {"WhatsApp absent", {}, {}, "whatsapp", "net.whatsapp.WhatsApp", false},
      {"Instagram", {}, {}, "instagram", "web.instagram", false},
      {"Snapchat", {}, {}, "snapchat", "web.snapchat", false},
      {"Gmail", {app("gmail", {"x-scheme-handler/mailto"})}, {}, "gmail", "web.gmail", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh fake per row, so entries and hidden ids from one row never reach the next.
    FakeDesktopEntries installed(row.installed);
    for (const QString& id : row.hidden) installed.hide(id);
    const auto list = MessagingShareService::resolveDestinations(installed);
    const Destination* d = find(list, row.id);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bundleIdentifier, row.bundleIdentifier);
    EXPECT_EQ(bool(d->appURLBuilder), row.appLink);
    EXPECT_TRUE(d->webURLBuilder);
    // iMessage is in the table but is never among the resolved destinations.
    EXPECT_FALSE(find(list, "imessage"));
  }

  // With nothing installed, no destination has an app link, iMessage is left out and the other
  // eleven stay in table order.
  const auto nothing = MessagingShareService::resolveDestinations(entries);
  QStringList ids;
  for (const Destination& d : nothing) {
    ids << d.id;
    EXPECT_FALSE(d.appURLBuilder) << d.id.toStdString();
  }
  EXPECT_EQ(ids, (QStringList{"whatsapp", "messenger", "telegram", "signal", "instagram", "snapchat", "discord",
                              "gmail", "outlook", "teams", "slack"}));
  EXPECT_EQ(find(nothing, "whatsapp")->displayName, "WhatsApp");
  EXPECT_EQ(find(nothing, "whatsapp")->iconSystemName, "message.circle.fill");
  // Not installed and with no icon of its own, WhatsApp gets the shipped image, identified by the
  // colour of its disc.
  EXPECT_EQ(colourOf(find(nothing, "whatsapp")->iconImage), QColor("#2E9E5B")) << "the shipped image";
}

TEST_F(MessagingShareServiceResolution, IconsComeFromTheEntryThenTheShippedImage) {
  // Telegram names an icon in the test theme and Signal gives a file path. Slack and Discord name
  // icons that exist nowhere.
  entries.add(app("org.telegram.desktop", {"x-scheme-handler/tg"}, "zq-theme-chat"));
  entries.add(app("org.signal.Signal", {"x-scheme-handler/sgnl"}, dir.path() + "/chat.png"));
  entries.add(app("com.slack.Slack", {"x-scheme-handler/slack"}, "zq-no-such-icon"));
  entries.add(app("discord", {"x-scheme-handler/discord"}, "zq-no-such-icon"));
  // An override with no value leaves no shipped image for Discord or Gmail, so those two end with
  // no image at all.
  Resources::setOverride("share/discord-icon.svg", std::nullopt);
  Resources::setOverride("share/gmail-icon.svg", std::nullopt);

  const auto list = MessagingShareService::resolveDestinations(entries);
  EXPECT_EQ(colourOf(find(list, "telegram")->iconImage), QColor(Qt::red)) << "theme icon";
  EXPECT_EQ(colourOf(find(list, "signal")->iconImage), QColor(Qt::green)) << "icon file";
  EXPECT_EQ(colourOf(find(list, "slack")->iconImage), QColor("#611F69")) << "shipped image";
  // Whatever the source size, each icon is offered at 18 by 18.
  for (const char* id : {"telegram", "signal", "slack"})
    EXPECT_EQ(find(list, id)->iconImage.availableSizes().value(0), QSize(18, 18)) << id;
  // Without any image the destination stays, installed or not.
  ASSERT_TRUE(find(list, "discord"));
  // A null icon removes neither the destination nor its app link.
  EXPECT_TRUE(find(list, "discord")->iconImage.isNull());
  EXPECT_TRUE(find(list, "discord")->appURLBuilder);
  ASSERT_TRUE(find(list, "gmail"));
  EXPECT_TRUE(find(list, "gmail")->iconImage.isNull());
}

// availableDestinations keeps its first result. A later call after an entry is added returns the
// same ids and identifiers in the same order.
TEST_F(MessagingShareServiceResolution, TheFirstResolutionIsKeptForTheProcess) {
  const auto first = MessagingShareService::availableDestinations(entries);
  entries.add(app("org.telegram.desktop", {"x-scheme-handler/tg"}));
  const auto again = MessagingShareService::availableDestinations(entries);
  ASSERT_EQ(again.size(), first.size());
  for (qsizetype i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].id, first[i].id);
    EXPECT_EQ(again[i].bundleIdentifier, first[i].bundleIdentifier);
  }
  // Telegram was installed only after the first call, so it still has no app link.
  EXPECT_FALSE(find(again, "telegram")->appURLBuilder) << "installed after the first call";
}

TEST(MessagingShareServiceIcons, TheTwelveShippedIconsAreDiscs) {
  const auto& table = MessagingShareService::definitions();
  constexpr int kGap = 6;
  constexpr int kZoom = 8;
  // Twelve icons of 18 pixels, with a 6-pixel gap before each and after the last: 12 × 24 + 6 =
  // 294 wide and 18 + 12 = 30 high.
  QImage strip(int(table.size()) * (18 + kGap) + kGap, 18 + 2 * kGap, QImage::Format_ARGB32);
  strip.fill(QColor("#f4f1ea"));
  QPainter painter(&strip);
  int x = kGap;
  for (const Definition& d : table) {
    SCOPED_TRACE(d.id.toStdString());
    const QIcon icon = ShareIcon::shipped(d.id);
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(QSize(18, 18), 1.0).toImage();
    EXPECT_EQ(image.size(), QSize(18, 18));
    // Fully opaque at (2, 9) and fully clear at the corner (0, 0), so the shape is round and not a
    // filled square.
    EXPECT_EQ(image.pixelColor(2, 9).alpha(), 255) << "inside the disc";
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "outside the disc";
    painter.drawImage(x, kGap, image);
    x += 18 + kGap;
  }
  painter.end();
  // Saved under ZQ_BINARY_DIR when it is set, or else under the temp directory, for a person to
  // look at. The assertions above do not depend on these files.
  const QString folder = qEnvironmentVariable("ZQ_BINARY_DIR", QDir::tempPath()) + "/screenshots";
  QDir().mkpath(folder);
  ASSERT_TRUE(strip.save(folder + "/share-icons-18.png"));
  // The same strip enlarged without smoothing, to look at the pixels.
  ASSERT_TRUE(strip.scaled(strip.size() * kZoom, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                  .save(folder + "/share-icons-18-zoomed.png"));
}

}  // namespace
