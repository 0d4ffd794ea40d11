/*
 * Tests how the registry of host applications loads its catalogue resource and answers section
 * lookups. Each test sets a resource override before building a TopAppsRegistry, and the fixture
 * destructor clears the overrides. Loading is checked on stdout. A valid resource prints nothing
 * and is used as given. A missing resource prints one not-found line, and one that fails strict
 * decoding prints one error line; in both cases the built-in entries are used instead. Section
 * lookups are traced through equality, prefix stems, case-insensitive patterns, confidence 0 and
 * catalogue order.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/preferences/DesiredWritingTraitStore.h"
#include "app/preferences/TopAppsRegistry.h"
#include "platform/foundation/Resources.h"
#include "tests/app/preferences/WritingPrefsFixture.h"

namespace zq {
namespace {

using writingprefs::OutputCapture;

class TopAppsRegistryTest : public ::testing::Test {
 protected:
  // Clearing here, after every test, keeps one test's resource bytes out of the next test's
  // registry.
  ~TopAppsRegistryTest() override { platform::Resources::clearOverrides(); }

  // Passing nullopt makes the resource read as absent, which the missing-resource test relies on.
  static void setResource(std::optional<QByteArray> bytes) {
    platform::Resources::setOverride(TopAppsRegistry::kResourceName, std::move(bytes));
  }
};

TEST_F(TopAppsRegistryTest, ValidResourceReplacesTheBuiltInEntries) {
  // Unknown keys such as extra are accepted, and a null section or confidence decodes as nullopt.
  setResource(R"([
    {"bundle_id_regex": "org.example.one", "associated_app_notes": "One", "category": "Email",
     "writing_traits": ["clear"], "section": null, "confidence": null, "extra": [1, 2]},
    {"bundle_id_regex": "org.example.two.*", "associated_app_notes": "Two", "category": "Notes",
     "writing_traits": [], "section": "other", "confidence": 2}
  ])");
  OutputCapture output;
  const TopAppsRegistry registry;
  EXPECT_TRUE(output.lines().isEmpty());

  const QList<TopApp> expected{
      {"org.example.one", "One", "Email", {"clear"}, std::nullopt, std::nullopt},
      {"org.example.two.*", "Two", "Notes", {}, QString("other"), 2},
  };
  EXPECT_EQ(registry.apps(), expected);
  // An id that matches no entry gives nullopt. An entry without a section answers main, as
  // org.example.one shows.
  EXPECT_EQ(registry.section("org.libreoffice.script"), std::nullopt);
  EXPECT_EQ(registry.section("org.example.one"), "main");
  // The pattern org.example.two.* matches a longer id and answers that entry's own section.
  EXPECT_EQ(registry.section("org.example.two.beta"), "other");
}

TEST_F(TopAppsRegistryTest, MissingResourceFallsBackToTheBuiltInEntries) {
  setResource(std::nullopt);
  OutputCapture output;
  const TopAppsRegistry registry;
  EXPECT_EQ(output.lines(), QStringList{"[Zenquill] Error: top-macos-apps-regex.json not found in any bundle"});
  EXPECT_EQ(registry.apps(), TopAppsRegistry::builtInApps());

  // Matching ignores case and finds the pattern anywhere inside the id. An id that is only a
  // shorter part of the pattern gives nullopt.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"org.libreoffice.script", "main"},          {"COM.TODOIST.MAC.TODOIST", "main"},
      {"x.org.libreoffice.script.helper", "main"},  // found inside by the case-insensitive pattern
      {"orgXlibreofficeXscript", "main"},           // the dots of the pattern match any character
      {"org.libreoffice", std::nullopt},           {"com.todoist", std::nullopt},
  };
  for (const auto& [id, section] : cases) EXPECT_EQ(registry.section(id), section) << id;
}

TEST_F(TopAppsRegistryTest, ResourceThatFailsStrictDecodingFallsBackWithTheErrorPrint) {
  const char* valid = R"({"bundle_id_regex": "a", "associated_app_notes": "A", "category": "C", "writing_traits": []})";
  // Each case breaks one rule of strict decoding: a required key that is missing or null, a
  // confidence that is not an integer, a section or trait that is not a string, broken JSON, or a
  // top-level object where an array is expected.
  const std::pair<const char*, QByteArray> cases[] = {
      {"missing category",
       QByteArray("[") + valid + R"(, {"bundle_id_regex": "b", "associated_app_notes": "B", "writing_traits": []}])"},
      {"fractional confidence",
       R"([{"bundle_id_regex": "a", "associated_app_notes": "A", "category": "C", "writing_traits": [], "confidence": 0.5}])"},
      {"section not a string",
       R"([{"bundle_id_regex": "a", "associated_app_notes": "A", "category": "C", "writing_traits": [], "section": 1}])"},
      {"trait not a string",
       R"([{"bundle_id_regex": "a", "associated_app_notes": "A", "category": "C", "writing_traits": ["clear", 3]}])"},
      {"null required key",
       R"([{"bundle_id_regex": null, "associated_app_notes": "A", "category": "C", "writing_traits": []}])"},
      {"malformed JSON", QByteArray("[") + valid},
      {"not an array", valid},
  };
  for (const auto& [name, bytes] : cases) {
    setResource(bytes);
    OutputCapture output;
    const TopAppsRegistry registry;
    const QStringList lines = output.lines();
    // Exactly one line is printed, and it must carry a reason after the fixed prefix.
    ASSERT_EQ(lines.size(), 1) << name;
    EXPECT_TRUE(lines[0].startsWith("[Zenquill] Error loading top-macos-apps-regex.json: ")) << name;
    EXPECT_GT(lines[0].size(), QString("[Zenquill] Error loading top-macos-apps-regex.json: ").size()) << name;
    EXPECT_EQ(registry.apps(), TopAppsRegistry::builtInApps()) << name;
    // Some cases hold a well-formed entry for id a, yet a decode failure drops the whole resource,
    // so a has no section.
    EXPECT_EQ(registry.section("a"), std::nullopt) << name;
  }
}

TEST_F(TopAppsRegistryTest, SectionTriesEqualityPrefixAndPatternInCatalogueOrder) {
  // The walk goes through the entries in order, and the first entry that matches decides.
  // Equality, the stem before a trailing .*, and the pattern are each tried, and a pattern that
  // fails to compile does not stop the walk.
  setResource(R"([
    {"bundle_id_regex": "(", "associated_app_notes": "broken pattern", "category": "C", "writing_traits": []},
    {"bundle_id_regex": "ab.cd.*", "associated_app_notes": "prefix", "category": "C", "writing_traits": []},
    {"bundle_id_regex": "^com\\.exact\\.app$", "associated_app_notes": "anchored", "category": "C",
     "writing_traits": [], "section": "other"},
    {"bundle_id_regex": "org.hidden", "associated_app_notes": "unsure", "category": "C", "writing_traits": [],
     "confidence": 0},
    {"bundle_id_regex": "org.sure", "associated_app_notes": "sure", "category": "C", "writing_traits": [],
     "section": "other", "confidence": 1},
    {"bundle_id_regex": "mail", "associated_app_notes": "contains", "category": "C", "writing_traits": []},
    {"bundle_id_regex": "org", "associated_app_notes": "would match org.hidden too", "category": "C",
     "writing_traits": [], "section": "late"}
  ])");
  const TopAppsRegistry registry;
  // Traced: com.exact.app2 fails the anchored pattern and matches nothing later. org.hidden.helper
  // stops at the confidence-0 entry just as org.hidden does. com.apple.mail contains mail, and
  // org.other first matches the late org entry.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"ab.cd.editor", "main"},
      {"AB.CD.Editor", "main"},
      {"ab.cdx", "main"},  // the stem is "ab.cd", without a trailing dot
      {"com.exact.app", "other"},
      {"COM.EXACT.APP", "other"},
      {"com.exact.app2", std::nullopt},
      {"org.hidden", std::nullopt},  // confidence 0 stops the walk before the later "org" entry
      {"org.hidden.helper", std::nullopt},
      {"org.sure", "other"},
      {"com.apple.mail", "main"},
      {"org.other", "late"},
  };
  for (const auto& [id, section] : cases) EXPECT_EQ(registry.section(id), section) << id;
  // The broken pattern fails only its own pattern test: equality comes first and still matches.
  EXPECT_EQ(registry.section("("), "main");

  // A .* pattern matches every id, including the empty one.
  setResource(R"([{"bundle_id_regex": ".*", "associated_app_notes": "all", "category": "C", "writing_traits": [],
                   "section": "other"}])");
  const TopAppsRegistry everything;
  for (const char* id : {"a", "com.example.app", ""}) EXPECT_EQ(everything.section(id), "other") << id;
}

// The catalogue that ships with the application: it must decode strictly, compile, name only
// offered traits and sections, and place common Linux applications.
TEST_F(TopAppsRegistryTest, ShippedResourceDecodesAndPlacesCommonApplications) {
  const std::optional<QByteArray> shipped = platform::Resources::data(TopAppsRegistry::kResourceName);
  ASSERT_TRUE(shipped.has_value()) << "top-macos-apps-regex.json is not compiled into the resources";
  QString error;
  const std::optional<QList<TopApp>> apps = TopApp::decodeList(*shipped, &error);
  ASSERT_TRUE(apps.has_value()) << error.toStdString();
  // Fewer than 20 entries would mean the shipped catalogue is far smaller than the list this test
  // checks.
  ASSERT_GE(apps->size(), 20);

  std::set<QString> visible;
  // Every trait an entry names must be among the store's visible traits.
  for (const auto& trait : DesiredWritingTraitStore::visibleTraits()) visible.insert(trait.id);
  for (const TopApp& app : *apps) {
    EXPECT_TRUE(QRegularExpression(app.bundleIdRegex).isValid()) << app.bundleIdRegex.toStdString();
    EXPECT_FALSE(app.writingTraits.isEmpty()) << app.bundleIdRegex.toStdString();
    for (const QString& trait : app.writingTraits) EXPECT_TRUE(visible.contains(trait)) << trait.toStdString();
    ASSERT_TRUE(app.section.has_value());
    EXPECT_TRUE(*app.section == "main" || *app.section == "other") << app.section->toStdString();
  }

  OutputCapture output;
  const TopAppsRegistry registry;
  // Loading the shipped resource must print nothing and must yield exactly the strictly decoded
  // list.
  EXPECT_TRUE(output.lines().isEmpty());
  EXPECT_EQ(registry.apps(), *apps);
  // code answers other while codex gives nullopt, so the shipped pattern for code must not match
  // longer ids.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"org.gnome.TextEditor", "main"},
      {"thunderbird", "main"},
      {"org.mozilla.Thunderbird", "main"},
      {"firefox-esr", "main"},
      {"firefox-esr[docs.google.com]", "main"},
      {"com.slack.Slack", "main"},
      {"libreoffice-writer", "main"},
      {"org.libreoffice.script", "main"},
      {"com.todoist.mac.Todoist", "main"},
      {"com.apple.mail", "main"},
      {"org.gnome.Terminal", "other"},
      {"debian-xterm", "other"},
      {"code", "other"},
      {"org.example.unknown", std::nullopt},
      {"codex", std::nullopt},
  };
  for (const auto& [id, section] : cases) EXPECT_EQ(registry.section(id), section) << id;
}

}  // namespace
}  // namespace zq
