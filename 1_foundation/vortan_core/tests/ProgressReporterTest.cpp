/*
 * Drives a progress reporter through nested stages and compares the exact (done, total) pairs and
 * texts that reach its callbacks. Stages form a stack: beginning one opens a level, advancing or
 * setting a position moves the innermost, and ending it closes that level. The position of an
 * inner stage is folded into the current step of the stage around it, so the callback sees one
 * fraction of the whole. A total of 0 stands for a stage of unknown length. The recorder empties
 * its list on reading, so a check covers only what happened since the previous read.
 */
#include "vortan_core/ProgressReporter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Report = std::pair<uint64_t, uint64_t>;
using Reports = std::vector<Report>;

// A reporter whose progress reports are collected; reports() hands out and forgets them.
class ProgressRecorder
{
public:
    // Without withText the reporter gets no text callback at all, so the progress tests also run
    // with that callback missing. Both callbacks write into this object through the captured
    // pointer, which ties the recorder to its address.
    explicit ProgressRecorder(bool withText = false)
        : reporter([this](uint64_t done, uint64_t total, void *) { m_reports.emplace_back(done, total); },
                   withText ? ProgressReporter::TextCallback([this](const QString &text, const QString &detail,
                                                                    void *) { texts.push_back(text + "|" + detail); })
                            : nullptr)
    { }
    Reports reports() { return std::exchange(m_reports, {}); }

    ProgressReporter reporter;
    QStringList texts;

private:
    Reports m_reports;
};

// A stage of n steps moves between positions 1 and n - 1 by itself; position n is reported only by
// its end.
TEST(ProgressReporterTest, PlainStage)
{
    ProgressRecorder r;
    r.reporter.beginStage(2);
    EXPECT_EQ(r.reports(), (Reports{{0, 2}}));
    r.reporter.advance(1);
    EXPECT_EQ(r.reports(), (Reports{{1, 2}}));
    // Would reach 2 of 2, but the position is held at 1, where it already stands, so nothing is
    // reported.
    r.reporter.advance(1);
    EXPECT_EQ(r.reports(), Reports()) << "capped at the last step";
    r.reporter.setPosition(0);
    r.reporter.setPosition(2);
    r.reporter.advance(0);
    EXPECT_EQ(r.reports(), Reports()) << "position 0, the count and no step are ignored";
    r.reporter.endStage();
    EXPECT_EQ(r.reports(), (Reports{{2, 2}}));
    EXPECT_EQ(r.reporter.stageCount(), 0u);
    // Ending or advancing with no stage open must be harmless, and the count must not drop below
    // zero.
    r.reporter.endStage();
    r.reporter.advance(1);
    EXPECT_EQ(r.reports(), Reports()) << "nothing open";
}

TEST(ProgressReporterTest, NestedStagesFoldIntoOneFraction)
{
    ProgressRecorder r;
    r.reporter.beginStage(2);
    // Throws away the {0, 2} of the outer begin, so the next check sees only what the nested stage
    // causes.
    r.reports();
    r.reporter.beginStage(3);
    EXPECT_EQ(r.reports(), Reports()) << "0 of the whole is not reported by a nested stage";
    // Outer position 0 of 2, inner 1 of 3: (0 + 1/3) / 2 = 1/6.
    r.reporter.advance(1);
    EXPECT_EQ(r.reports(), (Reports{{1, 6}}));
    // The inner end counts as 3 of 3, giving (0 + 3/3) / 2 = 3/6. The fraction is not reduced, so
    // the total remains the product of both step counts.
    r.reporter.endStage();
    EXPECT_EQ(r.reports(), (Reports{{3, 6}}));
    // With only the outer stage open the total falls back to 2. The outer position moves only
    // here: ending the inner stage did not advance it.
    r.reporter.advance(1);
    EXPECT_EQ(r.reports(), (Reports{{1, 2}}));
    // The outer stage stands at its last step, so the inner end would amount to (1 + 3/3) / 2, the
    // whole, which is left for the outer end to report.
    r.reporter.beginStage(3);
    r.reporter.endStage();
    EXPECT_EQ(r.reports(), Reports()) << "only the outermost stage's begin reports; 100 % of the whole is not "
                                         "reported with two stages open";
}

