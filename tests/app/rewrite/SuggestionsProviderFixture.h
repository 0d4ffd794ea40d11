#pragma once

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "app/backend/BackendAPI.h"
#include "app/backend/BackendEnvironment.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "app/preferences/BundleTraitDefaults.h"
#include "app/preferences/DesiredWritingProfessionStore.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "app/preferences/LocalRewriteStore.h"
#include "app/rewrite/NetworkAISuggestionsProvider.h"
#include "platform/testing/FakeNetworkPath.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"
#include "tests/app/backend/TaskRunner.h"
#include "tests/support/QtPrinters.h"

namespace zq::testsupport {

// The network provider over real services on virtual time: a backend client whose base URL the
// test points at a loopback server, the writing preferences on a configuration file, and the
// history store on an SQLite file, all in a temporary folder; a scripted workspace and network path.
class SuggestionsProviderFixture : public ::testing::Test {
 protected:
  SuggestionsProviderFixture() {
    api.network().setProxy(QNetworkProxy::NoProxy);
    network.setProxy(QNetworkProxy::NoProxy);
  }
  ~SuggestionsProviderFixture() override {
    BackendEnvironment::setBaseURLOverrideForTesting(std::nullopt);
    history.waitUntilIdle();
    config.waitUntilIdle();
  }

  void pointBackendAt(const QString& origin) { BackendEnvironment::setBaseURLOverrideForTesting(QUrl(origin)); }

  // Starts a fetch that the test drives (virtual time, network) until it finishes.
  std::shared_ptr<Launched<SuggestionFetchResult>> start(CapturedText captured,
                                                         std::optional<QString> hostAppId = std::nullopt,
                                                         std::optional<QString> hostAppName = std::nullopt) {
    return launch(provider.fetchSuggestions(std::move(captured), std::move(hostAppId), std::move(hostAppName)));
  }
  // Serves the Qt loop and the virtual main queue until the fetch is done (or the watchdog).
  bool finish(const std::shared_ptr<Launched<SuggestionFetchResult>>& fetch,
              std::chrono::milliseconds limit = std::chrono::milliseconds(10'000)) {
    return pumpUntil(
        [&]() {
          tp.scheduler.runPending();
          return fetch->done();
        },
        limit);
  }
  SuggestionFetchResult fetch(CapturedText captured, std::optional<QString> hostAppId = std::nullopt,
                              std::optional<QString> hostAppName = std::nullopt) {
    auto running = start(std::move(captured), std::move(hostAppId), std::move(hostAppName));
    EXPECT_TRUE(finish(running)) << "the fetch did not finish";
    tp.scheduler.runPending();
    return running->value.value_or(SuggestionFetchResult{});
  }

  // The JSON the history store gives for these arguments right now.
  QString storedExamples(std::optional<QString> hostAppId, QStringList traitIDs) {
    std::optional<QString> json;
    history.fetchRecentRewritesJSON(hostAppId, traitIDs, NetworkAISuggestionsProvider::kUserExampleLimit,
                                    [&](QString answer) { json = std::move(answer); });
    tp.scheduler.runPending();
    return json.value_or(QStringLiteral("<no answer>"));
  }

  QTemporaryDir dir;
  platform::testing::TestPlatform tp;
  platform::testing::FakeNetworkPath path;
  platform::testing::FakeWorkspace workspace;
  QNetworkAccessManager network;
  std::optional<QUrl> probeUrl;  // none: probes go to a closed port
  NetworkStatusMonitor monitor{tp.scheduler, path, network,
                               [this]() { return probeUrl.value_or(QUrl(QStringLiteral("http://127.0.0.1:9/"))); }};
  BackendAPI api{tp.scheduler, tp.preferences, &monitor};
  BundleIDConfigurationService config{tp.scheduler, tp.notifications, tp.preferences,
                                      dir.path() + QStringLiteral("/ai.zenquill.bundleid-config.json")};
  BundleTraitDefaults defaults;
  DesiredWritingTraitStore traits{tp.preferences, tp.notifications, config, defaults};
  DesiredWritingProfessionStore professions{tp.scheduler, tp.preferences, tp.notifications, config, traits};
  LocalRewriteStore history{tp.scheduler, dir.path() + QStringLiteral("/rewrites.sqlite"),
                            platform::SerialQueue::Mode::Inline};
  NetworkAISuggestionsProvider provider{
      NetworkAISuggestionsProvider::Services{api, traits, professions, history, tp.preferences, &workspace}};
};

}  // namespace zq::testsupport
