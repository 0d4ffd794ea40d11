/*
 * Checks how BundleTraitDefaults picks a default writing-trait set for a bundle id, with the trait
 * catalogue resource swapped for test bytes or left absent. A lookup yields the file-sourced
 * traits of the first catalogue element whose pattern matches. Otherwise it falls back to the
 * built-in set, which is also the result when the catalogue is missing or fails to decode. A
 * failed load logs on each lookup and caches nothing, while a good load is compiled once and
 * shared.
 */
#include <gtest/gtest.h>

#include "app/preferences/BundleTraitDefaults.h"
#include "app/preferences/BundleTraitEntry.h"
#include "platform/foundation/Resources.h"
#include "tests/app/preferences/WritingPrefsFixture.h"

namespace zq {
namespace {

using writingprefs::OutputCapture;
using Source = DefaultWritingTraits::Source;

// Every fallback in these tests compares equal to this value: built-in source, no pattern, these
// two traits.
const DefaultWritingTraits kHardcoded{Source::hardcoded, std::nullopt, {"natural", "friendly"}};

DefaultWritingTraits fromFile(const QString& pattern, std::set<QString> traits) {
  return {Source::fromFile, pattern, std::move(traits)};
}

class BundleTraitDefaultsTest : public ::testing::Test {
 protected:
  // Clearing overrides in the destructor keeps one test's resource bytes from leaking into the
  // next, including into the shipped-resource test that relies on having no override.
  ~BundleTraitDefaultsTest() override { platform::Resources::clearOverrides(); }
  static void setResource(std::optional<QByteArray> bytes) {
    platform::Resources::setOverride(BundleTraitDefaults::kResourceName, std::move(bytes));
  }
};

TEST_F(BundleTraitDefaultsTest, MissingResourceGivesTheBuiltInSetAndLogsOnEveryLookup) {
  // With nullopt the resource reads as absent, which the logged "not found" line below confirms.
  setResource(std::nullopt);
  BundleTraitDefaults defaults;
  OutputCapture output;
  EXPECT_EQ(defaults.defaultWritingTraits("org.gnome.TextEditor"), kHardcoded);
  EXPECT_EQ(defaults.defaultWritingTraits("thunderbird"), kHardcoded);
  const QString line = "[ZQ-Mac][Traits] Bundle traits JSON not found in available bundles.";
  // Two lookups give two identical lines, so the missing resource is looked for again on each call
  // rather than remembered as missing.
  EXPECT_EQ(output.lines(), (QStringList{line, line}));

  // A failed load keeps nothing, so the resource is picked up once it is there.
  setResource(writingprefs::smallTraitCatalogue());
  EXPECT_EQ(defaults.defaultWritingTraits("org.example.Mail"),
            fromFile("^org\\.example\\.Mail$", {"professional", "clear"}));
}

TEST_F(BundleTraitDefaultsTest, FirstCaseSensitiveMatchWithKnownTraitsWins) {
  setResource(R"([
    {"bundle_id_regex": "notes", "writing_traits": ["Concise", "Clear"], "category": "ignored"},
    {"bundle_id_regex": "(", "writing_traits": ["clear"]},
    {"bundle_id_regex": "notes", "writing_traits": ["concise", "bogus", "simple"]},
    {"bundle_id_regex": "org\\.example", "writing_traits": ["persuasive"]},
    {"bundle_id_regex": "(", "writing_traits": ["detailed"]}
  ])");
  BundleTraitDefaults defaults;
  // Traits are matched case-sensitively, so "Concise" and "Clear" are unknown and the first
  // element has no usable trait. Unknown entries such as "bogus" are dropped from an element that
  // keeps at least one known trait.
  const std::pair<const char*, DefaultWritingTraits> cases[] = {
      // The all-foreign element is skipped, so the next "notes" element answers.
      {"org.example.notes", fromFile("notes", {"concise", "simple"})},
      {"my-notes-app", fromFile("notes", {"concise", "simple"})},        // unanchored: contained is enough
      {"org.example.Notes", fromFile("org\\.example", {"persuasive"})},  // "Notes" is another case
      {"ORG.EXAMPLE.NOTES", kHardcoded},
      {"(", kHardcoded},  // an invalid pattern is skipped, not compared
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(defaults.defaultWritingTraits(id), expected) << id;

  const std::shared_ptr<const BundleTraitDefaults::Entries> entries = defaults.loadBundleTraitEntries();
  ASSERT_TRUE(entries);
  // Of the five elements, the first names no known trait and both "(" patterns fail to compile,
  // leaving the two that remain.
  EXPECT_EQ(entries->size(), 2u);
  // Both calls return the same shared pointer, not merely equal contents.
  EXPECT_EQ(entries, defaults.loadBundleTraitEntries()) << "compiled once and kept";
}

TEST_F(BundleTraitDefaultsTest, ElementWithoutTraitsFailsTheWholeResource) {
  setResource(R"([
    {"bundle_id_regex": "notes", "writing_traits": ["concise"]},
    {"bundle_id_regex": "mail"}
  ])");
  BundleTraitDefaults defaults;
  OutputCapture output;
  EXPECT_EQ(defaults.defaultWritingTraits("org.example.notes"), kHardcoded);
  // The element index counts from zero, so "element 1" is the "mail" element with no traits. That
  // one bad element makes the whole list fail to decode.
  EXPECT_EQ(output.lines(), QStringList{"[ZQ-Mac][Traits] Failed to decode bundle traits JSON at "
                                        ":/zenquill/top-macos-apps-regex.json: element 1: missing key "
                                        "\"writing_traits\""});
}

TEST_F(BundleTraitDefaultsTest, ShippedResourceGivesTraitsForCommonLinuxApplications) {
  BundleTraitDefaults defaults;  // no override: the catalogue compiled into the application
  const std::shared_ptr<const BundleTraitDefaults::Entries> entries = defaults.loadBundleTraitEntries();
  ASSERT_TRUE(entries);
  QString error;
  // Decoding the raw bytes directly gives the element count before compiling. An equal count means
  // no shipped element was dropped for a bad pattern or for having no known traits.
  const auto decoded =
      BundleTraitEntry::decodeList(*platform::Resources::data(BundleTraitDefaults::kResourceName), &error);
  ASSERT_TRUE(decoded.has_value()) << error.toStdString();
  EXPECT_EQ(entries->size(), decoded->size()) << "every shipped element compiles and names known traits";

  for (const char* id : {"org.gnome.TextEditor", "thunderbird", "org.telegram.desktop", "firefox-esr",
                         "libreoffice-writer", "org.kde.konsole", "com.tinyspeck.slackmacgap"}) {
    EXPECT_EQ(defaults.defaultWritingTraits(id).source, Source::fromFile) << id;
  }
  EXPECT_EQ(defaults.defaultWritingTraits("org.example.unknown"), kHardcoded);
}

}  // namespace
}  // namespace zq
