/*
 * Tests the profession store as it starts from the built-in list or a cached catalogue, refreshes
 * from a scripted backend, offers the cached version on each fetch, and normalises ids and the
 * stored selection. Each test builds the store with makeStore, queues backend answers in answers,
 * runs refreshCatalog to completion through refresh, and then compares the preferences snapshot
 * from stored(), captured log lines, posted change notifications and tracked events. Change
 * notifications reach observers only after platform.scheduler.runPending, so their counts are
 * checked after that call. A fetch with no scripted answer left fails with a default transport
 * error.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <deque>

#include "app/preferences/DesiredWritingProfessionStore.h"
#include "tests/app/preferences/WritingPrefsFixture.h"

namespace zq {
namespace {

using writingprefs::OutputCapture;
using writingprefs::SentEvent;
using Store = DesiredWritingProfessionStore;
using Result = BackendResult<ProfessionsResponseDTO>;

// Wraps a result that is already known in a coroutine, so the backend lambda can hand the store a
// task that finishes at once.
QCoro::Task<Result> ready(Result result) { co_return result; }

// Ids in list order, for comparing catalogues by id alone.
QStringList idsOf(const std::vector<DesiredWritingProfession>& list) {
  QStringList ids;
  for (const auto& p : list) ids.append(p.id);
  return ids;
}

// A changed answer carrying the given version and professions; its last field stays unset, unlike
// notModified, and its second field is always "general".
ProfessionsResponseDTO answer(std::optional<QString> version, QList<ProfessionStyleDTO> professions) {
  return ProfessionsResponseDTO{std::move(version), QString("general"), std::move(professions), std::nullopt};
}

// Repeats a version with no professions and its last field set to true, which the tests use as the
// "not modified" answer.
ProfessionsResponseDTO notModified(const QString& version) {
  return ProfessionsResponseDTO{version, std::nullopt, {}, true};
}

// The store over the trait store and configuration service of the fixture, with a backend that
// answers from a script and records the version each fetch offered.
class DesiredWritingProfessionStoreTest : public writingprefs::WritingPrefsTest {
 protected:
  // Each call builds a new store over the same fixture preferences, so a second store reads what
  // the first one cached; this is how the tests model a relaunch.
  std::unique_ptr<Store> makeStore() {
    return std::make_unique<Store>(
        platform.scheduler, platform.preferences, platform.notifications, *config, *traits,
        [this](std::optional<QString> version) {
          // Recorded before answering, so offeredVersions shows what the store sent even when the
          // script has run out.
          offeredVersions.push_back(version);
          // With the script exhausted, the fetch fails instead of waiting, so a test that asks for
          // one refresh too many gets a failure rather than a hang.
          Result next = answers.empty() ? Result(Unexpected{BackendRequestError(TransportError{})}) : answers.front();
          if (!answers.empty()) answers.pop_front();
          return ready(std::move(next));
        },
        trackEvent());
  }

  // Blocks until the refresh coroutine finishes and returns the catalogue it produced.
  std::vector<DesiredWritingProfession> refresh(Store& store) { return QCoro::waitFor(store.refreshCatalog()); }

  // Every stored value of the store, to show what a refresh changed.
  struct Stored {
    // Raw cached bytes, which the tests decode with DesiredWritingProfession::decodeList when they
    // need the list.
    std::optional<QByteArray> catalog;
    std::optional<QString> version;
    std::optional<QDateTime> fetchedAt;
    std::optional<QString> selection;
    // Defaulted equality lets a test compare whole snapshots, so any unexpected write shows up as
    // a mismatch.
    bool operator==(const Stored&) const = default;
  };
  Stored stored() const {
    return {platform.preferences.dataValue(Store::kCachedCatalogKey),
            platform.preferences.stringValue(Store::kCachedCatalogVersionKey),
            platform.preferences.dateValue(Store::kCachedCatalogFetchedAtKey),
            platform.preferences.stringValue(Store::kSelectedProfessionKey)};
  }

  // Scripted answers, taken front first, one per fetch.
  std::deque<Result> answers;
  // One entry per fetch, nullopt when the store offered no version.
  std::vector<std::optional<QString>> offeredVersions;
};

TEST_F(DesiredWritingProfessionStoreTest, RefreshNormalisesTheCatalogueAndTheSelection) {
  // Seeds a selection that the refreshed catalogue will not contain.
  platform.preferences.setString(Store::kSelectedProfessionKey, "medical");
  auto changes = observe(DesiredWritingTraitStore::kProfessionStateDidChange);
  auto store = makeStore();
  // Before any refresh, and with nothing cached, the store shows the built-in list.
  EXPECT_EQ(store->professions(), Store::builtInProfessions());

  // The answer mixes an upper-case id, a second legal entry, a blank label and an empty id. The
  // expected list keeps lower-cased ids, drops the blank-label and empty-id entries, keeps a
  // single legal entry carrying the later description, and comes out in the order legal, ads, tax.
  answers.push_back(answer(QString("v2"), {{"LEGAL", "Legal", QString("Old legal")},
                                           {"tax", "Tax", std::nullopt},
                                           {"ads", "advertising", std::nullopt},
                                           {"misc", " \n\t", std::nullopt},
                                           {"", "No id", std::nullopt},
                                           {"Legal", "Legal", QString("Contracts.")}}));
  OutputCapture output;
  const std::vector<DesiredWritingProfession> expected{
      {"legal", "Legal", QString("Contracts.")}, {"ads", "advertising", std::nullopt}, {"tax", "Tax", std::nullopt}};
  EXPECT_EQ(refresh(*store), expected);
  // Three entries remain out of the six sent.
  EXPECT_TRUE(output.lines().contains("[ZQ-Mac][Profession] Refreshed professions catalog (3 entries)"));
  // Nothing is cached yet, so the first fetch offers no version.
  EXPECT_EQ(offeredVersions, (std::vector<std::optional<QString>>{std::nullopt}));
  EXPECT_EQ(store->professions(), expected);

  // The stored selection left the catalogue: it becomes "general", which the catalogue lacks too,
  // so it shows as the built-in General entry.
  EXPECT_EQ(stored().selection, "general");
  EXPECT_EQ(store->selectedProfession(), Store::builtInProfessions().front());
  EXPECT_EQ(store->normalizedProfessionID(QString("medical")), "general");
  // The change notification is posted rather than sent inline; this refresh produces exactly one.
  platform.scheduler.runPending();
  EXPECT_EQ(changes->size(), 1u);
  // A catalogue refresh tracks no usage event, unlike selectProfession.
  EXPECT_TRUE(events.empty());

  EXPECT_EQ(stored().version, "v2");
  // The fetch date is the scheduler's wall clock at the time of the refresh.
  EXPECT_EQ(stored().fetchedAt, platform.scheduler.wallNow());
  // The cache holds the normalised list, not the raw answer.
  EXPECT_EQ(DesiredWritingProfession::decodeList(*stored().catalog, nullptr), expected);

  // The next launch starts from the cached catalogue and offers its version.
  auto relaunched = makeStore();
  EXPECT_EQ(relaunched->professions(), expected);
  // The relaunched store has a cached, usable catalogue, so its fetch offers that catalogue's
  // version.
  answers.push_back(notModified("v2"));
  refresh(*relaunched);
  EXPECT_EQ(offeredVersions.back(), "v2");
}

TEST_F(DesiredWritingProfessionStoreTest, UnchangedEmptyAndFailedRefreshes) {
  auto store = makeStore();
  answers.push_back(answer(QString("v1"), {{"general", "General", std::nullopt}, {"poetry", "Poetry", std::nullopt}}));
  refresh(*store);
  const std::vector<DesiredWritingProfession> catalogue = store->professions();
  // Moves the clock forward a day, so that a changed fetch date shows in the snapshot.
  platform.scheduler.setWallNow(platform.scheduler.wallNow().addDays(1));
  const Stored before = stored();

  // Not modified: only the fetch date moves.
  answers.push_back(notModified("v1"));
  // A not-modified answer returns the catalogue the store already holds.
  EXPECT_EQ(refresh(*store), catalogue);
  Stored expected = before;
  expected.fetchedAt = platform.scheduler.wallNow();
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(offeredVersions.back(), "v1");

  // An empty (or all-blank) list and a failure change nothing at all.
  const Stored afterNotModified = stored();
  platform.scheduler.setWallNow(platform.scheduler.wallNow().addDays(1));
  // Two queued answers for the next two refreshes: an empty list, and a list whose only entry has
  // a blank label. Both carry a new version, v9, which must not be stored.
  answers.push_back(answer(QString("v9"), {}));
  answers.push_back(answer(QString("v9"), {{"x", "  ", std::nullopt}}));
  EXPECT_EQ(refresh(*store), catalogue);
  EXPECT_EQ(refresh(*store), catalogue);
  // The clock moved again, yet fetchedAt keeps its earlier value, so neither of these answers
  // stamped the date.
  EXPECT_EQ(stored(), afterNotModified);

  // A transport failure keeps the current catalogue and logs the error's message text.
  answers.push_back(
      Unexpected{BackendRequestError(TransportError{QNetworkReply::HostNotFoundError, "Host x not found"})});
  OutputCapture output;
  EXPECT_EQ(refresh(*store), catalogue);
  // The exact comparison shows that a failure logs this one line and nothing else.
  EXPECT_EQ(output.lines(),
            QStringList{"[ZQ-Mac][Profession] Failed to refresh professions catalog: Host x not found"});
  EXPECT_EQ(stored(), afterNotModified);
}

// A cached catalogue that does not decode leaves the built-in list in place. Its version must not be
// offered: a "not modified" answer would keep the built-in list for good.
TEST_F(DesiredWritingProfessionStoreTest, UnusableCachedCatalogueIsNotRevalidated) {
  // Three cached states: bytes that fail to decode (a numeric id in an unterminated array), no
  // cached bytes at all, and a catalogue whose only entry normalises away.
  const std::pair<const char*, std::optional<QByteArray>> cases[] = {
      {"corrupt", QByteArray("[{\"id\": 7}")},
      {"missing", std::nullopt},
      {"normalises to nothing", QByteArray(R"([{"id": "x", "label": " "}])")},
  };
  for (const auto& [name, cached] : cases) {
    // Preferences carry over between iterations, so the previous case's cache is cleared first.
    platform.preferences.remove(Store::kCachedCatalogKey);
    if (cached) platform.preferences.setData(Store::kCachedCatalogKey, *cached);
    // Every case stores a version, so only whether the catalogue is usable decides whether that
    // version is offered.
    platform.preferences.setString(Store::kCachedCatalogVersionKey, "v7");
    offeredVersions.clear();

    OutputCapture output;
    auto store = makeStore();
    // Only undecodable bytes log a load failure; the missing and normalised-to-nothing caches fall
    // back without a log line.
    const bool logged = output.lines().filter("Failed to load cached profession catalog: ").size() == 1;
    EXPECT_EQ(logged, QString(name) == "corrupt") << name;
    EXPECT_EQ(store->professions(), Store::builtInProfessions()) << name;

    answers.push_back(answer(QString("v8"), {{"general", "General", std::nullopt}, {"law", "Law", std::nullopt}}));
    EXPECT_EQ(idsOf(refresh(*store)), (QStringList{"general", "law"})) << name;
    // Even with v7 in preferences, the first fetch offers no version.
    EXPECT_EQ(offeredVersions, (std::vector<std::optional<QString>>{std::nullopt})) << name;
    EXPECT_EQ(stored().version, "v8") << name;

    // Once a catalogue is cached, its version is offered again.
    answers.push_back(notModified("v8"));
    refresh(*store);
    EXPECT_EQ(offeredVersions.back(), "v8") << name;
  }
}

TEST_F(DesiredWritingProfessionStoreTest, AnswerWithoutVersionDropsTheOlderVersion) {
  auto store = makeStore();
  answers.push_back(answer(QString("v1"), {{"general", "General", std::nullopt}}));
  refresh(*store);
  // A changed answer without a version replaces the catalogue and clears the stored v1 rather than
  // keeping it.
  answers.push_back(answer(std::nullopt, {{"general", "General", std::nullopt}, {"law", "Law", std::nullopt}}));
  refresh(*store);
  EXPECT_EQ(stored().version, std::nullopt);
  answers.push_back(notModified("v1"));
  refresh(*store);
  // With no version stored, the next fetch offers none, whatever the scripted answer carries.
  EXPECT_EQ(offeredVersions.back(), std::nullopt);
}

TEST_F(DesiredWritingProfessionStoreTest, SelectingAndApplyingProfessions) {
  auto changes = observe(DesiredWritingTraitStore::kProfessionStateDidChange);
  auto store = makeStore();

  // Written straight into preferences, bypassing selectProfession; reading it trims the blanks and
  // lower-cases it.
  platform.preferences.setString(Store::kSelectedProfessionKey, " Legal\n");
  EXPECT_EQ(store->selectedProfession().id, "legal");
  // Both a missing id and an id absent from the catalogue normalise to "general".
  EXPECT_EQ(store->normalizedProfessionID(std::nullopt), "general");
  EXPECT_EQ(store->normalizedProfessionID(QString("astrology")), "general");

  // The active bundle id, together with its display name, goes into the usage event.
  traits->setActiveBundleID("org.example.mail");
  // The id is trimmed and lower-cased before it is stored; with the second argument true, the
  // selection is reported as writing_profession_updated.
  store->selectProfession("  MEDICAL ", true);
  EXPECT_EQ(stored().selection, "medical");
  EXPECT_EQ(events, (std::vector<SentEvent>{{"writing_profession_updated",
                                             {{"professionId", "medical"}},
                                             QString("org.example.mail"),
                                             QString("Mail")}}));

  // Activation: the stored profession, or "general"; no usage event either way.
  events.clear();
  // The bundle is recorded as used before a profession is stored for it in the configuration
  // service.
  config->recordBundleUsage("org.example.docs");
  config->setProfession(QString("legal"), "org.example.docs");
  OutputCapture output;
  store->applyProfession("org.example.docs");
  EXPECT_EQ(stored().selection, "legal");
  // A bundle with no stored profession falls back to "general", and this is written as the
  // selection too.
  store->applyProfession("org.example.unknown");
  EXPECT_EQ(stored().selection, "general");
  EXPECT_EQ(output.lines(),
            (QStringList{"[ZQ-Mac][Profession] Applied profession 'legal' for bundleID org.example.docs",
                         "[ZQ-Mac][Profession] Applied profession 'general' for bundleID org.example.unknown"}));
  EXPECT_TRUE(events.empty());
  // Nothing has been delivered yet, because notifications wait for the scheduler's queue.
  EXPECT_TRUE(changes->empty());
  platform.scheduler.runPending();
  // Three posts in total: one from selectProfession and one from each applyProfession call.
  EXPECT_EQ(changes->size(), 3u);
}

}  // namespace
}  // namespace zq
