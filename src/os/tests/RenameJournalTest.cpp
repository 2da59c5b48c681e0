/*
 * Checks that a save of several files and a sub-folder, made through a RenameJournal, ends as
 * wholly old or wholly new, whichever file call fails or kills it. The fixture writes the old
 * state, stages and commits the new one, and compares snapshots of the folder with the two
 * expected states. File calls go through a replaceable layer, so a test can count them, fail one
 * by its number or check their order and syncs. After a fault the folder is first recovered as on
 * a next open, and only then compared.
 */
#include "os/files/RenameJournal.h"

#include "os/files/DurableFile.h"

#include "testing/FaultyFileCalls.h"
#include "testing/Files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using testing_support::FaultyFileCalls;
using testing_support::folderSnapshot;
using testing_support::writeFileBytes;
using Snapshot = std::map<QString, QByteArray>;

// Commit and recovery must be given the same name, or recovery would not find the journal that the
// save left.
const QString JournalName = QStringLiteral("index.journal");

// A folder saved as its own files: two files replaced, a sub-folder replaced by a new one, an old
// file of another kind removed, and an index renamed in last.
class RenameJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath("db");
    }

    // Removes whatever an earlier round left, so that each round of the fault loops starts from
    // the same folder.
    void writeOld()
    {
        ASSERT_TRUE(RenameJournal::removeTree(m_folder));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        // A key ending in a slash stands for a folder. The map is sorted, so "sub/" comes before
        // "sub/0.bin" and the folder exists when its file is written.
        for (const auto &entry : oldState()) {
            if (entry.first.endsWith('/'))
                ASSERT_TRUE(QDir(m_folder).mkpath(entry.first));
            else
                ASSERT_TRUE(writeFileBytes(path(entry.first), entry.second));
        }
    }

    static Snapshot oldState()
    {
        return {{"a.bin", "old a"},     {"b.bin", "old b"}, {"c.txt", "old c, other kind"},
                {"index", "old index"}, {"sub/", ""},       {"sub/0.bin", "old 0"}};
    }
    static Snapshot newState()
    {
        return {{"a.bin", "new a"}, {"b.bin", "new b"},     {"c.bin", "new c"},    {"index", "new index"},
                {"sub/", ""},       {"sub/0.bin", "new 0"}, {"sub/1.bin", "new 1"}};
    }

    QString path(const QString &relative) const { return QDir(m_folder).filePath(relative); }

    // Stages the new state the way a database save does; false when a step before commit failed.
    bool stageAndCommit(RenameJournal::Result &result)
    {
        RenameJournal journal(m_folder, JournalName);
        // Writes the content to a temporary file and stages its rename to the target. The target
        // keeps its old content until the journal commits. An empty path from finishTemporary
        // means failure, and then nothing is staged.
        auto stageFile = [&](RenameJournal &into, const QString &target, const QByteArray &content) {
            DurableFile file(target);
            if (!file.open() || file.device().write(content) != content.size())
                return false;
            const QString temporary = file.finishTemporary();
            if (temporary.isEmpty())
                return false;
            into.stage(temporary, target);
            return true;
        };
        if (!stageFile(journal, path("a.bin"), "new a") || !stageFile(journal, path("b.bin"), "new b") ||
            !stageFile(journal, path("c.bin"), "new c"))
            return false;
        // The new sub-folder is filled under a temporary name, so the old one stays whole
        // meanwhile. The mkdir goes through fileCalls, which lets the tests fail or kill this step
        // too.
        const QString building = DurableFile::temporaryPathFor(path("sub"));
        if (fileCalls().mkdir(QFile::encodeName(building).constData(), 0777) != 0)
            return false;
        {
            RenameJournal inFolder(building, QString());
            if (!stageFile(inFolder, building + "/0.bin", "new 0") ||
                !stageFile(inFolder, building + "/1.bin", "new 1") || !inFolder.moveInTemporaryFolder()) {
                // The folder is not staged in the outer journal yet, so a failure here has to
                // remove it directly.
                RenameJournal::removeTree(building);
                return false;
            }
        }
        const QString away = DurableFile::temporaryPathFor(path("sub"));
        // The order matters: the old folder must leave the name "sub" before the new one takes it,
        // since a rename onto a folder with files in it fails. The old folder is removed under its
        // temporary name.
        journal.stage(path("sub"), away);
        journal.addRemoval(away);
        journal.stage(building, path("sub"));
        journal.addRemoval(path("c.txt"));
        if (!stageFile(journal, path("index"), "new index"))
            return false;
        // The outcome of the commit goes into result; the return value only says that the commit
        // was reached.
        result = journal.commit();
        return true;
    }

    // What a reader finds after the next open: the journal finished, leftovers removed.
    Snapshot reopened()
    {
        QString error;
        EXPECT_TRUE(RenameJournal::recover(m_folder, JournalName, &error)) << error.toStdString();
        RenameJournal::removeLeftovers(m_folder);
        return folderSnapshot(m_folder);
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(RenameJournalTest, ACommitPutsEverythingInPlace)
{
    writeOld();
    RenameJournal::Result result = RenameJournal::Result::NotWritten;
    // With no failure set, this only watches the calls, for violations of its rules and for
    // folders left without a sync.
    FaultyFileCalls checked;
    {
        ScopedFileCalls installed(checked);
        ASSERT_TRUE(stageAndCommit(result));
    }
    EXPECT_EQ(result, RenameJournal::Result::Written);
    EXPECT_TRUE(checked.violations().empty()) << checked.violations().front();
    EXPECT_TRUE(checked.unsyncedFolders().empty()) << checked.unsyncedFolders().front();
    EXPECT_EQ(folderSnapshot(m_folder), newState()) << testing_support::describeSnapshot(folderSnapshot(m_folder));
}

// Every call of the save fails in turn: a reported success is the new state; otherwise the next
// open finds the old state or the new one, whole, and nothing else.
TEST_F(RenameJournalTest, EachFailedCallLeavesTheOldOrTheNewState)
{
    writeOld();
    // A save without faults gives the number of calls, and the loop below then fails call 1, call
    // 2 and so on up to that number.
    int calls = 0;
    {
        FaultyFileCalls counting;
        ScopedFileCalls installed(counting);
        RenameJournal::Result result;
        ASSERT_TRUE(stageAndCommit(result));
        calls = counting.calls();
    }
    std::map<std::string, int> outcomes;
    for (int call = 1; call <= calls; ++call) {
        writeOld();
        FaultyFileCalls faulty;
        faulty.failAt(call);
        RenameJournal::Result result = RenameJournal::Result::NotWritten;
        bool staged = false;
        {
            ScopedFileCalls installed(faulty);
            staged = stageAndCommit(result);
        }
        SCOPED_TRACE(faulty.injected());
        EXPECT_TRUE(faulty.violations().empty()) << faulty.violations().front();
        if (staged && result == RenameJournal::Result::Written) {
            EXPECT_TRUE(faulty.unsyncedFolders().empty()) << "a failed sync was reported as written";
            EXPECT_EQ(folderSnapshot(m_folder), newState());
        }
        const Snapshot after = reopened();
        // Without a commit, or with NotWritten, the old state must be back. Any other result
        // promises the new state: Written at once, the rest after recovery has finished the
        // journal.
        if (!staged || result == RenameJournal::Result::NotWritten) {
            EXPECT_EQ(after, oldState()) << testing_support::describeSnapshot(after);
            ++outcomes["old"];
        } else {
            EXPECT_EQ(after, newState()) << testing_support::describeSnapshot(after);
            ++outcomes[result == RenameJournal::Result::Written ? "new" : "new after recovery"];
        }
    }
    // Both must have occurred, or the loop would not have tested failures on either side of the
    // point where the journal takes effect.
    EXPECT_GT(outcomes["old"], 0);
    EXPECT_GT(outcomes["new after recovery"], 0);
}

TEST_F(RenameJournalTest, AKilledSaveLeavesTheOldOrTheNewState)
{
    int kills = 0;
    std::map<std::string, int> outcomes;
    // The number of calls is not counted first: the call to be killed moves up by one until a save
    // runs to its end. The result of the save is ignored, as only the folder shows what a killed
    // save left.
    for (int call = 1;; ++call) {
        writeOld();
        const bool killed = testing_support::runKilledAt(call, [&] {
            RenameJournal::Result result;
            stageAndCommit(result);
        });
        const Snapshot after = reopened();
        EXPECT_TRUE(after == oldState() || after == newState())
            << "killed at call " << call << ": " << testing_support::describeSnapshot(after);
        ++outcomes[after == oldState() ? "old" : "new"];
        if (!killed)
            break;
        ++kills;
    }
    EXPECT_GT(kills, 20);
    EXPECT_GT(outcomes["old"], 0);
    // The last round is not killed and ends in the new state, which already gives 1. More than 1
    // means that at least one killed save was completed by recovery or had already finished its
    // renames.
    EXPECT_GT(outcomes["new"], 1);
}

TEST_F(RenameJournalTest, ADamagedOrEscapingJournalIsNotFollowed)
{
    writeOld();
    ASSERT_TRUE(writeFileBytes(path(JournalName), "not a journal"));
    QString error;
    EXPECT_FALSE(RenameJournal::recover(m_folder, JournalName, &error));
    EXPECT_FALSE(error.isEmpty());

    // A journal naming a path outside its folder is refused before anything moves.
    ASSERT_TRUE(writeFileBytes(m_dir.filePath("outside"), "keep"));
    QByteArray bytes;
    {
        QDataStream data(&bytes, QIODevice::WriteOnly);
        // A journal built by hand, with one rename from a.bin to the file "outside" beside the
        // folder. The two checks at the end look at both ends of that rename.
        data << quint32(0x434A524E) << quint32(1) << quint32(1) << QString("a.bin") << QString("../outside")
             << quint32(0);
    }
    ASSERT_TRUE(writeFileBytes(path(JournalName), bytes));
    EXPECT_FALSE(RenameJournal::recover(m_folder, JournalName, &error));
    EXPECT_EQ(testing_support::readFileBytes(m_dir.filePath("outside")), "keep");
    EXPECT_EQ(testing_support::readFileBytes(path("a.bin")), "old a");
}

TEST_F(RenameJournalTest, AnUncommittedJournalRemovesItsTemporaries)
{
    writeOld();
    {
        RenameJournal journal(m_folder, JournalName);
        DurableFile file(path("a.bin"));
        ASSERT_TRUE(file.open());
        file.device().write("new a");
        // From here the journal has to clean up the temporary file. The scope ends without a
        // commit, so its destructor must remove the file before the snapshot is taken.
        journal.stage(file.finishTemporary(), path("a.bin"));
    }
    EXPECT_EQ(folderSnapshot(m_folder), oldState());
}

} // namespace
