/*
 * Checks what a folder save through a rename journal leaves on disk after a success, a failed file
 * call, a killed process or a journal that must be refused. The fixture writes a known old folder,
 * stages a known new one and commits it; whole-folder snapshots are then compared with those two
 * states. Interrupted saves are judged after a reopening, which recovers the journal first and
 * removes leftovers second. Where single file calls matter, the save alone runs under replaced
 * calls that count them, fail one by number or record violations.
 */
#include "os/files/RenameJournal.h"

#include "os/files/DurableFile.h"

#include "testing/FaultyFileCalls.h"
#include "testing/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using testing_support::FaultyFileCalls;
using testing_support::folderSnapshot;
using testing_support::writeFileBytes;
using Snapshot = std::map<QString, QByteArray>;

// Writer and recover() have to agree on this name, or a pending commit is not found. Neither
// expected state lists the file.
const QString JournalName = QStringLiteral("index.journal");

// A folder saved as its own files: two files replaced, a sub-folder replaced by a new one, an old
// file of another kind removed, and an index renamed in last.
class RenameJournalTest : public ::testing::Test
{
protected:
    // The folder under test is a child of the temporary directory, so that a test can put a file
    // beside it and see whether a journal reaches out. It does not exist until writeOld() makes
    // it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath("db");
    }

    // Clearing the tree first makes this repeatable in a loop: temporaries and a journal of the
    // round before are gone. The map is sorted, so "sub/" comes before "sub/0.bin" and the folder
    // exists when its file is written.
    void writeOld()
    {
        ASSERT_TRUE(RenameJournal::removeTree(m_folder));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        for (const auto &entry : oldState()) {
            if (entry.first.endsWith('/'))
                ASSERT_TRUE(QDir(m_folder).mkpath(entry.first));
            else
                ASSERT_TRUE(writeFileBytes(path(entry.first), entry.second));
        }
    }

    // A key ending in a slash is a folder with an empty value; the others are files with their
    // content.
    static Snapshot oldState()
    {
        return {{"a.bin", "old a"},     {"b.bin", "old b"}, {"c.txt", "old c, other kind"},
                {"index", "old index"}, {"sub/", ""},       {"sub/0.bin", "old 0"}};
    }
    // Has to match byte for byte what stageAndCommit() writes. Files present in both states have
    // equal sizes ("old a" and "new a" are 5 bytes each), so a size alone never tells old from
    // new.
    static Snapshot newState()
    {
        return {{"a.bin", "new a"}, {"b.bin", "new b"},     {"c.bin", "new c"},    {"index", "new index"},
                {"sub/", ""},       {"sub/0.bin", "new 0"}, {"sub/1.bin", "new 1"}};
    }

    QString path(const QString &relative) const { return QDir(m_folder).filePath(relative); }

    // Stages the new state the way a database save does; false when a step before commit failed.
    bool stageAndCommit(RenameJournal::Result &result)
    {
        // A return before commit() destroys this journal uncommitted, and the temporaries staged
        // in it go too. That is how a save that stops early still leaves the old state.
        RenameJournal journal(m_folder, JournalName);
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
        // The new sub-folder is filled under a temporary name, so the old one stays whole until
        // the commit.
        const QString building = DurableFile::temporaryPathFor(path("sub"));
        if (fileCalls().mkdir(QFile::encodeName(building).constData(), 0777) != 0)
            return false;
        {
            // This inner journal is never committed. It only gives the files their final names
            // inside a folder that is itself still temporary.
            RenameJournal inFolder(building, QString());
            if (!stageFile(inFolder, building + "/0.bin", "new 0") ||
                !stageFile(inFolder, building + "/1.bin", "new 1") || !inFolder.moveInTemporaryFolder()) {
                // The outer journal does not know the folder yet and could not clean it up, so it
                // is removed here.
                RenameJournal::removeTree(building);
                return false;
            }
        }
        // A rename cannot replace a folder that has entries. The old one therefore moves to a
        // second temporary name before the new one takes its place, and the stage() calls have to
        // keep that order. The folder moved away holds only old files and is listed for removal.
        const QString away = DurableFile::temporaryPathFor(path("sub"));
        journal.stage(path("sub"), away);
        journal.addRemoval(away);
        journal.stage(building, path("sub"));
        journal.addRemoval(path("c.txt"));
        if (!stageFile(journal, path("index"), "new index"))
            return false;
        // True means only that commit() ran; how it ended is in result. On an early false, result
        // keeps the caller's value.
        result = journal.commit();
        return true;
    }

    // The file calls of a whole save, in order.
    std::vector<std::string> callsOfASave()
    {
        // Leaves the new state in the folder, so a caller has to write the old one again before
        // its next save.
        FaultyFileCalls counting;
        ScopedFileCalls installed(counting);
        RenameJournal::Result result;
        EXPECT_TRUE(stageAndCommit(result));
        return counting.trace();
    }

    // What a reader finds after the next open: the journal finished, leftovers removed.
    Snapshot reopened()
    {
        // Recovery comes first because a pending journal still needs its staged temporaries. It
        // has to succeed without a journal too, as after a save that stopped while staging.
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
    // A save without faults gives the number of calls, counted from 1 for failAt(). If it makes
    // 40, the loop runs 40 saves and fails call 1, then call 2, up to call 40.
    const int calls = int(callsOfASave().size());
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
        // Written promises the finished state by itself, so this is checked before reopened()
        // could repair anything.
        if (staged && result == RenameJournal::Result::Written) {
            EXPECT_TRUE(faulty.unsyncedFolders().empty()) << "a failed sync was reported as written";
            EXPECT_EQ(folderSnapshot(m_folder), newState());
        }
        const Snapshot after = reopened();
        // A save stopped while staging and a NotWritten commit must both come back as the old
        // state. Any other result, Pending included, must come back as the new one.
        if (!staged || result == RenameJournal::Result::NotWritten) {
            EXPECT_EQ(after, oldState()) << testing_support::describeSnapshot(after);
            ++outcomes["old"];
        } else {
            EXPECT_EQ(after, newState()) << testing_support::describeSnapshot(after);
            ++outcomes[result == RenameJournal::Result::Written ? "new" : "new after recovery"];
        }
    }
    // These counts keep the loop from passing emptily: some fault has to strike before the point
    // of no return and some other after it.
    EXPECT_GT(outcomes["old"], 0);
    EXPECT_GT(outcomes["new after recovery"], 0);
}

