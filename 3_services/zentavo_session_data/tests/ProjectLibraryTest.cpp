/*
 * Exercises the project list model, its file operations and its sorting and filtering proxy
 * against real files under a temporary root. Most tests write files first and then call create(),
 * because the library lists the folder at start-up; later changes reach the rows through addFile,
 * importFile, removeFile, reset or the file watcher. The library is one shared instance that
 * TearDown destroys, so each test starts with its own list. Watcher results arrive through the
 * event loop, so those tests wait on signal spies until the row shows the expected time.
 */
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/ProjectLibraryFilterModel.h"

#include "SessionDataTestSupport.h"

#include "os/files/DurableFile.h"
#include "os/files/FileSystem.h"
#include "testing/Files.h"
#include "vortan_core/MessageHandler.h"

#include <QAbstractItemModelTester>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QThread>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <memory>
#include <utime.h>

namespace {

using session_data_testing::UnitRoot;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// Keeps reports in the order they arrive, with context and text joined as "context: text", so a
// test can compare whole messages with one string list.
class RecordingHandler : public MessageHandler
{
public:
    void report(const QString &text) override { messages << text; }
    void reportWithContext(const QString &context, const QString &text) override { messages << context + ": " + text; }
    QStringList messages;
};

// Joins the display texts of column 0 in row order, so a single comparison checks the order, the
// spelling and the number of rows. It works for the library and for the proxy alike.
QString names(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, 0).data().toString();
    return texts.join('|');
}