TEST(ProgressReporterTest, WorkedExamples)
{
    ProgressRecorder plain;
    plain.reporter.beginStage(4);
    plain.reporter.setPosition(1);
    plain.reporter.beginStage(10);
    // Step 1 of 4 plus 3 of 10 within it: (1 * 10 + 3) / (4 * 10) = 13/40.
    plain.reporter.setPosition(3);
    EXPECT_EQ(plain.reports().back(), Report(13, 40));

    ProgressRecorder weighted;
    // The weights sum to 4, so finishing the first step is worth 1/4 and the second step covers
    // the other 3/4.
    weighted.reporter.beginWeightedStage({1, 3});
    weighted.reporter.advance(1);
    EXPECT_EQ(weighted.reports().back(), Report(1, 4));
    weighted.reporter.beginStage(10);
    // The inner half fills half of a step of weight 3: (1 * 10 + 3 * 5) / (4 * 10) = 25/40.
    weighted.reporter.setPosition(5);
    EXPECT_EQ(weighted.reports().back(), Report(25, 40)) << "(1 + 3 * 5 / 10) / 4";
    weighted.reporter.endStage();
    weighted.reporter.advance(5);
    EXPECT_EQ(weighted.reports(), Reports()) << "the inner end is 100 %, then no move past the last step";

    // Weights deeper down scale by every weight above them.
    ProgressRecorder deep;
    deep.reporter.beginWeightedStage({1, 3});
    deep.reporter.advance(1);
    deep.reporter.beginWeightedStage({1, 1});
    // The total is the product of the weight sums, 4 * 2 = 8, and the done part is 1 * 2 + 3 * 1 =
    // 5.
    deep.reporter.advance(1);
    EXPECT_EQ(deep.reports().back(), Report(5, 8)) << "(1 + 3 * 1/2) / 4";
}

TEST(ProgressReporterTest, IndeterminateStages)
{
    ProgressRecorder r;
    // With no known total the reports carry 0 as total and the bare counter as done.
    r.reporter.beginIndeterminateStage();
    EXPECT_EQ(r.reports(), (Reports{{0, 0}}));
    for (int i = 0; i < 5; ++i)
        r.reporter.advance(1);
    EXPECT_EQ(r.reports(), (Reports{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));

    // A stage begun inside only nests; its end undoes that and leaves the stage open.
    r.reporter.beginStage(10);
    r.reports();
    EXPECT_EQ(r.reporter.stageCount(), 1u);
    // Undoes the nested begin only. A second end is needed to close the indeterminate stage
    // itself.
    r.reporter.endStage();
    EXPECT_EQ(r.reporter.stageCount(), 1u);
    EXPECT_EQ(r.reports(), Reports());
    r.reporter.setPosition(7);
    EXPECT_EQ(r.reports(), (Reports{{7, 0}})) << "no cap on an indeterminate stage";
    r.reporter.endStage();
    EXPECT_EQ(r.reporter.stageCount(), 0u);

    // Inside a determinate stage, an indeterminate one reports its own counter.
    ProgressRecorder nested;
    nested.reporter.beginStage(3);
    nested.reporter.beginIndeterminateStage();
    // The outer count of 3 does not enter the report, as a counter without a total cannot be
    // turned into a fraction.
    nested.reporter.advance(2);
    EXPECT_EQ(nested.reports().back(), Report(2, 0));
}

// Zero steps and an empty weight list must neither divide by zero nor leave a stage behind.
TEST(ProgressReporterTest, StagesWithoutSteps)
{
    ProgressRecorder r;
    r.reporter.beginStage(0);
    r.reports();
    r.reporter.advance(3);
    EXPECT_EQ(r.reports(), Reports());
    r.reporter.endStage();
    r.reporter.beginWeightedStage({});
    r.reporter.endStage();
    EXPECT_EQ(r.reporter.stageCount(), 0u);
}

TEST(ProgressReporterTest, WithoutProgressCallbackNothingOpens)
{
    ProgressReporter reporter(nullptr, nullptr);
    reporter.beginStage(3);
    EXPECT_EQ(reporter.stageCount(), 0u);
    reporter.advance(1);
    reporter.endStage();
    int calls = 0;
    // The steps are the caller's work, so they must run even when nobody listens to progress.
    reporter.runSteps({[&] { ++calls; }, [&] { ++calls; }});
    EXPECT_EQ(calls, 2);
}

TEST(ProgressReporterTest, DestroyingWithAStageOpenReportsCompletion)
{
    // Declared outside the inner block because the reporter's destructor still appends to it.
    Reports reports;
    {
        ProgressReporter reporter([&](uint64_t done, uint64_t total, void *) { reports.emplace_back(done, total); });
        reporter.beginStage(4);
        reporter.beginStage(2);
    }
    // Destruction with two stages open gives a single {1, 1}, not one completion for each stage.
    // The nested begin adds no report.
    EXPECT_EQ(reports, (Reports{{0, 4}, {1, 1}}));
}

TEST(ProgressReporterTest, RunStepsClosesItsStageOnEveryExit)
{
    ProgressRecorder r;
    std::vector<int> calls;
    // {0, 2} comes from opening the stage, {1, 2} follows the first step and {2, 2} marks its end.
    r.reporter.runSteps({[&] { calls.push_back(1); }, [&] { calls.push_back(2); }});
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.reports(), (Reports{{0, 2}, {1, 2}, {2, 2}}));

    // The exception must reach the caller, and the stage must still be closed, or later progress
    // would be folded into a stage that no longer runs.
    EXPECT_THROW(r.reporter.runSteps({[] {}, [] { throw std::runtime_error("step failed"); }}), std::runtime_error);
    EXPECT_EQ(r.reporter.stageCount(), 0u);
}