// Kills the save at call 1, 2, 3 and so on, until the number lies past the last call and the save
// runs through. A kill runs no destructors, so temporaries stay behind for the reopening to deal
// with. No result can be reported, hence either whole state is accepted.
TEST_F(RenameJournalTest, AKilledSaveLeavesTheOldOrTheNewState)
{
    int kills = 0;
    std::map<std::string, int> outcomes;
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
    // The complete save that ends the loop already adds 1, so more than 1 means that a killed save
    // came out new as well.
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
    // The layout is the one AJournalOfTheFirstFormatIsFinished uses with success, so it is the
    // path that causes the refusal: one rename from a.bin to ../outside and no removals.
    QByteArray bytes;
    {
        QDataStream data(&bytes, QIODevice::WriteOnly);
        data << quint32(0x434A524E) << quint32(1) << quint32(1) << QString("a.bin") << QString("../outside")
             << quint32(0);
    }
    ASSERT_TRUE(writeFileBytes(path(JournalName), bytes));
    EXPECT_FALSE(RenameJournal::recover(m_folder, JournalName, &error));
    EXPECT_EQ(testing_support::readFileBytes(m_dir.filePath("outside")), "keep");
    EXPECT_EQ(testing_support::readFileBytes(path("a.bin")), "old a");
}

// A journal an earlier build left, which names the renames only, is finished.
TEST_F(RenameJournalTest, AJournalOfTheFirstFormatIsFinished)
{
    writeOld();
    ASSERT_TRUE(writeFileBytes(path("a.bin.AbCdEf.tmp"), "new a"));
    QByteArray bytes;
    {
        // One rename, a.bin.AbCdEf.tmp to a.bin, then one removal, c.txt; the checks below look
        // for the effect of both.
        QDataStream data(&bytes, QIODevice::WriteOnly);
        data << quint32(0x434A524E) << quint32(1) << quint32(1) << QString("a.bin.AbCdEf.tmp") << QString("a.bin")
             << quint32(1) << QString("c.txt");
    }
    ASSERT_TRUE(writeFileBytes(path(JournalName), bytes));
    QString error;
    EXPECT_TRUE(RenameJournal::recover(m_folder, JournalName, &error)) << error.toStdString();
    EXPECT_EQ(testing_support::readFileBytes(path("a.bin")), "new a");
    EXPECT_FALSE(QFileInfo::exists(path("c.txt")));
    EXPECT_FALSE(QFileInfo::exists(path(JournalName)));
}

