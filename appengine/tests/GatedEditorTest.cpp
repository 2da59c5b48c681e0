#include "appengine/editing/GatedEditor.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each commit as "target/sequence" with its time since the clock started.
class RecordingEditor : public Vortan::Deprecated::GatedEditor
{
public:
    explicit RecordingEditor(int holdOffMs = HoldOffMs) : GatedEditor(nullptr, holdOffMs) { clock.start(); }

    std::vector<std::string> commits;
    std::vector<qint64> commitTimesMs;
    QElapsedTimer clock;

protected:
    bool apply(int target, uint32_t sequence) override
    {
        commits.push_back(std::to_string(target) + "/" + std::to_string(sequence));
        commitTimesMs.push_back(clock.elapsed());
        return true;
    }
};

TEST(GatedEditorTest, ChangesWithinTheDelayGiveOneCommitAfterTheFirst)
{
    RecordingEditor editor;
    editor.setTarget(1);
    editor.commits.clear();
    editor.clock.restart();
    for (int change = 0; change < 10; ++change) {
        editor.scheduleCommit(200);
        QTest::qWait(10);
    }
    ASSERT_TRUE(editor.commits.empty()) << "committed before its delay";
    QTest::qWait(400);
    ASSERT_EQ(editor.commits, (std::vector<std::string>{"1/1"}));
    // Timed from the first change (about 200 ms), not from the last one (about 300 ms); coarse
    // timers may fire up to 5 % early.
    EXPECT_GE(editor.commitTimesMs[0], 190);
    EXPECT_LT(editor.commitTimesMs[0], 290);
    EXPECT_FALSE(editor.commitPending());
}

TEST(GatedEditorTest, TargetChangeCommitsThePendingChangeFirst)
{
    RecordingEditor editor;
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

TEST(GatedEditorTest, SameTargetChangesNothing)
{
    RecordingEditor editor;
    editor.setTarget(0);
    EXPECT_EQ(editor.sequence(), 0u);
    editor.scheduleCommit(10000);
    editor.setTarget(0);
    EXPECT_TRUE(editor.commitPending());
    EXPECT_TRUE(editor.commits.empty());
}

TEST(GatedEditorTest, SequenceHoldsWithinTheHoldOffAndMovesOnAfterIt)
{
    RecordingEditor editor(300);
    editor.setTarget(1);
    editor.commitNow();
    QTest::qWait(100);
    editor.commitNow(); // within the hold-off: same burst, and the hold-off starts again
    QTest::qWait(150);
    editor.commitNow();
    QTest::qWait(700);
    editor.commitNow(); // after the hold-off: the next burst
    EXPECT_EQ(editor.commits, (std::vector<std::string>{"1/1", "1/1", "1/1", "1/2"}));
}

TEST(GatedEditorTest, CommitNowCommitsAlsoWhenNothingWasScheduled)
{
    RecordingEditor editor;
    EXPECT_TRUE(editor.commitNow());
    EXPECT_EQ(editor.commits, (std::vector<std::string>{"0/0"}));
    editor.scheduleCommit(50);
    editor.commitNow();
    QTest::qWait(150);
    EXPECT_EQ(editor.commits, (std::vector<std::string>{"0/0", "0/0"})) << "the stopped delay committed again";
}

} // namespace