TEST(ProgressReporterTest, TextReports)
{
    // Only its address matters: the reporter hands this pointer through to both callbacks, as the
    // loop at the end checks.
    int userData = 0;
    std::vector<void *> seen;
    QStringList texts;
    ProgressReporter reporter([&](uint64_t, uint64_t, void *data) { seen.push_back(data); },
                              [&](const QString &text, const QString &detail, void *data) {
                                  seen.push_back(data);
                                  texts << text + "|" + detail;
                              },
                              &userData);
    // Texts are reported without a stage open, and each report carries both parts, with the detail
    // still empty here.
    reporter.setText("Open Project");
    reporter.setDetailText("Opening show...");
    EXPECT_EQ(texts, (QStringList{"Open Project|", "Open Project|Opening show..."}));
    reporter.beginStage(2);
    EXPECT_EQ(texts.size(), 3) << "the outermost stage's begin reports the texts";
    // Suppression holds back the report, not the change: text() returns the new value, and the
    // next report after lifting it shows "hidden".
    reporter.setTextReportsSuppressed(true);
    reporter.setText("hidden");
    EXPECT_EQ(texts.size(), 3);
    EXPECT_EQ(reporter.text(), "hidden");
    reporter.setTextReportsSuppressed(false);
    reporter.setDetailText("shown");
    EXPECT_EQ(texts.back(), "hidden|shown");
    for (void *data : seen)
        EXPECT_EQ(data, &userData);
}

TEST(ProgressReporterTest, InitialDelayHoldsReportsBack)
{
    ProgressRecorder r(true);
    // The second argument delays reports for far longer than the test runs, so even the usual {0,
    // 4} at the begin is held back.
    r.reporter.beginStage(4, 60000);
    r.reporter.advance(1);
    r.reporter.setText("Saving");
    EXPECT_EQ(r.reports(), Reports());
    EXPECT_TRUE(r.texts.isEmpty());
    r.reporter.endStage();
    // Once the outer stage is gone the delay no longer applies; the held-back text comes first.
    r.reporter.beginStage(2);
    EXPECT_EQ(r.reports(), (Reports{{0, 2}}));
    // The same text arrives twice: once as the held-back report and once from the begin of the new
    // outermost stage.
    EXPECT_EQ(r.texts, (QStringList{"Saving|", "Saving|"}));
}

TEST(ProgressReporterTest, CancelFlagIsSharedAcrossThreads)
{
    ProgressReporter owner;
    ProgressReporter task;
    // Both reporters now refer to one flag, so a cancel or a reset through either is seen by the
    // other.
    task.setCancelFlag(owner.cancelFlag());
    EXPECT_FALSE(task.isCancelled());
    std::thread canceller([&] { owner.cancel(); });
    // Joining orders the cancel before the check below, so the result does not depend on timing.
    canceller.join();
    EXPECT_TRUE(task.isCancelled());
    task.resetCancel();
    EXPECT_FALSE(owner.isCancelled());

    task.setCancelFlag(nullptr);
    task.cancel();
    EXPECT_FALSE(task.isCancelled()) << "without a flag cancel does nothing";
}

} // namespace