// Sets access and modification time in whole seconds, which is why the tests build their times
// from whole seconds and can compare them for equality. A failed ASSERT here returns only from
// this helper; the calling test goes on with the failure recorded.
void setModified(const QString &path, const QDateTime &time)
{
    const utimbuf times{time.toSecsSinceEpoch(), time.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

class ProjectLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    // Runs before the fixture's members are destroyed, so the library is gone before its temporary
    // root is. An instance left over would turn the next test's create() into a no-op that still
    // lists the old root.
    void TearDown() override { ProjectLibrary::destroy(); }

    // Files that should appear in the start-up listing must be written before this call. The
    // attached tester follows the model's signals from then on and aborts the run at the first
    // inconsistency, so each test also checks the model protocol.
    ProjectLibrary *create()
    {
        ProjectLibrary::create();
        ProjectLibrary *library = ProjectLibrary::instance();
        tester =
            std::make_unique<QAbstractItemModelTester>(library, QAbstractItemModelTester::FailureReportingMode::Fatal);
        return library;
    }
    QString project(const QString &name) const { return root.path("/mnt/projects/" + name); }
    // Paths beside the project folder but under the same root, used as import sources and as
    // targets that the library must not touch.
    QString outside(const QString &name) const { return root.path("/media/usb/" + name); }

    UnitRoot root;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ProjectLibraryTest, StartUpListsTheProjectFilesByNameWithTheirTimes)
{
    for (const char *name : {"b.zvb", "A.zvb", "a.zvb", "notes.txt", "old.zvb.bak"})
        ASSERT_TRUE(writeFileBytes(project(name)));
    // Creates a directory whose name ends like a project file; together with "notes.txt" and
    // "old.zvb.bak" it must stay out of the list.
    ASSERT_TRUE(writeFileBytes(project("folder.zvb/inner")));
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
    setModified(project("b.zvb"), time);

    ProjectLibrary *library = create();
    EXPECT_EQ(ProjectLibrary::instance(), library);
    ProjectLibrary::create();
    EXPECT_EQ(ProjectLibrary::instance(), library) << "a second create does nothing";
    EXPECT_EQ(names(*library), "A.zvb|a.zvb|b.zvb");
    const QModelIndex b = library->index(2, 0);
    EXPECT_EQ(b.data(ProjectLibrary::NameRole).toString(), "b.zvb");
    EXPECT_EQ(b.data(ProjectLibrary::ModifiedRole).toDateTime(), time);
    EXPECT_FALSE(b.data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(library->data(QModelIndex()).isValid());
    EXPECT_TRUE(library->exists("a.zvb"));
    EXPECT_FALSE(library->exists("c.zvb"));
    // A path is built for a plain file name whether or not the file exists, so callers need
    // exists() to tell the difference.
    EXPECT_EQ(library->filePath("c.zvb"), project("c.zvb"));
}

TEST_F(ProjectLibraryTest, AnEmptyOrMissingFolderGivesAnEmptyListAndIsCreated)
{
    ProjectLibrary *library = create();
    EXPECT_EQ(library->rowCount(), 0);
    EXPECT_TRUE(QFileInfo(root.path("/mnt/projects")).isDir());
}

TEST_F(ProjectLibraryTest, RegisteringRenamesByCaseAndOtherwiseAddsInOrder)
{
    ASSERT_TRUE(writeFileBytes(project("show.zvb")));
    ASSERT_TRUE(writeFileBytes(project("b.zvb")));
    ProjectLibrary *library = create();
    QSignalSpy resets(library, &QAbstractItemModel::modelReset);

    // The list starts as "b.zvb|show.zvb". The new spelling replaces the old row and moves it to
    // the front, since upper-case letters sort before lower-case ones here. That takes one model
    // reset.
    ASSERT_TRUE(QFile::rename(project("show.zvb"), project("Show.zvb")));
    library->addFile(project("Show.zvb"));
    EXPECT_EQ(names(*library), "Show.zvb|b.zvb");
    EXPECT_EQ(resets.count(), 1);
    library->addFile(project("Show.zvb"));
    EXPECT_EQ(resets.count(), 1) << "registering the listed name again signals nothing";

    ASSERT_TRUE(writeFileBytes(project("a.zvb")));
    library->addFile(project("a.zvb"));
    EXPECT_EQ(names(*library), "Show.zvb|a.zvb|b.zvb");
    library->addFile(project("missing.zvb"));
    EXPECT_EQ(names(*library), "Show.zvb|a.zvb|b.zvb");
}

TEST_F(ProjectLibraryTest, ImportCopiesStampsAndNeverReplaces)
{
    ASSERT_TRUE(writeFileBytes(project("taken.zvb"), "listed"));
    ProjectLibrary *library = create();
    ASSERT_TRUE(writeFileBytes(outside("new.zvb"), "new"));
    // An old source time makes the later check meaningful: a copy that kept this time would fall
    // far before the moment of the import.
    setModified(outside("new.zvb"), QDateTime::fromSecsSinceEpoch(1000000000));
    ASSERT_TRUE(writeFileBytes(outside("taken.zvb"), "other"));

    // The two seconds allow for file times coarser than the clock. With an import at 12:00:05.9
    // and a stamp cut to 12:00:05, the bound is 12:00:03.9 and the check still holds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    EXPECT_TRUE(library->importFile(outside("new.zvb")));
    EXPECT_EQ(names(*library), "new.zvb|taken.zvb");
    EXPECT_EQ(readFileBytes(project("new.zvb")), "new");
    EXPECT_GE(library->index(0, 0).data(ProjectLibrary::ModifiedRole).toDateTime(), before);

    EXPECT_FALSE(library->importFile(outside("taken.zvb")));
    EXPECT_EQ(readFileBytes(project("taken.zvb")), "listed");
    EXPECT_EQ(readFileBytes(outside("taken.zvb")), "other");
    EXPECT_FALSE(library->importFile(outside("missing.zvb")));
    EXPECT_EQ(names(*library), "new.zvb|taken.zvb");
}

TEST_F(ProjectLibraryTest, AnImportOnAnotherThreadChangesTheListOnTheMainThread)
{
    ProjectLibrary *library = create();
    ASSERT_TRUE(writeFileBytes(outside("pool.zvb")));
    QThread *changedOn = nullptr;
    // With no receiver object the lambda runs directly in the thread that emits the signal, so it
    // records where the model was really changed.
    QObject::connect(library, &QAbstractItemModel::modelReset, [&changedOn] { changedOn = QThread::currentThread(); });

    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([library, this] { return library->importFile(outside("pool.zvb")); }));
    // The main thread has to process events while the pool thread imports, because the list change
    // is carried out here. Blocking on the future instead would keep that change from running.
    loop.exec();
    EXPECT_TRUE(watcher.result());
    EXPECT_EQ(changedOn, QThread::currentThread());
    EXPECT_EQ(names(*library), "pool.zvb") << "listed when importFile returned";
}

TEST_F(ProjectLibraryTest, RemovingDeletesTheFileAndItsRowAndReportsFailures)
{
    for (const char *name : {"a.zvb", "b.zvb", "c.zvb"})
        ASSERT_TRUE(writeFileBytes(project(name)));
    ProjectLibrary *library = create();
    QSignalSpy removed(library, &QAbstractItemModel::rowsRemoved);
    EXPECT_TRUE(library->removeFile("b.zvb"));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(project("b.zvb")));
    EXPECT_FALSE(library->removeFile("b.zvb"));

    RecordingHandler handler;
    // A name that fails is reported and skipped, and the rest are still deleted. The result holds
    // only the removed names, in the order they were asked for.
    EXPECT_EQ(library->removeFiles({"c.zvb", "b.zvb", "a.zvb"}, &handler), QStringList({"c.zvb", "a.zvb"}));
    EXPECT_EQ(handler.messages, QStringList({"Delete Projects: Failed to remove b.zvb"}));
    EXPECT_EQ(library->rowCount(), 0);
    EXPECT_EQ(library->removeFiles({"b.zvb"}, nullptr), QStringList());
}

