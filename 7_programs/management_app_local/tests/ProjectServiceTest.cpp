// The project service over loopback TCP: the connected client creates, opens, saves under a new
// name and deletes library projects, and receives the open project from the temporary copy.
#include "management_app_local/tests/LocalTestSupport.h"

#include "appengine/settings/PersistentRecentFiles.h"
#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/ProjectPackets.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"
#include "testing/Bytes.h"
#include "vortan_core/FileArchive.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace {

// A project file as what it holds: the header before the compressed archive, and each file of the
// archive by path. Two writes of one project differ in the archive's time stamps (whole seconds of
// the time of writing), so files are compared as this, never byte for byte.
struct ProjectContents
{
    QByteArray header;
    std::map<QString, QByteArray> files;
    bool operator==(const ProjectContents &other) const { return header == other.header && files == other.files; }
};

// The split point is the first gzip signature, so the header needs no known length. A file without
// a signature gives an empty header and no files; a stream that can't be unpacked gives the header
// alone. Two such results can compare equal, so a caller checks that files isn't empty before it
// relies on operator==.
ProjectContents contentsOf(const QByteArray &file)
{
    ProjectContents contents;
    // 0x1f 0x8b opens a gzip stream and 0x08 names deflate as its method. With a header of 22
    // bytes, for example, archiveAt is 22, left(22) is the header and mid(22) the whole stream,
    // signature included.
    const int archiveAt = file.indexOf(QByteArray("\x1f\x8b\x08", 3));
    if (archiveAt < 0)
        return contents;
    contents.header = file.left(archiveAt);
    QBuffer archive;
    archive.setData(file.mid(archiveAt));
    QTemporaryDir folder;
    if (!folder.isValid() || !archive.open(QIODevice::ReadOnly) ||
        !FileArchive::extractArchive(folder.path(), &archive, FileArchive::TarGzip))
        return contents;
    // Hidden files count too, but folders don't: an empty folder in the archive makes no
    // difference to the comparison. The contents are read into memory because the temporary folder
    // is deleted on return.
    for (QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile entry(it.next());
        if (entry.open(QIODevice::ReadOnly))
            contents.files[QDir(folder.path()).relativeFilePath(entry.fileName())] = entry.readAll();
    }
    return contents;
}

const QString OpenName = QStringLiteral("service-open.zvb");

// The names a client may not use: outside the library, below it, or none.
const QStringList &unsafeNames()
{
    static const QStringList names{QStringLiteral("../outside.zvb"), QStringLiteral("/tmp/outside.zvb"),
                                   QStringLiteral("a/b.zvb"), QString()};
    return names;
}

