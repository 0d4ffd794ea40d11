/*
 * Tests how the rewrite store picks past rewrites to send as examples. It uses the
 * RewriteStoreFixture helpers, which log rows one virtual second apart and read the JSON answer
 * inline. The cases pin down several rules: the order of picks by host, trait set and liked flag;
 * how the unknown host forms are grouped; limits; a grapheme cap on the original text; the JSON
 * shape and its round trip through LocalRewriteExportRow; and ordering within one second. A last
 * plain test checks how a stored trait string becomes a set.
 */
#include "app/preferences/LocalRewriteExportRow.h"
#include "app/preferences/UserExampleSelection.h"
#include "tests/app/preferences/RewriteStoreFixture.h"

namespace zq {
namespace {

using UserExamplesTest = RewriteStoreFixture;
const QString kHost = "org.gnome.TextEditor";
const QString kOther = "com.slack.Slack";

TEST_F(UserExamplesTest, WithTraitsPassesRunInOrder) {
  // Rows are one virtual second apart, so each later add is the newer row.
  add(kHost, "host same traits", QStringList{"clear", "concise"}, false);
  add(kHost, "host same traits liked", QStringList{"concise", "clear"}, true);
  add(kOther, "other same traits liked", QStringList{"clear", "concise"}, true);
  add(kHost, "host unrelated traits", QStringList{"detailed"}, false);
  add(kHost, "host overlapping traits liked", QStringList{"clear", "detailed"}, true);
  add(kHost, "host no traits liked", std::nullopt, true);
  add(kOther, "other no traits", std::nullopt, false);
  // Blanks around each trait are trimmed, so this row has the same set {clear, concise} as the
  // request.
  add(kHost, "host same traits with blanks", QStringList{" clear\t", "  concise "}, false);

  // Rows with exactly the requested set come first. This host's liked row leads, then its other
  // rows newest first, then the other host's row. Trait order does not matter.
  EXPECT_EQ(exampleOriginals(kHost, QStringList{"clear", "concise"}, 10),
            (QStringList{"host same traits liked", "host same traits with blanks", "host same traits",
                         "other same traits liked", "host unrelated traits", "host no traits liked",
                         "host overlapping traits liked", "other no traits"}));
  // Rows sharing only some traits, or none at all, are never among the first picks.
  EXPECT_EQ(exampleOriginals(kHost, QStringList{"clear", "concise"}, 4),
            (QStringList{"host same traits liked", "host same traits with blanks", "host same traits",
                         "other same traits liked"}));
}

TEST_F(UserExamplesTest, WithoutTraitsRowsWithoutTraitsComeFirst) {
  add(kHost, "host traits liked", QStringList{"clear"}, true);
  add(kHost, "host none", std::nullopt, false);
  // A trait list of one empty string stores empty trait text, so this row ranks with the rows that
  // have no traits.
  add(kHost, "host empty text liked", QStringList{""}, true);
  add(kOther, "other none liked", std::nullopt, true);
  add(kOther, "other traits", QStringList{"x"}, false);

  const QStringList expected{"host empty text liked", "host none", "other none liked", "host traits liked",
                             "other traits"};
  // A null request, an empty list and a list of blanks all behave as a request with no traits.
  const std::optional<QStringList> noMatching[] = {std::nullopt, QStringList{}, QStringList{"", ""}};
  for (const auto& traits : noMatching) {
    EXPECT_EQ(exampleOriginals(kHost, traits, 10), expected);
  }
}

TEST_F(UserExamplesTest, UnknownHostFormsSelectTheUnknownGroupBeyondTheRecentWindow) {
  add(std::nullopt, "null host");
  add(QString(""), "empty host");
  add(QString("unknown"), "unknown host");
  // Push those rows out of the recent window (limit + 100 rows).
  for (int i = 0; i < 102; ++i) add(kOther, QString("other %1").arg(i));

  const QStringList unknownGroup{"unknown host", "empty host", "null host"};
  const std::optional<QString> forms[] = {std::nullopt, QString(""), QString("unknown")};
  for (const auto& host : forms) {
    // The three host forms all select the same group, newest first.
    EXPECT_EQ(exampleOriginals(host, std::nullopt, 3), unknownGroup);
  }
  // Unknown with a capital letter is an ordinary host. No row has that host, so the newest three
  // rows come back.
  EXPECT_EQ(exampleOriginals(QString("Unknown"), std::nullopt, 3), (QStringList{"other 101", "other 100", "other 99"}));
}

TEST_F(UserExamplesTest, LimitsAndEmptyAnswers) {
  EXPECT_EQ(examples(kHost, QStringList{"clear"}, 5), "[]");  // empty history

  for (int i = 0; i < 6; ++i) add(kHost, QString("liked %1").arg(i), QStringList{"clear"}, true);
  add(kOther, "other", QStringList{"clear"}, true);
  // Only this host's five newest liked rows fill a limit of 5. The other host's row is newer, but
  // it is never reached.
  EXPECT_EQ(exampleOriginals(kHost, QStringList{"clear"}, 5),
            (QStringList{"liked 5", "liked 4", "liked 3", "liked 2", "liked 1"}));
  // A zero or negative limit answers an empty array, not an error.
  EXPECT_EQ(examples(kHost, QStringList{"clear"}, 0), "[]");
  EXPECT_EQ(examples(kHost, QStringList{"clear"}, -3), "[]");
}

TEST_F(UserExamplesTest, OriginalsOverFiveThousandGraphemesAreNeverSent) {
  // "e" + combining acute is one user-perceived character in two UTF-16 units.
  const QString decomposed = QString("e\u0301").repeated(5000);
  // 5001 graphemes is over the cap, so the only row is withheld and the answer is empty.
  const QString tooLong = QString("a").repeated(5001);
  add(kHost, tooLong, std::nullopt, true);
  EXPECT_EQ(examples(kHost, std::nullopt, 5), "[]");

  // This row is 10000 UTF-16 units but only 5000 graphemes, so it passes the cap.
  add(kHost, decomposed, std::nullopt, false);
  add(kHost, QString("b").repeated(5000), std::nullopt, false);
  const QStringList sent = exampleOriginals(kHost, std::nullopt, 5);
  ASSERT_EQ(sent.size(), 2);
  // Newest first: the row of 5000 b characters comes before the decomposed one.
  EXPECT_EQ(sent[0].size(), 5000);
  EXPECT_EQ(sent[1], decomposed);
}

TEST_F(UserExamplesTest, JsonShapeCopiesStoredFieldsWithoutIsLiked) {
  add(kHost, "with host and traits", QStringList{"clear", "concise"}, true);
  add(std::nullopt, "no host, no traits", std::nullopt, true);
  add(QString(""), "empty host", QStringList{""}, false);

  // Asking for another host with no traits still returns all three rows.
  const QJsonArray rows = parse(examples(kOther, std::nullopt, 5));
  ASSERT_EQ(rows.size(), 3);
  QMap<QString, QJsonObject> byOriginal;
  for (const auto& row : rows) {
    const QJsonObject object = row.toObject();
    EXPECT_FALSE(object.contains("isLiked"));
    EXPECT_EQ(object.value("appliedAt").toString().size(), 20);  // 2026-01-01T00:00:01Z
    EXPECT_TRUE(object.value("appliedAt").toString().endsWith('Z'));
    byOriginal.insert(object.value("originalText").toString(), object);
  }
  const QJsonObject full = byOriginal.value("with host and traits");
  EXPECT_EQ(full.value("hostAppId").toString(), kHost);
  EXPECT_EQ(full.value("writingTraits").toString(), "clear,concise");
  EXPECT_EQ(full.value("rewrittenText").toString(), "with host and traits (rewritten)");
  // Five keys: the three always present, plus hostAppId and writingTraits.
  EXPECT_EQ(full.size(), 5);
  const QJsonObject bare = byOriginal.value("no host, no traits");
  // A null host and no traits leave their keys out. An empty host and empty trait text are kept as
  // empty strings.
  EXPECT_EQ(bare.keys(), (QStringList{"appliedAt", "originalText", "rewrittenText"}));
  const QJsonObject empty = byOriginal.value("empty host");
  EXPECT_EQ(empty.value("hostAppId"), QJsonValue(""));
  EXPECT_EQ(empty.value("writingTraits"), QJsonValue(""));

  // What is sent reads back as the same rows.
  const auto decoded = LocalRewriteExportRow::fromJson(full);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->toJson(), full);
  // An object without rewrittenText does not decode.
  EXPECT_FALSE(LocalRewriteExportRow::fromJson(QJsonObject{{"appliedAt", "x"}, {"originalText", "y"}}));
}

TEST_F(UserExamplesTest, SameSecondRowsArePickedNewestFirst) {
  add(kHost, "first");
  // Rows logged in the same virtual second still come back newest-logged first.
  add(kHost, "second", std::nullopt, false, /*sameSecond=*/true);
  add(kHost, "third", std::nullopt, false, /*sameSecond=*/true);
  EXPECT_EQ(exampleOriginals(kHost, std::nullopt, 2), (QStringList{"third", "second"}));
}

TEST(UserExampleSelection, RowTraitSetTrimsSpacesAndTabsOnly) {
  struct Case {
    std::optional<QString> stored;
    QSet<QString> expected;
  };
  // Along with spaces and tabs, no-break and em spaces around a trait are removed. A newline is
  // kept, case is preserved, and duplicates collapse into the set.
  const Case cases[] = {
      {std::nullopt, {}},
      {QString(""), {}},
      {QString(" , ,\t"), {}},
      {QString("clear,clear, concise"), {"clear", "concise"}},
      {QString("\u00a0clear\u2003,\tconcise "), {"clear", "concise"}},
      {QString("clear\n,Concise"), {"clear\n", "Concise"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserExampleSelection::rowTraitSet(c.stored), c.expected) << c.stored.value_or("nil").toStdString();
  }
}

}  // namespace
}  // namespace zq
