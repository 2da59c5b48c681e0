#include "appengine/editing/GatedEditor.h"

#include "os/threads/WaitClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each commit as "target/sequence" with its time on the clock since the editor was made.
class RecordingEditor : public Vortan::Deprecated::GatedEditor
{
public:
    explicit RecordingEditor(WaitClock &clock, int holdOffMs = HoldOffMs)
        : GatedEditor(nullptr, holdOffMs, clock), m_clock(clock), m_startMs(clock.nowMs())
    { }

    std::vector<std::string> commits;
    std::vector<uint64_t> commitTimesMs;

protected:
    bool apply(int target, uint32_t sequence) override
    {
        commits.push_back(std::to_string(target) + "/" + std::to_string(sequence));
        commitTimesMs.push_back(m_clock.nowMs() - m_startMs);
        return true;
    }

private:
    WaitClock &m_clock;
    const uint64_t m_startMs;
};

// The editor's delays run on a clock the test moves: moving it posts the timers' checks, which
// the event loop then runs.
class GatedEditorTest : public testing::Test
{
protected:
    void advance(uint64_t ms)
    {
        clock.advanceMs(ms);
        QCoreApplication::processEvents();
    }

    ManualWaitClock clock;
};

TEST_F(GatedEditorTest, ChangesWithinTheDelayGiveOneCommitAfterTheFirst)
{
    RecordingEditor editor(clock);
    editor.setTarget(1);
    editor.commits.clear();
    editor.commitTimesMs.clear();
    for (int change = 0; change < 10; ++change) {
        editor.scheduleCommit(200);
        advance(10);
    }
    advance(99);
    ASSERT_TRUE(editor.commits.empty()) << "committed before its delay";
    advance(1);
    ASSERT_EQ(editor.commits, (std::vector<std::string>{"1/1"}));
    // Timed from the first change, not from the last one (which would be at 290 ms).
    EXPECT_EQ(editor.commitTimesMs[0], 200u);
    advance(200);
    EXPECT_EQ(editor.commits.size(), 1u);
    EXPECT_FALSE(editor.commitPending());
}

TEST_F(GatedEditorTest, TargetChangeCommitsThePendingChangeFirst)
{
    RecordingEditor editor(clock);
    editor.setTarget(3);
    editor.scheduleCommit(10000);
    EXPECT_TRUE(editor.commitPending());
    editor.setTarget(4);
    EXPECT_EQ(editor.commits, (std::vector<std::string>{"3/1"}));
    EXPECT_FALSE(editor.commitPending());
    EXPECT_EQ(editor.target(), 4);
    EXPECT_EQ(editor.sequence(), 2u);
    // Without a pending commit only the sequence moves on.
    editor.setTarget(5);
    EXPECT_EQ(editor.commits.size(), 1u);
    EXPECT_EQ(editor.sequence(), 3u);
}

TEST_F(GatedEditorTest, SameTargetChangesNothing)
{
    RecordingEditor editor(clock);
    editor.setTarget(0);
    EXPECT_EQ(editor.sequence(), 0u);
    editor.scheduleCommit(10000);
    editor.setTarget(0);
    EXPECT_TRUE(editor.commitPending());
    EXPECT_TRUE(editor.commits.empty());
}

TEST_F(GatedEditorTest, SequenceHoldsWithinTheHoldOffAndMovesOnAfterIt)
{
    RecordingEditor editor(clock, 300);
    editor.setTarget(1);
    editor.commitNow();
    advance(299);
    editor.commitNow(); // within the hold-off: same burst, and the hold-off starts again
    advance(299);
    editor.commitNow();
    advance(300);
    editor.commitNow(); // after the hold-off: the next burst
    EXPECT_EQ(editor.commits, (std::vector<std::string>{"1/1", "1/1", "1/1", "1/2"}));
}

TEST_F(GatedEditorTest, CommitNowCommitsAlsoWhenNothingWasScheduled)
{
    RecordingEditor editor(clock);
    EXPECT_TRUE(editor.commitNow());
    EXPECT_EQ(editor.commits, (std::vector<std::string>{"0/0"}));
    editor.scheduleCommit(50);
    editor.commitNow();
    advance(150);
    EXPECT_EQ(editor.commits, (std::vector<std::string>{"0/0", "0/0"})) << "the stopped delay committed again";
}

} // namespace