// A case sets up its project first, calls connectClient if it needs a client, then sends packets
// and checks both the answer and the app's own state. Library files outlive a case, so cases that
// need a name to be free remove its file first.
class ProjectService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        // A former instance goes before the new one is made. TearDown releases this one through
        // destroyInstance as well; the fixture never deletes the comms pointer itself.
        ProcessorComms::destroyInstance();
        // The product's heartbeat timing: the client stays silent for a second or more while it
        // waits for the copy.
        comms = new ProcessorComms(&app(), ProcessorCommsSettings());
        // A connection ends with its sender, so each new instance must be wired to the app again
        // before a client connects.
        QObject::connect(comms, &ProcessorComms::peerChanged, &app(), &LocalManagementApp::onClientChanged);
        ProcessorProperties::instance()->setAuthDigest(QByteArray());
        library = ProjectLibrary::instance();
        ASSERT_TRUE(library);
    }
    // The order matters: the client leaves first, then the comms that could bring in new requests,
    // then running service tasks are waited for, and only then is the project closed, so that no
    // such task still works on it.
    void TearDown() override
    {
        client.reset();
        ProcessorComms::destroyInstance();
        app().waitForProjectServiceTasks();
        // The cases after these in the same process start, as after the launch, without a project.
        app().closeProject(false);
        EXPECT_FALSE(app().isProjectOpen());
    }

    // A new project of the library, open on the unit, without a client.
    void openProject(const QString &name = OpenName)
    {
        // With the name already open the project object is kept. Otherwise newProject runs, also
        // when another project is open or the library still holds a file of that name from an
        // earlier case.
        if (app().isProjectOpen() && app().projectFileName() == name)
            return;
        NewProjectData data;
        data.processorModel = 0;
        data.filePath = library->filePath(name);
        ASSERT_TRUE(app().newProject(data)) << "the project could not be made";
    }

    void connectClient()
    {
        client = listener.connect(*comms, &key);
        client->send(ConnectRequestPacket());
        auto answer = next<ConnectResponsePacket>();
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->result, LocalManagementApp::Accepted);
    }

    // The next packet of the type within the time (others are passed over); null when none came.
    template<class P> std::unique_ptr<P> next(int timeoutMs = 30000) { return client->receiveType<P>(timeoutMs); }

    // Sends the request and waits for the answer of the type.
    template<class Answer> std::unique_ptr<Answer> ask(const ProcessorCommsPacket &request, int timeoutMs = 30000)
    {
        // The request goes out before the wait, and next takes the first packet of the type. An
        // unread answer of the same type from an earlier request would be taken for this one, so
        // cases read each answer before they ask again.
        client->send(request);
        return next<Answer>(timeoutMs);
    }
    template<class P> static P named(const QString &name)
    {
        P packet;
        packet.name = name;
        return packet;
    }
    static NewProjectPacket creating(const QString &name)
    {
        NewProjectPacket packet;
        packet.data.filePath = name;
        return packet;
    }

    // A whole file transfer: the header, then its chunks; empty when no header came in time.
    QByteArray receiveFile(int timeoutMs, QString *fileName = nullptr)
    {
        // timeoutMs limits the wait for the header alone; each chunk that follows gets next's
        // default of 30 seconds.
        auto header = next<FileHeaderPacket>(timeoutMs);
        if (!header)
            return QByteArray();
        EXPECT_EQ(header->fileType, 0);
        EXPECT_TRUE(header->extraData.isEmpty());
        if (fileName)
            *fileName = header->fileName;
        QByteArray data;
        // The header's size ends the loop: for 5000 bytes, chunks are appended in order of arrival
        // until 5000 are held. If a chunk doesn't come, the loop breaks off and the size check
        // after it reports the shortfall. A size of 0 reads no chunk and returns empty, just like
        // a missing header.
        while (quint32(data.size()) < header->fileSize) {
            auto chunk = next<FileChunkPacket>();
            if (!chunk)
                break;
            data += chunk->data;
        }
        EXPECT_EQ(quint32(data.size()), header->fileSize);
        return data;
    }

    // What writeProjectFile makes of the open project now.
    QByteArray projectFileNow()
    {
        // The lock keeps other holders of the project mutex out while the file is packed. The
        // mutex must be recursive: the case on pending answers calls this while the same thread
        // already holds it.
        const std::lock_guard<std::recursive_timed_mutex> lock(*app().projectMutex());
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(app().currentProject()->writeProjectFile(&buffer));
        return buffer.data();
    }

    comms_test::TestListener listener;
    ProcessorComms *comms = nullptr;
    ProjectLibrary *library = nullptr;
    std::unique_ptr<comms_test::TestClient> client;
    SocketId key = SocketIds::None;
};