// A journal whose staged file is gone while its target still holds the old file cannot be
// finished: making the other renames, and removing the temporaries left, would mix old files
// with new ones. The old files are of the same size as the new ones, and older.
TEST_F(RenameJournalTest, AStagedFileThatIsGoneIsNotTakenForARenameMade)
{
    // Sizes are equal in both states, so the modification time is what separates an old file from
    // one staged moments ago.
    const auto writeAgedOld = [&] {
        writeOld();
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        for (const auto &entry : oldState()) {
            if (!entry.first.endsWith('/')) {
                QFile file(path(entry.first));
                ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                            file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
            }
        }
    };
    writeAgedOld();
    // Finds the first traced call that starts with "rename " and ends with the full path of a.bin.
    // The trace counts from 0 and failAt() from 1: a match at index 11 is call 12.
    int renameOfA = 0;
    const std::vector<std::string> calls = callsOfASave();
    const std::string into = " -> " + path("a.bin").toStdString();
    for (size_t n = 0; n < calls.size() && renameOfA == 0; ++n) {
        if (calls[n].rfind("rename ", 0) == 0 && calls[n].size() > into.size() &&
            calls[n].compare(calls[n].size() - into.size(), into.size(), into) == 0)
            renameOfA = int(n) + 1;
    }
    ASSERT_GT(renameOfA, 0);
    // The counting save has put the new state in place, so the old one is written again.
    writeAgedOld();
    FaultyFileCalls faulty;
    faulty.failAt(renameOfA);
    RenameJournal::Result result = RenameJournal::Result::Written;
    {
        ScopedFileCalls installed(faulty);
        ASSERT_TRUE(stageAndCommit(result));
    }
    ASSERT_EQ(result, RenameJournal::Result::Pending);
    // The staged b.bin is lost.
    const QStringList temporaries = QDir(m_folder).entryList({QStringLiteral("b.bin.*.tmp")}, QDir::Files);
    ASSERT_EQ(temporaries.size(), 1);
    ASSERT_TRUE(QFile::remove(path(temporaries.front())));

    QString error;
    // A missing temporary with its target present looks like a rename already made, yet b.bin
    // still holds old data. Recovery must refuse as a whole: a.bin could still be renamed, but
    // would then stand beside an old b.bin.
    EXPECT_FALSE(RenameJournal::recover(m_folder, JournalName, &error));
    EXPECT_TRUE(error.contains("b.bin")) << error.toStdString();
    EXPECT_EQ(testing_support::readFileBytes(path("a.bin")), "old a");
    EXPECT_EQ(testing_support::readFileBytes(path("index")), "old index");
    EXPECT_FALSE(QFileInfo::exists(path("c.bin")));
    EXPECT_EQ(QDir(m_folder).entryList({QStringLiteral("a.bin.*.tmp")}, QDir::Files).size(), 1)
        << "the staged a.bin is kept";
}

// Staged paths relative to the current folder are taken from it; a path outside the journal's
// folder is refused before anything moves.
TEST_F(RenameJournalTest, ACommitTakesRelativePathsAndRefusesPathsOutsideItsFolder)
{
    writeOld();
    // Both names are made relative to the current folder, not to the journal's. The journal comes
    // in by reference because the ASSERT macros need a function returning void.
    const auto stageOne = [&](const QString &target, const QByteArray &content, RenameJournal &journal) {
        DurableFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_EQ(file.device().write(content), content.size());
        const QString temporary = file.finishTemporary();
        ASSERT_FALSE(temporary.isEmpty());
        journal.stage(QDir::current().relativeFilePath(temporary), QDir::current().relativeFilePath(target));
    };
    {
        RenameJournal journal(QDir::current().relativeFilePath(m_folder), JournalName);
        stageOne(path("a.bin"), "new a", journal);
        EXPECT_EQ(journal.commit(), RenameJournal::Result::Written) << journal.errorString().toStdString();
    }
    EXPECT_EQ(testing_support::readFileBytes(path("a.bin")), "new a");

    ASSERT_TRUE(writeFileBytes(m_dir.filePath("outside"), "keep"));
    {
        // The permitted rename is staged before the forbidden one, so an untouched b.bin shows
        // that all paths are checked before the first rename.
        RenameJournal journal(m_folder, JournalName);
        stageOne(path("b.bin"), "new b", journal);
        stageOne(m_dir.filePath("outside"), "replaced", journal);
        EXPECT_EQ(journal.commit(), RenameJournal::Result::NotWritten);
        EXPECT_FALSE(journal.errorString().isEmpty());
    }
    EXPECT_EQ(testing_support::readFileBytes(m_dir.filePath("outside")), "keep");
    EXPECT_EQ(testing_support::readFileBytes(path("b.bin")), "old b");
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(m_folder).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
}

// stage() hands the temporary over to the journal, whose destructor deletes it when commit() was
// not called. The inner scope makes that happen before the snapshot.
TEST_F(RenameJournalTest, AnUncommittedJournalRemovesItsTemporaries)
{
    writeOld();
    {
        RenameJournal journal(m_folder, JournalName);
        DurableFile file(path("a.bin"));
        ASSERT_TRUE(file.open());
        file.device().write("new a");
        journal.stage(file.finishTemporary(), path("a.bin"));
    }
    EXPECT_EQ(folderSnapshot(m_folder), oldState());
}

} // namespace
