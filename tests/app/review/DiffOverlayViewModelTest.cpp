/*
 * Checks the review overlay's view model without any widgets: which request and sequence pairs it
 * accepts, what an applied update resets or keeps, when a loading update is refused, and that
 * setters and reverts signal only on a real change. makeModel diffs "The cat sat." against "The
 * dog sat.", so each model holds one removed and one added word.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/diff/DiffEngine.h"
#include "app/review/DiffOverlayViewModel.h"

namespace zq {
namespace {

DiffOverlayViewModel makeModel(std::optional<int> requestId, std::optional<int> sequence, bool loading = false) {
  return DiffOverlayViewModel("Review changes", std::nullopt, false, std::nullopt,
                              DiffEngine::diffLines("The cat sat.", "The dog sat."), loading, requestId, "review",
                              sequence);
}

TEST(DiffOverlayViewModel, ShouldAccept) {
  struct Row {
    std::optional<int> modelRequest, modelSequence, request, sequence;
    bool expected;
  };
  // Same request: accepted only with a higher sequence (3 then 4, never 3 or 2). Another request
  // is accepted even with a lower sequence (4 with 1), and each row with an absent id or sequence
  // on either side is accepted.
  const std::vector<Row> rows = {
      {5, 3, 5, 3, false},
      {5, 3, 5, 2, false},
      {5, 3, 5, 4, true},
      {5, 3, 4, 1, true},
      {5, 3, std::nullopt, 1, true},
      {5, 3, 5, std::nullopt, true},
      {std::nullopt, 3, 5, 1, true},
      {5, std::nullopt, 5, 1, true},
  };
  for (const Row& row : rows) {
    const auto model = makeModel(row.modelRequest, row.modelSequence);
    EXPECT_EQ(model.shouldAccept(row.request, row.sequence), row.expected);
  }
}

TEST(DiffOverlayViewModel, UpdateCarryOver) {
  struct Row {
    const char* name;
    bool loadingBefore;
    bool queuedBefore;
    bool expectedQueued;
  };
  const std::vector<Row> rows = {
      {"queued while loading survives", true, true, true},
      {"queued while not loading is cleared", false, true, false},
      {"nothing queued", true, false, false},
  };
  // Every flag is set first so the update shows what it resets (applying, failed), what it keeps
  // (liked), and that a queued apply survives only if it was queued while loading.
  for (const Row& row : rows) {
    auto model = makeModel(1, 1, row.loadingBefore);
    model.setApplyQueued(row.queuedBefore);
    model.setIsApplying(true);
    model.setApplyFailed(true);
    model.setIsLiked(true);
    DiffOverlayViewModel::Update update;
    update.title = "Review changes for Mail";
    update.requestId = 1;
    update.sequence = 2;
    update.lines = DiffEngine::diffLines("a", "b");
    EXPECT_TRUE(model.applyUpdate(update)) << row.name;
    EXPECT_EQ(model.applyQueued(), row.expectedQueued) << row.name;
    EXPECT_FALSE(model.isApplying());
    EXPECT_FALSE(model.applyFailed());
    EXPECT_TRUE(model.isLiked());
    EXPECT_EQ(model.finalText(), "b");
  }
}

TEST(DiffOverlayViewModel, ALoadingUpdateLeavesARetryableStatusOnScreen) {
  auto model = makeModel(7, 1);
  model.setStatusMessage(QStringLiteral("Try again later"));
  model.setIsRetryableStatus(true);
  DiffOverlayViewModel::Update loading;
  loading.requestId = 7;
  loading.sequence = 2;
  loading.isContentLoading = true;
  QSignalSpy changed(&model, &DiffOverlayViewModel::changed);
  // The same request coming back as loading is refused while a retryable status is up, and the
  // refusal emits nothing.
  EXPECT_FALSE(model.applyUpdate(loading));
  EXPECT_EQ(changed.count(), 0);
  loading.requestId = 8;  // another request replaces it
  EXPECT_TRUE(model.applyUpdate(loading));
  EXPECT_TRUE(model.isContentLoading());
}

TEST(DiffOverlayViewModel, SignalsOnlyRealChanges) {
  auto model = makeModel(1, 1);
  QSignalSpy title(&model, &DiffOverlayViewModel::titleChanged);
  QSignalSpy lines(&model, &DiffOverlayViewModel::linesChanged);
  model.setTitle("Review changes");
  EXPECT_EQ(title.count(), 0);
  model.setTitle("Other");
  EXPECT_EQ(title.count(), 1);

  // A random id matches no segment, so nothing changes or signals.
  model.replaceWithOriginal(QUuid::createUuid());
  EXPECT_EQ(lines.count(), 0);
  const DiffSegmentItem added = model.lines()[0].items[2];
  ASSERT_TRUE(added.segment.isAdded());
  model.replaceWithOriginal(added.id);
  EXPECT_EQ(lines.count(), 1);
  EXPECT_EQ(model.finalText(), "The cat sat.");
}

}  // namespace
}  // namespace zq