TEST_F(ProjectService, ANewProjectIsToldWhenLoadedAndOpeningItAgainDoesNotReload)
{
    openProject();
    const QString name = QStringLiteral("service-new.zvb");
    QFile::remove(library->filePath(name));
    connectClient();
    auto created = ask<ProjectOpenedPacket>(creating(name), 20000);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->result, ProjectOpenedPacket::Opened);
    EXPECT_EQ(created->fileName, name);
    EXPECT_TRUE(library->exists(name));
    EXPECT_EQ(app().projectPath(), library->filePath(name));

    // The address stands for the loaded project; it is kept to show after the second open that the
    // same object is still current.
    const ZentavoProject *project = app().currentProject();
    auto opened = ask<ProjectOpenedPacket>(named<OpenProjectPacket>(name));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->result, ProjectOpenedPacket::Opened);
    EXPECT_EQ(opened->fileName, name);
    EXPECT_EQ(app().currentProject(), project) << "the open project was reloaded";

    auto missing = ask<ProjectOpenedPacket>(named<OpenProjectPacket>(QStringLiteral("no-such-project.zvb")), 20000);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->result, ProjectOpenedPacket::OpenFailed);
    EXPECT_TRUE(missing->fileName.isEmpty());

    // Another library project: the open one closes, the other is told once loaded.
    auto other = ask<ProjectOpenedPacket>(named<OpenProjectPacket>(OpenName), 20000);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->result, ProjectOpenedPacket::Opened);
    EXPECT_EQ(other->fileName, OpenName);
    EXPECT_EQ(app().projectPath(), library->filePath(OpenName));
}

TEST_F(ProjectService, NamesOutsideTheLibraryAreRefusedWithTheFailureAnswers)
{
    openProject();
    // A file beside the library that a refused delete must leave alone.
    const QString outside = QDir(projectsDirectory()).filePath(QStringLiteral("../outside.zvb"));
    // This is where the first unsafe name, ../outside.zvb, leads from the projects folder, so a
    // delete that followed the name would hit a file that really exists.
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    connectClient();
    const ZentavoProject *project = app().currentProject();
    for (const QString &name : unsafeNames()) {
        SCOPED_TRACE(name.toStdString());
        auto created = ask<ProjectOpenedPacket>(creating(name));
        ASSERT_TRUE(created);
        EXPECT_EQ(created->result, ProjectOpenedPacket::CreateFailed);
        auto opened = ask<ProjectOpenedPacket>(named<OpenProjectPacket>(name));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->result, ProjectOpenedPacket::OpenFailed);
        auto saved = ask<ProjectSavedPacket>(named<SaveProjectAsPacket>(name));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->result, ProjectSavedPacket::SaveFailed);
        EXPECT_TRUE(saved->databaseId.isNull());

        // The empty name is left out because a ProjectRequestPacket without a name asks for the
        // open project, and that request does get a file. For the three other names the refusal
        // shows as silence: 300 ms without a file header.
        if (!name.isEmpty()) {
            EXPECT_FALSE(ask<FileHeaderPacket>(named<ProjectRequestPacket>(name), 300))
                << "a file outside the library was sent";
        }
        DeleteProjectsPacket remove;
        remove.names = QStringList{name};
        client->send(remove);
    }
    // The case has no answer to the deletes to wait for. This request goes out after them on the
    // same connection, so its answer shows that they have been taken and the checks below don't
    // run too early.
    client->send(DateTimeRequestPacket());
    ASSERT_TRUE(next<DateTimePacket>()) << "the requests were not all handled";
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(app().currentProject(), project) << "a refused request closed the project";
    QFile::remove(outside);
}

TEST_F(ProjectService, SaveAsRefusesAnExistingNameThenSavesAndTheClientMustSyncAgain)
{
    openProject();
    const QString newName = QStringLiteral("service-saved-as.zvb");
    QFile::remove(library->filePath(newName));
    connectClient();
    // The flag must be true first, otherwise the check at the end that saving clears it would
    // prove nothing.
    client->send(ProjectSyncedPacket());
    ASSERT_TRUE(pumpUntil([] { return app().remoteProjectSynced(); }));

    const int rows = library->rowCount();
    auto existing = ask<ProjectSavedPacket>(named<SaveProjectAsPacket>(OpenName));
    ASSERT_TRUE(existing);
    EXPECT_EQ(existing->result, ProjectSavedPacket::AlreadyExists);
    EXPECT_EQ(existing->name, OpenName);
    EXPECT_TRUE(existing->databaseId.isNull());
    EXPECT_EQ(library->rowCount(), rows);

    auto saved = ask<ProjectSavedPacket>(named<SaveProjectAsPacket>(newName), 20000);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->result, ProjectSavedPacket::Saved);
    EXPECT_EQ(saved->name, newName);
    // The answer must name the database that is open after the save, so the id is compared with
    // the current project's and not with one noted earlier.
    EXPECT_EQ(saved->databaseId, Archive::databaseUuid(app().currentProject()->databaseId));
    EXPECT_FALSE(saved->databaseId.isNull());
    EXPECT_TRUE(library->exists(newName));
    EXPECT_EQ(app().projectPath(), library->filePath(newName));
    EXPECT_FALSE(app().remoteProjectSynced());
}

