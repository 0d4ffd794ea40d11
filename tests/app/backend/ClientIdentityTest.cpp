// Environment resolution, version fallbacks, install identifier and the client block.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/backend/BackendAPI.h"
#include "app/backend/BackendEnvironment.h"
#include "app/backend/ClientMetadata.h"
#include "app/backend/VersionInfo.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/foundation/Resources.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/QtPrinters.h"

namespace zq {
namespace {

using platform::Resources;

// Checks the order resolve follows: a recognised preference wins, then a recognised build value,
// then prod. Matching is case-sensitive for both inputs, so "Prod", "Dev" and "QA" count as
// unrecognised.
TEST(BackendEnvironmentTest, PreferenceThenBuildValueThenProd) {
  struct Case {
    std::optional<QString> preference;
    QString build;
    BackendEnvironment::Value expected;
  };
  // Tracing the rows: "staging" beats the build "qa"; "x" is unrecognised, so the build "dev"
  // applies; "Dev" and "QA" are both unrecognised, so the result falls to prod.
  const Case cases[] = {
      {std::nullopt, QString(), BackendEnvironment::prod},
      {QStringLiteral("staging"), QStringLiteral("qa"), BackendEnvironment::staging},
      {QStringLiteral("Prod"), QString(), BackendEnvironment::prod},  // by the default, not the preference
      {QStringLiteral("x"), QStringLiteral("dev"), BackendEnvironment::dev},
      {QStringLiteral("Dev"), QStringLiteral("QA"), BackendEnvironment::prod},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackendEnvironment::resolve(c.preference, c.build).value(), c.expected)
        << c.preference.value_or(QStringLiteral("<none>")).toStdString() << " / " << c.build.toStdString();
  }
}

// current() and baseURL() take no store, yet follow what tp's preferences hold under
// "ZQEnvironment", and switching it from "dev" to "qa" shows in baseURL() at once, so the
// preference is read on each call.
TEST(BackendEnvironmentTest, CurrentReadsThePreferenceAfreshAndGivesTheBaseURL) {
  platform::testing::TestPlatform tp;
  tp.preferences.setString(QStringLiteral("ZQEnvironment"), QStringLiteral("dev"));
  EXPECT_EQ(BackendEnvironment::current().rawValue(), QStringLiteral("dev"));
  EXPECT_EQ(BackendEnvironment::baseURL(), QUrl(QStringLiteral("http://localhost:4000")));
  // requestURL joins the environment's base URL with "/api/" and the endpoint name, so "feedback"
  // under dev ends in /api/feedback on the local backend.
  EXPECT_EQ(BackendAPI::requestURL(QStringLiteral("feedback"), tp.preferences),
            QUrl(QStringLiteral("http://localhost:4000/api/feedback")));

  tp.preferences.setString(QStringLiteral("ZQEnvironment"), QStringLiteral("qa"));
  EXPECT_EQ(BackendEnvironment::baseURL(), QUrl(QString::fromUtf8(platform::BuildInfo::kQaOrigin)));
  // Each of the four values survives a round trip through rawValue and fromRawValue, and every
  // origin has an empty path.
  for (auto v :
       {BackendEnvironment::dev, BackendEnvironment::qa, BackendEnvironment::staging, BackendEnvironment::prod}) {
    const BackendEnvironment env(v);
    EXPECT_EQ(BackendEnvironment::fromRawValue(env.rawValue()), env);
    EXPECT_TRUE(env.origin().path().isEmpty());
  }
}

// A missing resource, text that is not JSON, a document without "macos-installer", a "macos" entry
// without a description, or a non-string version makes fromResource ignore the file and use the
// bundle values; otherwise version and build come from the "macos" entry, each with its own
// fallback.
TEST(VersionInfoTest, FallbackTable) {
  // Builds a complete document around the given "macos" entry; withInstaller false leaves out
  // "macos-installer".
  const auto config = [](const QString& macos, bool withInstaller = true) {
    QString json = QString::fromUtf8(R"({"app":{"description":"a"},"frontend":{"description":"f"},)"
                                     R"("backend":{"description":"b"},"shared-types":{"description":"s"},)"
                                     R"("macos":%1)")
                       .arg(macos);
    if (withInstaller) json += QString::fromUtf8(R"(,"macos-installer":{"description":"i"})");
    return std::optional<QByteArray>((json + QStringLiteral("}")).toUtf8());
  };
  struct Case {
    const char* name;
    std::optional<QByteArray> resource;
    std::optional<QString> version;
    std::optional<QString> buildNumber;
  };
  // These differ from "1.0.2" and "22", so each row shows whether a value came from the bundle or
  // from the fixed fallback for an unusable version.
  const QString bundleVersion = QStringLiteral("9.8.7");
  const QString bundleBuild = QStringLiteral("77");
  // An absent buildNumber stays absent and an empty one stays empty, but a version that is "null",
  // empty or absent becomes "1.0.2", and the build becomes "22" only when the file gives none.
  const Case cases[] = {
      {"missing", std::nullopt, bundleVersion, bundleBuild},
      {"not JSON", QByteArray("{nope"), bundleVersion, bundleBuild},
      {"no macos-installer", config(QString::fromUtf8(R"({"version":"3.0","description":"m"})"), false), bundleVersion,
       bundleBuild},
      {"entry without description", config(QString::fromUtf8(R"({"version":"3.0"})")), bundleVersion, bundleBuild},
      {"wrong type", config(QString::fromUtf8(R"({"version":3,"description":"m"})")), bundleVersion, bundleBuild},
      {"version and build", config(QString::fromUtf8(R"({"version":"3.0","buildNumber":"5","description":"m"})")),
       QStringLiteral("3.0"), QStringLiteral("5")},
      {"version without build", config(QString::fromUtf8(R"({"version":"3.0","description":"m"})")),
       QStringLiteral("3.0"), std::nullopt},
      {"empty build", config(QString::fromUtf8(R"({"version":"3.0","buildNumber":"","description":"m"})")),
       QStringLiteral("3.0"), QString()},
      {"version null text", config(QString::fromUtf8(R"({"version":"null","buildNumber":"5","description":"m"})")),
       QStringLiteral("1.0.2"), QStringLiteral("5")},
      {"version empty, no build", config(QString::fromUtf8(R"({"version":"","description":"m"})")),
       QStringLiteral("1.0.2"), QStringLiteral("22")},
      {"version absent", config(QString::fromUtf8(R"({"description":"m"})")), QStringLiteral("1.0.2"),
       QStringLiteral("22")},
  };
  for (const Case& c : cases) {
    const VersionInfo info = VersionInfo::fromResource(c.resource, bundleVersion, bundleBuild);
    EXPECT_EQ(info.version, c.version) << c.name;
    EXPECT_EQ(info.buildNumber, c.buildNumber) << c.name;
  }
  // Without a resource the two other members take fixed values too, so the whole struct is
  // compared.
  EXPECT_EQ(
      VersionInfo::fromResource(std::nullopt, bundleVersion, bundleBuild),
      (VersionInfo{bundleVersion, QStringLiteral("1.0"), bundleBuild, QStringLiteral("macOS application version")}));
}

// current() reads versions.json through Resources; an override replaces or hides that resource for
// later calls until clearOverrides().
TEST(ClientMetadataTest, ReadsTheCompiledInResourceAndFallsBackPerMember) {
  platform::testing::TestPlatform tp;
  // The resource shipped in the application, through the Qt resource system.
  ASSERT_TRUE(Resources::data(QStringLiteral("versions.json")).has_value());
  ClientMetadata m = ClientMetadata::current();
  EXPECT_EQ(m.appVersion, QStringLiteral("0.1.0"));
  EXPECT_EQ(m.buildNumber, QStringLiteral("1"));
  EXPECT_EQ(m.platform, QStringLiteral("Linux"));
  EXPECT_EQ(m.bundleId, QStringLiteral("ai.zenquill.mac"));
  EXPECT_EQ(m.bundleName, QStringLiteral("Zenquill"));
  // Only the shape is fixed, three dot-separated numbers, since the value depends on the machine.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(m.macOSVersion).hasMatch());

  // A "macos" version that is the text "null" gives the same "1.0.2" and "22" fallback as in the
  // VersionInfo table.
  Resources::setOverride(
      QStringLiteral("versions.json"),
      QByteArray(R"({"app":{"description":"a"},"frontend":{"description":"f"},)"
                 R"("backend":{"description":"b"},"shared-types":{"description":"s"},)"
                 R"("macos":{"version":"null","description":"m"},"macos-installer":{"description":"i"}})"));
  m = ClientMetadata::current();
  EXPECT_EQ(m.appVersion, QStringLiteral("1.0.2"));
  EXPECT_EQ(m.buildNumber, QStringLiteral("22"));

  Resources::setOverride(QStringLiteral("versions.json"), std::nullopt);  // hidden
  m = ClientMetadata::current();
  // With the resource hidden, both values come from the BuildInfo constants.
  EXPECT_EQ(m.appVersion, QString::fromUtf8(platform::BuildInfo::kShortVersion));
  EXPECT_EQ(m.buildNumber, QString::fromUtf8(platform::BuildInfo::kBuildNumber));
  Resources::clearOverrides();
}

// The id is generated once in uppercase 8-4-4-4-12 hex form, stored under "ZenquillInstallId", and
// returned unchanged by later calls and by current().
TEST(ClientMetadataTest, InstallIdIsCreatedOnceUpperCaseAndKeptEvenWhenEmpty) {
  platform::testing::TestPlatform tp;
  const QString first = ClientMetadata::loadOrCreateInstallId(tp.preferences);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                  .match(first)
                  .hasMatch())
      << first.toStdString();
  EXPECT_EQ(tp.preferences.stringValue(QStringLiteral("ZenquillInstallId")), first);
  EXPECT_EQ(ClientMetadata::loadOrCreateInstallId(tp.preferences), first);
  EXPECT_EQ(ClientMetadata::current().installId, first);

