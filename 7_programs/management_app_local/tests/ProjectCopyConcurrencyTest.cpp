// The temporary project copy packs the working folder on a pool thread while this thread commits
// edits and saves the database, the auto-save compresses the project and current-project requests
// wait on the copy; also run under ThreadSanitizer.
#include "management_app_local/tests/LocalTestSupport.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <mutex>

namespace {

void commitLayer()
{
    Archive::EditTransaction transaction;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(LAYER_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Layer>()));
    transaction.commit();
}

// A project file with its gzip header's write time (seconds) cleared: two packings of the same
// working folder differ in it alone when they fall into different seconds. The project header
// (magic, format version, project id) comes before the gzip stream.
QByteArray withoutWriteTime(QByteArray projectFile)
{
    constexpr int ProjectHeaderSize = 4 + 2 + 16;
    constexpr int GzipTimeOffset = ProjectHeaderSize + 4;
    if (projectFile.size() >= GzipTimeOffset + 4)
        projectFile.replace(GzipTimeOffset, 4, QByteArray(4, '\0'));
    return projectFile;
}

TEST(ProjectCopyConcurrency, CopiesMadeWhileTheProjectIsEditedAndAutoSavedHoldTheSavedState)
{
    launched();
    NewProjectData data;
    data.filePath = ProjectLibrary::instance()->filePath(QStringLiteral("concurrent.zvb"));
    ASSERT_TRUE(app().newProject(data));
    ASSERT_TRUE(app().autoSaveEnabled());

    for (int round = 0; round < 12; ++round) {
        app().saveTemporaryCopy();
        // A request takes the copy of this moment; the next round replaces the member meanwhile.
        app().handleProjectRequest(SocketIds::None, true, QString());
        commitLayer();
        // The save asks for an auto-save, which compresses while the next copy packs.
        Archive::saveDatabase(false, app().currentProject()->databaseId);
        QCoreApplication::processEvents();
    }
    app().saveTemporaryCopy();
    const QFuture<LocalManagementApp::ProjectCopy> copy = app().temporaryCopy();
    ASSERT_TRUE(pumpUntil([&] { return copy.isFinished(); }));
    app().waitForAutoSaveIdle();
    ASSERT_EQ(copy.resultCount(), 1);
    const LocalManagementApp::ProjectCopy file = copy.result();
    ASSERT_TRUE(file);

    QFile written(file->fileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QBuffer now;
    now.open(QIODevice::WriteOnly);
    {
        const std::lock_guard<std::recursive_timed_mutex> lock(*app().projectMutex());
        ASSERT_TRUE(app().currentProject()->writeProjectFile(&now));
    }
    EXPECT_TRUE(withoutWriteTime(written.readAll()) == withoutWriteTime(now.data()))
        << "the copy is not the project's saved state";
    app().waitForProjectServiceTasks();

    // Dropping the copy removes its file once nothing holds it.
    const QString path = file->fileName();
    app().resetTemporaryCopy();
    EXPECT_TRUE(QFile::exists(path)) << "still held here";
}

} // namespace