TEST_F(ProjectService, TheCurrentProjectIsPendingEvery500MsUntilTheCopyIsReadyThenSent)
{
    openProject();
    QByteArray expected;
    QString sentName;
    QByteArray sent;
    std::vector<qint64> pendingMs;
    {
        // The held project mutex keeps the copy task waiting, as a running auto-save would.
        const std::lock_guard<std::recursive_timed_mutex> lock(*app().projectMutex());
        // The lock is taken before the client connects, since connecting starts the copy task.
        // Were it taken later, the copy could be finished before the request and no pending answer
        // would come.
        connectClient();
        EXPECT_TRUE(app().temporaryCopy().isRunning());
        QElapsedTimer timer;
        timer.start();
        client->send(ProjectRequestPacket());
        while (pendingMs.size() < 3) {
            auto pending = next<FilePendingPacket>(20000);
            ASSERT_TRUE(pending);
            // The times come from one timer started just before the request. Three stamps give two
            // gaps: 500, 1010 and 1490 ms, for example, give 510 and 480, both above the floor of
            // 400 that leaves the 500 ms timer some play.
            pendingMs.push_back(timer.elapsed());
        }
        // Packed while the lock still blocks the copy task, and nothing edits the project in
        // between, so the copy must hold the same contents. The file itself can only arrive after
        // the lock is released at the end of this block.
        expected = projectFileNow();
    }
    sent = receiveFile(30000, &sentName);
    // Spaced by the 500 ms timer at the least (a busy machine only stretches the gaps).
    for (size_t i = 1; i < pendingMs.size(); ++i)
        EXPECT_GE(pendingMs[i] - pendingMs[i - 1], 400);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(QFileInfo(sentName).suffix(), ZentavoProject::fileExtension());
    const ProjectContents sentContents = contentsOf(sent);
    // contentsOf gives no files when it can't unpack; without this check two unreadable files with
    // equal headers would pass as equal.
    EXPECT_FALSE(sentContents.files.empty());
    EXPECT_TRUE(sentContents == contentsOf(expected)) << "the file differs from writeProjectFile's output";

    // The ready copy serves the next request at once.
    client->send(ProjectRequestPacket());
    // Here the bytes themselves are compared: the same finished copy is sent twice, so its time
    // stamps agree as well.
    EXPECT_EQ(receiveFile(30000), sent);
}

TEST_F(ProjectService, WithoutAProjectTheRequestGetsNoFileAndNoAnswer)
{
    app().closeProject(false);
    ASSERT_FALSE(app().isProjectOpen());
    connectClient();
    client->send(ProjectRequestPacket());
    // Collects the types that arrive within 1200 ms, longer than two intervals of the 500 ms
    // pending timer. Other types may come; only a file header and a project answer are ruled out.
    const std::vector<int> types = client->receiveTypes(1200);
    for (int type : types) {
        EXPECT_NE(type, FileHeaderPacket::PacketType);
        EXPECT_NE(type, ProjectOpenedPacket::PacketType);
    }
}