  // A stored empty string counts as present: it is returned as is, not replaced by a new id.
  tp.preferences.setString(QStringLiteral("ZenquillInstallId"), QString());
  EXPECT_EQ(ClientMetadata::loadOrCreateInstallId(tp.preferences), QString());
}

// Leading numeric parts are kept up to the first other character, missing parts become 0, each
// part is written as a plain integer, and text without a number gives "0.0.0": "6.8.12+bpo-amd64"
// gives "6.8.12", "14.5" gives "14.5.0", "4.19.05" gives "4.19.5".
TEST(ClientMetadataTest, OperatingSystemVersionHasThreeNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"6.1.0-18-amd64", "6.1.0"},    {"14.5", "14.5.0"},    {"5", "5.0.0"},
      {"6.8.12+bpo-amd64", "6.8.12"}, {"4.19.05", "4.19.5"}, {"weird", "0.0.0"},
  };
  for (const auto& [release, expected] : cases) {
    EXPECT_EQ(ClientMetadata::osVersionFromRelease(QString::fromLatin1(release)), QString::fromLatin1(expected))
        << release;
  }
}

TEST(ClientMetadataTest, ClientBlockFallsBackOnlyForAnAbsentHost) {
  const ClientMetadata m{QStringLiteral("ID"),      QStringLiteral("1.0.2"), QStringLiteral("6.1.0"),
                         QStringLiteral("Linux"),   QStringLiteral("22"),    QStringLiteral("ai.zenquill.mac"),
                         QStringLiteral("Zenquill")};
  // With both host arguments absent, appVersion is "version (build)", here "1.0.2 (22)", and the
  // bundle id and name are the app's own.
  const ClientMetadataDTO own = BackendAPI::makeClientMetadataDTO(m, std::nullopt, std::nullopt);
  EXPECT_EQ(own.appVersion, QStringLiteral("1.0.2 (22)"));
  EXPECT_EQ(own.bundleId, QStringLiteral("ai.zenquill.mac"));
  EXPECT_EQ(own.bundleName, QStringLiteral("Zenquill"));
  EXPECT_EQ(own.installId, QStringLiteral("ID"));
  EXPECT_EQ(own.buildNumber, QStringLiteral("22"));

  // An empty host bundle id is kept as given; only an absent one falls back to the app's.
  const ClientMetadataDTO host = BackendAPI::makeClientMetadataDTO(m, QString(), QStringLiteral("Text Editor"));
  EXPECT_EQ(host.bundleId, QString());
  EXPECT_EQ(host.bundleName, QStringLiteral("Text Editor"));
}

}  // namespace
}  // namespace zq
