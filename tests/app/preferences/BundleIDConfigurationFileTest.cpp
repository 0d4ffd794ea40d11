/*
 * Checks the configuration file format on in-memory bytes, with no service and no disk. It covers
 * how strategies map to their persisted strings and how records encode and decode. It also covers
 * which inputs strict decoding rejects, which records lenient decoding drops, and how dates are
 * parsed and written in UTC to the whole second. Finally it checks which version strings count as
 * newer than the current one.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "app/preferences/BundleIDConfigurationFile.h"

using zq::BundleIDConfiguration;
using zq::BundleIDConfigurationFile;
using zq::ReadStrategy;
using zq::WriteStrategy;

namespace {

// Keeps fractional seconds, so a test can build times whose fraction the writer must drop.
QDateTime utc(const char* iso) { return QDateTime::fromString(iso, Qt::ISODateWithMs).toUTC(); }

// Wraps one record under the key "k" in an otherwise valid file, so each rejection case differs
// from a good file only in that record.
QByteArray fileWithRecord(const QString& recordJson, const QString& version = "1.3") {
  return QStringLiteral(R"({"version": "%1", "lastModified": "2025-03-01T09:30:00Z", "bundleIDs": {"k": %2}})")
      .arg(version, recordJson)
      .toUtf8();
}

// Index i of each strategy table maps to the i-th string in both directions. Parsing is exact, so
// a capitalised name, a trailing space, the empty string or a near miss such as "paste" yields no
// strategy.
TEST(Strategies, PersistedStringsRoundTripInTableOrder) {
  const QStringList reads{"automatic", "ax_smart_read", "clipboard_copy", "clipboard_with_ax_fallback",
                          "ax_with_clipboard_fallback"};
  const QStringList writes{"automatic", "ax_smart", "plain_paste", "delete_then_paste", "type_characters"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(persistedString(zq::allReadStrategies()[i]), reads[i]);
    EXPECT_EQ(zq::readStrategyFromString(reads[i]), zq::allReadStrategies()[i]);
    EXPECT_EQ(persistedString(zq::allWriteStrategies()[i]), writes[i]);
    EXPECT_EQ(zq::writeStrategyFromString(writes[i]), zq::allWriteStrategies()[i]);
  }
  for (const char* bad : {"Automatic", "ax_smart_read ", "", "paste"}) {
    EXPECT_FALSE(zq::readStrategyFromString(bad)) << bad;
    EXPECT_FALSE(zq::writeStrategyFromString(bad)) << bad;
  }
}

TEST(BundleIDConfigurationFile, EncodesAndDecodesEveryMemberWithDocumentEditorKeysVerbatim) {
  const QString editorKey = "com.google.Chrome[docs.google.com]";
  BundleIDConfiguration full;
  full.bundleId = editorKey;
  full.appName = QString::fromUtf8("Google Chrome ✓");
  full.dateDiscovered = utc("2025-01-02T03:04:05.678Z");  // fraction is dropped on writing
  full.readStrategyOverride = ReadStrategy::clipboardWithAXFallback;
  full.writeStrategyOverride = WriteStrategy::automatic;
  full.traitStates = std::map<QString, bool>{{"concise", true}, {"formal", false}};
  // A count above 2^53 cannot be held exactly by a double, so the round trip shows counts are
  // written and read as exact integers.
  full.traitUsageCounts = std::map<QString, qint64>{{"concise", 9007199254740993LL}, {"formal", 0}};
  full.professionId = "legal";
  full.lastUsed = utc("2025-02-03T04:05:06Z");
  // Only the required members are set, so the encoded record must omit each absent optional rather
  // than write it as null.
  BundleIDConfiguration bare;
  bare.bundleId = "org.gnome.TextEditor";
  bare.appName = "Text Editor";
  bare.dateDiscovered = bare.lastUsed = utc("2025-01-01T00:00:00Z");

  BundleIDConfigurationFile file = BundleIDConfigurationFile::empty(utc("2025-03-01T09:30:00Z"));
  file.bundleIDs = {{editorKey, full}, {bare.bundleId, bare}};
  const QByteArray text = file.toJson();

  // A four-space indent before a top-level key shows the output is indented, not compact.
  EXPECT_TRUE(text.contains("\n    \"bundleIDs\"")) << "pretty-printed";
  EXPECT_TRUE(text.contains("\"com.google.Chrome[docs.google.com]\": {"));
  EXPECT_TRUE(text.contains("\"bundleId\": \"com.google.Chrome[docs.google.com]\""));
  EXPECT_TRUE(text.contains("\"dateDiscovered\": \"2025-01-02T03:04:05Z\""));
  EXPECT_TRUE(text.contains("\"lastModified\": \"2025-03-01T09:30:00Z\""));
  EXPECT_TRUE(text.contains("\"version\": \"1.3\""));
  const QJsonObject bareJson = QJsonDocument::fromJson(text).object()["bundleIDs"].toObject()[bare.bundleId].toObject();
  // QJsonObject::keys is sorted, so this checks which members were written, not their order.
  EXPECT_EQ(bareJson.keys(), (QStringList{"appName", "bundleId", "dateDiscovered", "lastUsed"}));

  const auto decoded = BundleIDConfigurationFile::decode(text);
  ASSERT_TRUE(decoded.file) << decoded.error.toStdString();
  // The written date lost its .678 fraction, so the expectation is cut to the whole second before
  // comparing.
  full.dateDiscovered = utc("2025-01-02T03:04:05Z");
  EXPECT_EQ(decoded.file->bundleIDs.at(editorKey), full);
  EXPECT_EQ(decoded.file->bundleIDs.at(bare.bundleId), bare);
  // Decoding and encoding again gives identical bytes, so re-saving a loaded file makes no textual
  // change.
  EXPECT_EQ(decoded.file->toJson(), text) << "a second round trip changes nothing";
}

TEST(BundleIDConfigurationFile, RejectsAnyInvalidRecordOrMember) {
  const QString good = R"("bundleId": "k", "appName": "K", "dateDiscovered": "2025-01-01T00:00:00Z")";
  struct Case {
    const char* name;
    QByteArray text;
  };
  // Each case must fail the whole strict decode, even when only one member of one record is bad.
  // For example, 9999-12-31T23:59:59-01:00 is 00:59:59Z in year 10000, and
  // 0001-01-01T00:30:00+01:00 is 23:30Z on the last day of year 0.
  const Case cases[] = {
      {"record without lastUsed", fileWithRecord("{" + good + "}")},
      {"strategy from a newer build",
       fileWithRecord("{" + good + R"(, "lastUsed": "2025-01-01T00:00:00Z", "readStrategyOverride": "ocr"})")},
      {"fractional-second date", fileWithRecord("{" + good + R"(, "lastUsed": "2025-01-01T00:00:00.5Z"})")},
      // Both parse, but their UTC forms fall outside the years the date form can spell.
      {"date past year 9999 in UTC", fileWithRecord("{" + good + R"(, "lastUsed": "9999-12-31T23:59:59-01:00"})")},
      {"date before year 1 in UTC", fileWithRecord("{" + good + R"(, "lastUsed": "0001-01-01T00:30:00+01:00"})")},
      {"lastModified past year 9999 in UTC",
       R"({"version": "1.3", "lastModified": "9999-12-31T23:30:00-00:45", "bundleIDs": {}})"},
      {"fractional count",
       fileWithRecord("{" + good + R"(, "lastUsed": "2025-01-01T00:00:00Z", "traitUsageCounts": {"a": 1.5}})")},
      {"missing version", R"({"lastModified": "2025-03-01T09:30:00Z", "bundleIDs": {}})"},
      {"missing bundleIDs", R"({"version": "1.3", "lastModified": "2025-03-01T09:30:00Z"})"},
      {"not JSON", "{\"version\": "},
      {"not an object", "[]"},
  };
  // A rejected decode must give no file and also a non-empty error message.
  for (const auto& c : cases) {
    const auto decoded = BundleIDConfigurationFile::decode(c.text);
    EXPECT_FALSE(decoded.file) << c.name;
    EXPECT_FALSE(decoded.error.isEmpty()) << c.name;
  }
  // Null optional members read as absent, like missing ones.
  const auto nulls = BundleIDConfigurationFile::decode(
      fileWithRecord("{" + good + R"(, "lastUsed": "2025-01-01T00:00:00Z", "professionId": null})"));
  ASSERT_TRUE(nulls.file) << nulls.error.toStdString();
  EXPECT_FALSE(nulls.file->bundleIDs.at("k").professionId);
}

// Lenient decoding accepts the newer version "2.0" and a lastModified with a fraction, and ignores
// the good record's unknown member. It drops the record whose write strategy is unknown and counts
// it in skippedRecords.
TEST(BundleIDConfigurationFile, LenientDecodingKeepsTheRecordsThatDecode) {
  const QByteArray text = R"({"version": "2.0", "lastModified": "2025-03-01T09:30:00.250Z", "bundleIDs": {
      "good": {"bundleId": "good", "appName": "Good", "dateDiscovered": "2025-01-01T00:00:00Z",
               "lastUsed": "2025-01-01T00:00:00Z", "futureMember": [1, 2]},
      "bad": {"bundleId": "bad", "appName": "Bad", "dateDiscovered": "2025-01-01T00:00:00Z",
              "lastUsed": "2025-01-01T00:00:00Z", "writeStrategyOverride": "dictate"}}})";
  const QDateTime now = utc("2026-01-01T00:00:00Z");
  const auto decoded = BundleIDConfigurationFile::decodeLenient(text, now);
  ASSERT_TRUE(decoded.file);
  EXPECT_EQ(decoded.file->bundleIDs.size(), 1u);
  EXPECT_TRUE(decoded.file->bundleIDs.count("good"));
  EXPECT_EQ(decoded.skippedRecords, 1);
  // The file's own lastModified is not kept: the decoded file carries the time passed in.
  EXPECT_EQ(decoded.file->lastModified, now);
}

TEST(BundleIDConfigurationFile, DatesAreInternetDateTimesToTheSecond) {
  EXPECT_EQ(BundleIDConfiguration::parseDate("2025-03-01T09:30:00Z"), utc("2025-03-01T09:30:00Z"));
  // An offset is folded into UTC: 10:30 at +01:00 is 09:30Z.
  EXPECT_EQ(BundleIDConfiguration::parseDate("2025-03-01T10:30:00+01:00"), utc("2025-03-01T09:30:00Z"));
  // Rejected: a fraction, no zone, a date alone, a space in place of T, month 13, free text, and
  // two valid instants whose UTC forms fall outside years 1 to 9999.
  for (const char* bad :
       {"2025-03-01T09:30:00.000Z", "2025-03-01T09:30:00", "2025-03-01", "2025-03-01 09:30:00Z", "2025-13-01T09:30:00Z",
        "yesterday", "9999-12-31T23:59:59-01:00", "0001-01-01T00:30:00+01:00"}) {
    EXPECT_FALSE(BundleIDConfiguration::parseDate(bad)) << bad;
  }
  // Every date that parses is written in a form that parses back to it.
  for (const char* edge :
       {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59+01:00", "0001-01-01T00:00:00Z", "0001-01-01T00:30:00-01:00"}) {
    // At the limits, +01:00 on the last second of 9999 becomes 22:59:59Z and -01:00 at 00:30 on
    // the first day of year 1 becomes 01:30Z. Both are still writable, so formatDate of each
    // parses back to the same instant.
    const auto parsed = BundleIDConfiguration::parseDate(edge);
    ASSERT_TRUE(parsed) << edge;
    EXPECT_EQ(BundleIDConfiguration::parseDate(BundleIDConfiguration::formatDate(*parsed)), parsed) << edge;
  }
  // The .999 fraction is dropped rather than rounded up, and the +01:00 time is written as
  // 09:30:00Z.
  EXPECT_EQ(BundleIDConfiguration::formatDate(utc("2025-03-01T10:30:00.999+01:00")), "2025-03-01T09:30:00Z");
}

// Versions compare by numeric component against the current "1.3": "1.10" is newer because 10
// exceeds 3, and the extra component makes "1.3.1" newer. The empty string, "beta" and "1.3-beta"
// are not newer, while "1.4-beta" is.
TEST(BundleIDConfigurationFile, OnlyLaterNumericVersionsCountAsNewer) {
  for (const char* newer : {"1.4", "1.10", "2.0", "1.3.1", "2", "1.4-beta"}) {
    EXPECT_TRUE(BundleIDConfigurationFile::isNewerThanCurrent(newer)) << newer;
  }
  for (const char* notNewer : {"1.3", "1.2", "1", "0.9", "", "beta", "1.3-beta"}) {
    EXPECT_FALSE(BundleIDConfigurationFile::isNewerThanCurrent(notNewer)) << notNewer;
  }
}

}  // namespace