TEST_F(ProjectService, ANamedLibraryFileIsSentDirectly)
{
    openProject();
    const QString name = QStringLiteral("service-named.zvb");
    QFile file(library->filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Not a valid project on purpose: the bytes must come back unchanged, so a named request has
    // to send the file as it lies in the library.
    const QByteArray content(5000, 'n');
    file.write(content);
    file.close();
    connectClient();
    client->send(named<ProjectRequestPacket>(name));
    QString sentName;
    EXPECT_EQ(receiveFile(30000, &sentName), content);
    EXPECT_EQ(QFileInfo(sentName).fileName(), name);
    QFile::remove(file.fileName());
}

TEST_F(ProjectService, DeletingRemovesLibraryFilesButNotTheOpenProject)
{
    openProject();
    const QString name = QStringLiteral("service-delete.zvb");
    QFile file(library->filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    library->addFile(file.fileName());
    ASSERT_TRUE(library->exists(name));
    connectClient();
    DeleteProjectsPacket remove;
    remove.names = QStringList{name, OpenName};
    client->send(remove);
    // The case waits for no answer packet but pumps until both names are gone. The open project's
    // file goes too; what the deletion must not touch is the project loaded in the app, as the
    // next check shows.
    EXPECT_TRUE(pumpUntil([&] { return !library->exists(name) && !library->exists(OpenName); }));
    EXPECT_TRUE(app().isProjectOpen()) << "deleting the open project's file closed it";
}

TEST_F(ProjectService, ClosingWithoutConfiguredFixturesDoesNotAskAndOpeningByNameUsesTheLibrary)
{
    openProject();
    ASSERT_FALSE(app().hasConfiguredFixtures());
    headless().clear();
    app().closeProject(true);
    EXPECT_FALSE(app().isProjectOpen());
    for (const QString &event : headless().events())
        EXPECT_FALSE(event.startsWith(QStringLiteral("question"))) << event.toStdString();

    EXPECT_FALSE(app().openProject(QStringLiteral("not-in-library.zvb"), false));
    EXPECT_FALSE(app().isProjectOpen());
    // A library name opens the library's file.
    EXPECT_TRUE(app().openProject(OpenName, false));
    EXPECT_EQ(app().projectPath(), library->filePath(OpenName));
}

TEST_F(ProjectService, ClosingWithConfiguredFixturesAsksAndCancelKeepsTheProject)
{
    openProject();
    {
        Archive::EditTransaction transaction;
        auto fixtures = Archive::editObject(configuredFixturesRef).shareAs<ConfiguredFixtures>();
        ASSERT_TRUE(fixtures);
        ConfiguredFixtures::Entry entry;
        entry.fixtureClass = 0;
        entry.panelId = 10;
        fixtures->setFixture(1, entry);
        transaction.commit();
    }
    // The flag may follow the commit only once events are processed, so the case pumps before it
    // closes; closing too early could skip the question.
    ASSERT_TRUE(pumpUntil([] { return app().hasConfiguredFixtures(); }));

    // Cancel on the question keeps the project open; Close closes it.
    headless().clear();
    // Button 1 is Cancel and button 0 is Close. The answer must be scripted before closeProject,
    // which shows the box and takes it.
    headless().scriptBoxButton(1);
    app().closeProject(true);
    ASSERT_EQ(headless().messageBoxes().size(), 1u);
    EXPECT_EQ(headless().messageBoxes().front().title, QStringLiteral("Close Project"));
    EXPECT_TRUE(app().isProjectOpen());
    headless().scriptBoxButton(0);
    app().closeProject(true);
    EXPECT_EQ(headless().messageBoxes().size(), 2u);
    EXPECT_FALSE(app().isProjectOpen());
}

// The recent files are what the next start auto-loads from: every project the unit creates or
// opens, on its own or for a client, comes first.
TEST_F(ProjectService, TheProjectsItCreatesAndOpensComeFirstInTheRecentFiles)
{
    PersistentRecentFiles *recent = app().recentFiles();
    ASSERT_TRUE(recent);
    const QString first = QStringLiteral("service-recent-first.zvb");
    const QString second = QStringLiteral("service-recent-second.zvb");
    const QString byClient = QStringLiteral("service-recent-client.zvb");
    for (const QString &name : {first, second, byClient})
        QFile::remove(library->filePath(name));
    // The list holds canonical paths.
    const auto path = [&](const QString &name) { return QFileInfo(library->filePath(name)).canonicalFilePath(); };
    const auto leading = [&] { return recent->files().mid(0, 2).join(QLatin1Char(' ')).toStdString(); };
    // Call this only after both files exist: canonicalFilePath returns an empty string for a
    // missing file.
    const auto paths = [&](const QString &newer, const QString &older) {
        return (path(newer) + QLatin1Char(' ') + path(older)).toStdString();
    };

    // The head of the list should go from first, to second and first, to first and second, then
    // through the client to byClient and first, and last to second and byClient. Opening a listed
    // project again thus brings it back to the front.
    openProject(first);
    EXPECT_EQ(recent->files().value(0).toStdString(), path(first).toStdString());
    openProject(second);
    EXPECT_EQ(leading(), paths(second, first));
    ASSERT_TRUE(app().openProject(first, false));
    EXPECT_EQ(leading(), paths(first, second));

    connectClient();
    auto created = ask<ProjectOpenedPacket>(creating(byClient), 20000);
    ASSERT_TRUE(created);
    ASSERT_EQ(created->result, ProjectOpenedPacket::Opened);
    EXPECT_EQ(leading(), paths(byClient, first));
    auto opened = ask<ProjectOpenedPacket>(named<OpenProjectPacket>(second), 20000);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->result, ProjectOpenedPacket::Opened);
    EXPECT_EQ(leading(), paths(second, byClient));
}

// A project opened and closed again without an edit is not written back: its file stays byte for
// byte as it was, also after a second round.
TEST_F(ProjectService, OpeningAndClosingWithoutAnEditLeavesTheProjectFileAsItWas)
{
    const QString name = QStringLiteral("service-unchanged.zvb");
    const QString path = library->filePath(name);
    QFile::remove(path);
    openProject(name);
    app().closeProject(false);
    ASSERT_FALSE(app().isProjectOpen());
    const auto content = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Taken after the creation and the first close, so whatever these wrote is part of the
    // reference. An empty result would mean an unreadable file, and later failures to read would
    // match it, hence the check.
    const QByteArray before = content();
    ASSERT_FALSE(before.isEmpty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(app().openProject(name, false));
        // An auto-save that opening might have started gets time to finish before the close, so
        // that a write by it would show in the comparison.
        app().waitForAutoSaveIdle();
        app().closeProject(false);
        ASSERT_FALSE(app().isProjectOpen());
        EXPECT_BYTES(content(), before);
    }
}

TEST_F(ProjectService, SaveCopyOffersInternalAndUsbAndCopiesToTheChosenFile)
{
    openProject();
    QTemporaryDir usb;
    const QString target = usb.filePath(QStringLiteral("backup.zvb"));
    headless().clear();
    // Button 1 is USB, which leads to the file dialog, and the scripted target answers that. Both
    // answers must stand ready before backupProject runs.
    headless().scriptBoxButton(1);
    headless().scriptFileChoice({target, 0});
    app().backupProject();
    ASSERT_EQ(headless().messageBoxes().size(), 1u);
    const auto &box = headless().messageBoxes().front();
    EXPECT_EQ(box.title, QStringLiteral("Save Project Copy"));
    EXPECT_EQ(box.text, QStringLiteral("Choose a location for the backup"));
    ASSERT_EQ(box.buttons.size(), 3u);
    EXPECT_EQ(box.buttons[0].text, QStringLiteral("Internal"));
    EXPECT_EQ(box.buttons[1].text, QStringLiteral("USB"));
    EXPECT_TRUE(QFileInfo(target).size() > ZentavoProject::HeaderBytes);
    EXPECT_EQ(app().projectPath(), library->filePath(OpenName)) << "a copy leaves the project where it is";

    // Cancel does nothing.
    headless().scriptBoxButton(2);
    app().backupProject();
    EXPECT_EQ(headless().messageBoxes().size(), 2u);
}

} // namespace