TEST_F(ProjectLibraryTest, NamesThatLeaveTheFolderAreRefused)
{
    ASSERT_TRUE(writeFileBytes(root.path("/mnt/x.zvb")));
    ASSERT_TRUE(writeFileBytes(project("a/b.zvb")));
    ASSERT_TRUE(writeFileBytes(outside("abs.zvb")));
    ProjectLibrary *library = create();
    RecordingHandler handler;
    // The first three names point to files that do exist, so a refusal comes from the form of the
    // name and not from a missing file. "a/b.zvb" is refused although it lies below the project
    // folder: only direct children count.
    const QStringList hostile{"../x.zvb", outside("abs.zvb"), "a/b.zvb", "", ".", ".."};
    for (const QString &name : hostile) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(library->filePath(name), QString());
        EXPECT_FALSE(library->exists(name));
        EXPECT_FALSE(library->removeFile(name));
    }
    EXPECT_EQ(library->removeFiles(hostile, &handler), QStringList());
    EXPECT_EQ(handler.messages.size(), hostile.size());
    EXPECT_TRUE(QFileInfo::exists(root.path("/mnt/x.zvb")));
    EXPECT_TRUE(QFileInfo::exists(project("a/b.zvb")));
    EXPECT_TRUE(QFileInfo::exists(outside("abs.zvb")));
}

TEST_F(ProjectLibraryTest, TheWatcherFollowsAChangedAndADeletedFile)
{
    ASSERT_TRUE(writeFileBytes(project("a.zvb")));
    ASSERT_TRUE(writeFileBytes(project("b.zvb")));
    setModified(project("a.zvb"), QDateTime::fromSecsSinceEpoch(1600000000));
    ProjectLibrary *library = create();
    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);

    const QDateTime later = QDateTime::fromSecsSinceEpoch(1700000000);
    {
        // The inner scope closes the file, and so flushes the append, before the time is set. A
        // later flush would overwrite that time.
        QFile file(project("a.zvb"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more");
    }
    setModified(project("a.zvb"), later);
    // The append and the time change may come as one notification or two.
    for (int i = 0; i < 600 && library->index(0, 0).data(ProjectLibrary::ModifiedRole).toDateTime() != later; ++i)
        changed.wait(100);
    EXPECT_EQ(library->index(0, 0).data(ProjectLibrary::ModifiedRole).toDateTime(), later);
    ASSERT_GT(changed.count(), 0);
    EXPECT_EQ(changed.last()[0].toModelIndex().row(), 0);

    changed.clear();
    ASSERT_TRUE(QFile::remove(project("b.zvb")));
    ASSERT_TRUE(changed.wait(60000)); // the bound of a hang
    EXPECT_EQ(names(*library), "a.zvb|b.zvb") << "a deleted file keeps its row";
    // An invalid time is how a row shows that its file has gone; the name stays listed.
    EXPECT_FALSE(library->index(1, 0).data(ProjectLibrary::ModifiedRole).toDateTime().isValid());
    EXPECT_TRUE(library->removeFiles({"b.zvb"}, nullptr).isEmpty());
}

// Every save writes the project beside its file and renames it over it (DurableFile): the row
// follows each of these writes, not only the first, as a project saved under a new name and
// written again at its close (twice) is listed with its last time.
TEST_F(ProjectLibraryTest, TheWatcherFollowsAFileReplacedByEachSave)
{
    ASSERT_TRUE(writeFileBytes(project("a.zvb")));
    ASSERT_TRUE(writeFileBytes(project("b.zvb")));
    setModified(project("a.zvb"), QDateTime::fromSecsSinceEpoch(1600000000));
    ProjectLibrary *library = create();
    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);
    for (int save = 1; save <= 3; ++save) {
        // Each round expects a new time, 1600001000, 1600002000 and then 1600003000, so a row
        // still showing the previous save cannot pass.
        const QDateTime written = QDateTime::fromSecsSinceEpoch(1600000000 + save * 1000);
        DurableFile file(project("a.zvb"));
        ASSERT_TRUE(file.open());
        file.device().write("saved");
        ASSERT_EQ(file.commit(), DurableFile::CommitResult::Written);
        // The new file's own time, set after the rename: a change of the file now listed.
        setModified(project("a.zvb"), written);
        // Up to 600 waits of 100 ms bound the polling at about a minute. The row is read again
        // after each wait, so extra notifications or one that came early do no harm.
        for (int i = 0; i < 600 && library->index(0, 0).data(ProjectLibrary::ModifiedRole).toDateTime() != written; ++i)
            changed.wait(100);
        EXPECT_EQ(library->index(0, 0).data(ProjectLibrary::ModifiedRole).toDateTime(), written) << "save " << save;
    }
}

// Registering a listed name gives its row the file's time: after a write the watcher has not
// reported yet, and for a file written anew after it was deleted (its row kept with no time).
TEST_F(ProjectLibraryTest, RegisteringAListedNameTakesTheFilesTime)
{
    ASSERT_TRUE(writeFileBytes(project("a.zvb")));
    ASSERT_TRUE(writeFileBytes(project("b.zvb")));
    ProjectLibrary *library = create();
    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(library, &QAbstractItemModel::modelReset);

    const QDateTime written = QDateTime::fromSecsSinceEpoch(1650000000);
    setModified(project("b.zvb"), written);
    // No events are processed between the time change and this call, so the one dataChanged
    // counted below comes from addFile and not from the watcher.
    library->addFile(project("b.zvb"));
    EXPECT_EQ(library->index(1, 0).data(ProjectLibrary::ModifiedRole).toDateTime(), written);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first()[0].toModelIndex().row(), 1);
    library->addFile(project("b.zvb"));
    EXPECT_EQ(changed.count(), 1) << "the same time again signals nothing";

    ASSERT_TRUE(QFile::remove(project("a.zvb")));
    // The watcher must have cleared the time first; otherwise the test would not cover a row kept
    // without one.
    for (int i = 0; i < 600 && library->index(0, 0).data(ProjectLibrary::ModifiedRole).toDateTime().isValid(); ++i)
        changed.wait(100);
    ASSERT_FALSE(library->index(0, 0).data(ProjectLibrary::ModifiedRole).toDateTime().isValid());
    ASSERT_TRUE(writeFileBytes(project("a.zvb")));
    setModified(project("a.zvb"), written.addSecs(60));
    library->addFile(project("a.zvb"));
    EXPECT_EQ(library->index(0, 0).data(ProjectLibrary::ModifiedRole).toDateTime(), written.addSecs(60));
    EXPECT_EQ(names(*library), "a.zvb|b.zvb");
    // Both cases update the existing row in place, so views keep their selection and position.
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ProjectLibraryTest, ResetEmptiesTheListAndRecreatesTheFolder)
{
    ASSERT_TRUE(writeFileBytes(project("a.zvb")));
    ProjectLibrary *library = create();
    // Removes the folder behind the library's back, so reset() has to cope with a missing folder
    // as well as a filled list.
    ASSERT_TRUE(deletePath(root.path("/mnt/projects")));
    library->reset();
    EXPECT_EQ(library->rowCount(), 0);
    EXPECT_TRUE(QFileInfo(root.path("/mnt/projects")).isDir());
}

TEST_F(ProjectLibraryTest, TheProxySortsNaturallyOrNewestFirstAndFiltersWithoutCase)
{
    const char *files[] = {"Project 10.zvb", "Project 9.zvb", "project 1.zvb", "Other.zvb"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(writeFileBytes(project(files[i])));
        // Times rise with the array index: "Project 10.zvb" is the oldest and "Other.zvb" the
        // newest.
        setModified(project(files[i]), QDateTime::fromSecsSinceEpoch(1600000000 + i * 1000));
    }
    ProjectLibrary *library = create();
    ProjectLibraryFilterModel proxy;
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(library);
    EXPECT_TRUE(proxy.dynamicSortFilter());

    proxy.sort(0);
    // Digits compare as numbers, so 9 comes before 10, while letters keep their case: "project
    // 1.zvb" follows both names with a capital P.
    EXPECT_EQ(names(proxy), "Other.zvb|Project 9.zvb|Project 10.zvb|project 1.zvb");
    proxy.setSortRole(ProjectLibrary::ModifiedRole);
    // The same ascending sort(0) now gives the newest first, so the reversal lies in the proxy's
    // comparison for this role and callers need not ask for descending order.
    proxy.sort(0);
    EXPECT_EQ(names(proxy), "Other.zvb|project 1.zvb|Project 9.zvb|Project 10.zvb") << "newest first";
    proxy.setFilterFixedString("PROJECT");
    EXPECT_EQ(names(proxy), "project 1.zvb|Project 9.zvb|Project 10.zvb");
}

} // namespace
