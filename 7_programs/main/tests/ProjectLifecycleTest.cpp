// The project life cycle of the application object on real folders: create, open, conversion,
// close, the recovery of leftover working folders and every failure path.
#include "main/tests/TestManagementApp.h"

#include "main/tests/TestPlatform.h"
#include "main/tests/UnitFileSystem.h"

#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "engine_record/ToolSet.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/ProjectLifecycle.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_status/SharedClientInfo.h"
#include "testing/Bytes.h"
#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "testing/PrivateTmpfs.h"
#include "vortan_widgets/FeedbackAction.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/mount.h>
#include <thread>

namespace lifecycle_test {

using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// Loaded as an offline project: the live fix-ups need the singletons that population adds.
PlatformInfo acceptingPlatform()
{
    // Several tests reset the override to make a load fail with "No hardware platform is
    // selected." and call this again to put a working platform back.
    return PlatformInfo{false, false, std::make_shared<TestPlatform>(0)};
}

// ProjectHolder hands the storage root and the project path to its child process through these two
// environment variables. The child test stops at once if either is empty.
const char ChildRootVariable[] = "CORVANE_LIFECYCLE_CHILD_ROOT";
const char ChildProjectVariable[] = "CORVANE_LIFECYCLE_CHILD_PROJECT";

// sendEvent delivers the event before it returns and does not take ownership, so the event can
// live on the stack and the launch handling has run when this function ends.
void launchOnce()
{
    ApplicationLaunchedEvent launched;
    QCoreApplication::sendEvent(&app(), &launched);
}

// Needs a current database and no transaction open on the thread. The layers become visible
// together at the commit, but reach the project file only when the project is packed.
void addLayers(int count, const QString &name = QStringLiteral("layer"))
{
    Archive::EditTransaction transaction;
    for (int i = 0; i < count; ++i) {
        auto layer = std::make_unique<Layer>();
        layer->name = name;
        // The invalid id leaves the choice to the database, so a second call adds to the first: 2
        // layers and then 4 more give 6.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(LAYER_ARRAY_ID, id, Archive::ObjectPtr(std::move(layer)));
    }
    transaction.commit();
}

// The layers the test added: a project loaded without any is given its first layer, "Layer 1".
uint32_t layerCount()
{
    uint32_t count = 0;
    for (auto iterator = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID); iterator.next();) {
        const Layer *layer = iterator.object().as<Layer>();
        // Index -100 belongs to the layer that population adds by itself and is left out, so a
        // project just created counts 0 and one with three added layers counts 3. An object of
        // another class gives null and adds 0.
        count += layer && layer->index != -100;
    }
    return count;
}

// The open's view of the user: boxes shown once the queued messages ran, as "title: text".
QStringList shownBoxes()
{
    // Messages are queued, so reading the boxes without running the events first would miss the
    // latest ones. The boxes pile up until headless().clear(), which is why tests clear them
    // before the step they look at.
    QCoreApplication::processEvents();
    QStringList boxes;
    for (const auto &box : headless().boxes())
        boxes << box.title + QStringLiteral(": ") + box.text;
    return boxes;
}

// A project file starts with "CvQj" and a bare database stream does not, which is how the tests
// tell the two apart. A file shorter than four bytes gives what it has.
QByteArray fileMagic(const QString &path)
{
    return readFileBytes(path).left(4);
}

// Runs a command and gives its standard output; "<failed>" when it failed.
QString runCommand(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started, so an absent tool, a
    // crash, a non-zero exit code and a run of over 30 seconds all give the same "<failed>".
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<failed>");
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The test program itself as a second process that opens the project, edits it, lets the database
// write into the working folder (no packing) and then waits to be killed.
class ProjectHolder
{
public:
    // Returns true once the child has opened the project and saved its extra layer into the
    // working folder. The root must be the storage root of the calling test, since both processes
    // have to see the same working folders.
    bool start(const QString &root, const QString &project)
    {
        // setProcessEnvironment replaces the whole environment, so the two variables are added to
        // a copy of the current one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(ChildRootVariable), root);
        environment.insert(QLatin1String(ChildProjectVariable), project);
        m_process.setProcessEnvironment(environment);
        // Standard error goes straight to the output of the test run, while standard output stays
        // readable here for the marker.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child test is disabled so that a normal run skips it. The first argument lifts that
        // and the filter selects this one test, so the child runs nothing else.
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=ProjectLifecycleChild.DISABLED_HoldsTheProjectOpen")});
        QByteArray output;
        // Output arrives in pieces of any size and the test framework prints its own lines first,
        // so the text is gathered until the marker is complete.
        while (!output.contains("holding\n")) {
            // Also false when the child ends early, for example on a failed assertion. The 30
            // seconds apply to one wait, not to the whole start.
            if (!m_process.waitForReadyRead(30000))
                return false;
            output += m_process.readAllStandardOutput();
        }
        return true;
    }
    // SIGKILL: nothing of the close runs.
    void kill()
    {
        m_process.kill();
        // Waits until the process is really gone, so that the test does not reopen the project
        // while its holder is still alive.
        m_process.waitForFinished(10000);
    }
    // Covers a test that returns early: the child would otherwise keep the project open for the
    // rest of its 60 seconds. After an explicit kill() the process is no longer running and
    // nothing happens here.
    ~ProjectHolder()
    {
        if (m_process.state() != QProcess::NotRunning)
            kill();
    }

private:
    QProcess m_process;
};

// Gives a test its own storage folders around the one application object of the process. Because
// that object and its database outlive a test, the state is put in order on the way in and again
// on the way out.
class ProjectLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, because the project and working folders used below are found through the
        // storage root that this object sets up.
        m_unit = std::make_unique<UnitFileSystem>(app());
        ASSERT_TRUE(m_unit->isValid());
        // Closes whatever an earlier test left open and empties the database before the defaults
        // are set.
        app().closeProjectPrivate();
        Archive::clearDatabase();
        app().platformOverride = acceptingPlatform();
        app().backupAnswer = true;
        // Answer 0 to the recovery question discards a leftover folder and 1 recovers it, so a
        // test that wants the recovery has to say so.
        app().questionAnswer = 0;
        app().calls.clear();
        // Boxes queued by the close above are let out first and then thrown away. In the opposite
        // order they would turn up in the test's first look at the boxes.
        QCoreApplication::processEvents();
        headless().clear();
    }

    void TearDown() override
    {
        // The close may still pack the project and deletes its working folder, so it has to run
        // while the storage folders exist.
        app().closeProjectPrivate();
        QCoreApplication::processEvents();
        app().platformOverride.reset();
        headless().clear();
        // Goes last, after everything that could still touch the folders.
        m_unit.reset();
    }

public:
    QString projectFile(const QString &name) const { return projectsDirectory() + QLatin1Char('/') + name; }
    static QString workingFoldersRoot() { return storageDirectory() + QStringLiteral("/working_folder"); }
    static QStringList workingFolders()
    {
        // The list is also empty when the root does not exist or is a plain file, so it can be
        // used after a test has replaced that folder.
        return QDir(workingFoldersRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A closed project file with the given number of layers.
    QString makeProject(const QString &name, int layers)
    {
        // The file is first written by newProject with no layers of the test's own. The layers
        // added afterwards get into it through the close, which packs the changed project.
        NewProjectData data;
        data.filePath = projectFile(name);
        EXPECT_TRUE(app().newProject(data)) << shownBoxes().join('\n').toStdString();
        addLayers(layers);
        app().closeProjectPrivate();
        // Drops the traces of the preparation, so that the test sees the calls and boxes of its
        // own steps.
        app().calls.clear();
        headless().clear();
        return data.filePath;
    }

    // A bare database stream (one file) holding the layers, written with the header and version.
    QString makeBareStream(const QString &name, int layers, uint16_t version, const QByteArray &header)
    {
        // Works directly on the application's database and empties it before and after, so no
        // project may be open when this is called.
        Archive::clearDatabase();
        Archive::setDatabaseUuid(QUuid::createUuid());
        addLayers(layers);
        Archive::Database &database = Archive::database();
        // The header belongs to the database object that all tests share. It is put back after the
        // copy, or later saves would carry the version record meant for this one stream.
        const QByteArray previous = database.header();
        database.setHeader(header);
        const QString path = projectFile(name);
        Archive::saveDatabaseCopy(path, version, 1, 1);
        database.setHeader(previous);
        Archive::clearDatabase();
        return path;
    }

protected:
    std::unique_ptr<UnitFileSystem> m_unit;
};

// Run only by ProjectHolder, in a process of its own.
TEST(ProjectLifecycleChild, DISABLED_HoldsTheProjectOpen)
{
    const QString root = qEnvironmentVariable(ChildRootVariable);
    const QString project = qEnvironmentVariable(ChildProjectVariable);
    ASSERT_FALSE(root.isEmpty() || project.isEmpty()) << "started by ProjectHolder only";
    // This process runs without the fixture, so the storage root, the object types, the launch and
    // the platform are set up here by hand. The seams are locals of the test body and stay in
    // force until it ends.
    Hardware::UnitSeams unit;
    unit.roots = Hardware::StorageRoots(root);
    Hardware::ScopedUnitSeams seams(unit);
    ZentavoObjects::registerTypes();
    launchOnce();
    app().platformOverride = acceptingPlatform();
    ASSERT_TRUE(app().openProjectFile(project, false, false));
    // This layer exists in the working folder and not in the project file. The recovery tests look
    // for it: 2 layers in the file and this one make 3.
    addLayers(1, QStringLiteral("unsaved"));
    ASSERT_TRUE(Archive::saveDatabase(true));
    std::fputs("holding\n", stdout);
    // Standard output to a pipe is buffered in full, so without the flush the marker would stay in
    // this process and the parent would wait in vain.
    std::fflush(stdout);
    // Leaves the parent time to kill the process, and sets an end if the kill does not come.
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(ProjectLifecycleRules, VersionRecordAndStreamChecks)
{
    const ProjectVersionRecord record{1, SoftwareVersion(1, 3, 2), QStringLiteral("abc1234")};
    ProjectVersionRecord read;
    ASSERT_TRUE(ProjectVersionRecord::fromUserData(record.toUserData(), read));
    EXPECT_EQ(read.formatFlag, 1);
    EXPECT_EQ(read.version.toString(false), QStringLiteral("1.3.2"));
    EXPECT_EQ(read.buildRevision, QStringLiteral("abc1234"));
    // Flag 0: no revision follows.
    const ProjectVersionRecord bare{0, SoftwareVersion(2, 0, 0), QStringLiteral("ignored")};
    // Written field by field, so that the data really stop after the version.
    QByteArray bareData;
    {
        QDataStream out(&bareData, QIODevice::WriteOnly);
        out << qint32(0) << bare.version.toByteArray();
    }
    ASSERT_TRUE(ProjectVersionRecord::fromUserData(bareData, read));
    // The record read into still holds "abc1234" from the first part, so an empty revision shows
    // that reading clears the field and does not just leave it alone.
    EXPECT_TRUE(read.buildRevision.isEmpty());
    EXPECT_FALSE(ProjectVersionRecord::fromUserData(QByteArray(), read));

    struct Row
    {
        SoftwareVersion version;
        bool old;
    };
    // The limit lies at 1.4.0: 1.3.9 is still old and 1.4.0 is not. Version 0.0.0 counts as old
    // too.
    const Row rows[] = {{{0, 0, 0}, true}, {{0, 9, 9}, true},  {{1, 0, 0}, true},
                        {{1, 3, 9}, true}, {{1, 4, 0}, false}, {{2, 0, 0}, false}};
    for (const Row &row : rows)
        EXPECT_EQ(isOldProjectVersion(row.version), row.old) << row.version.toString(true).toStdString();
    EXPECT_FALSE(isOldProjectVersion(ProjectVersionRecord::current().version))
        << "the projects this software writes are not old";

    // A project with no arrays at all counts as current, since nothing in it would need
    // conversion.
    EXPECT_TRUE(arraysAllCurrent({}));
    EXPECT_TRUE(arraysAllCurrent(newProjectArrayVersions()));
    // Array 2 at stream 400 is enough to make the whole project not current, although arrays 0 and
    // 1 are at 502.
    const ArrayVersionMap mixed{{400, {2}}, {502, {0, 1}}};
    EXPECT_FALSE(arraysAllCurrent(mixed));
    // A stored software version is preferred, with a "v" in front. The next line has an empty
    // version and falls back to the stream number of the older array, 400.
    EXPECT_EQ(oldProjectVersionText(record, mixed), QStringLiteral("v1.3.2"));
    EXPECT_EQ(oldProjectVersionText(ProjectVersionRecord{1, {}, {}}, mixed), QStringLiteral("400"));
    // For a newer stream the stored version is used without the "v". With an empty version, or no
    // user data at all, the text is the stream version that was passed in.
    EXPECT_EQ(newerStreamVersionText(record.toUserData(), 600), QStringLiteral("1.3.2"));
    EXPECT_EQ(newerStreamVersionText(ProjectVersionRecord{1, {}, {}}.toUserData(), 600), QStringLiteral("600"));
    EXPECT_EQ(newerStreamVersionText(QByteArray(), 503), QStringLiteral("503"));
}

TEST(ProjectLifecycleRules, CrashInfoProjectFields)
{
    auto info = std::make_unique<SharedClientInfo>();
    // Fills the block with a value that write() would not leave by chance, so that untouched
    // bytes, written bytes and zeroed bytes can be told apart.
    std::memset(reinterpret_cast<char *>(info.get()), 0x5A, sizeof(SharedClientInfo));
    const QUuid uuid = QUuid::createUuid();
    ProjectCrashInfo::write(*info, QStringLiteral("/mnt/projects/show.zvb"), QStringLiteral("/mnt/wf/x"), uuid);
    const char *bytes = reinterpret_cast<const char *>(info.get());
    EXPECT_STREQ(bytes + ProjectCrashInfo::ProjectPathOffset, "/mnt/projects/show.zvb");
    EXPECT_STREQ(bytes + ProjectCrashInfo::WorkingFolderOffset, "/mnt/wf/x");
    EXPECT_EQ(QByteArray(bytes + ProjectCrashInfo::ProjectUuidOffset, 16), uuid.toRfc4122());
    EXPECT_EQ(bytes[ProjectCrashInfo::ProjectPathOffset - 1], 0x5A) << "the byte before is not ours";

    // 255 bytes fit with their terminator; 256 are zeroed rather than cut.
    ProjectCrashInfo::write(*info, QString(255, 'a'), QString(256, 'b'), QUuid());
    EXPECT_EQ(std::strlen(bytes + ProjectCrashInfo::ProjectPathOffset), 255u);
    EXPECT_EQ(bytes[ProjectCrashInfo::WorkingFolderOffset], 0);
    // A null UUID is stored as 16 zero bytes, which also shows that the UUID of the first write
    // was replaced.
    EXPECT_EQ(QByteArray(bytes + ProjectCrashInfo::ProjectUuidOffset, 16), QByteArray(16, 0));

    ProjectCrashInfo::write(*info, QString(), QStringLiteral("/ignored"), QUuid());
    // An empty project path clears all the fields, even though a working folder is passed. The 528
    // bytes are the two path fields of 256 bytes, terminator included, and the 16 bytes of the
    // UUID, counted from the project path on.
    EXPECT_EQ(QByteArray(bytes + ProjectCrashInfo::ProjectPathOffset, 528), QByteArray(528, 0));
}

TEST_F(ProjectLifecycleTest, CreateCloseAndReopenKeepTheProject)
{
    NewProjectData data;
    // The folder does not exist yet, so the create has to make it.
    data.filePath = projectsDirectory() + QStringLiteral("/new folder/show.zvb");
    ASSERT_TRUE(app().newProject(data)) << shownBoxes().join('\n').toStdString();
    EXPECT_TRUE(app().isProjectOpen());
    EXPECT_EQ(app().projectPath(), data.filePath);
    EXPECT_EQ(app().projectFileName(), QStringLiteral("show.zvb"));
    EXPECT_EQ(fileMagic(data.filePath), QByteArray("CvQj"));
    EXPECT_TRUE(app().calls.contains(QStringLiteral("afterProjectCreated ") + data.filePath));
    // The two actions are off while a project is open and come back with the close, as checked
    // further down.
    EXPECT_FALSE(ManagementApp::restoreFactorySettingsAction->isEnabled());
    EXPECT_FALSE(ManagementApp::formatInternalStorageAction->isEnabled());
    ASSERT_EQ(workingFolders().size(), 1);
    // These layers are not in the file yet; the reopen at the end finds them only if the close
    // packs the project.
    addLayers(3);

    app().calls.clear();
    app().closeProject(true);
    EXPECT_FALSE(app().isProjectOpen());
    EXPECT_TRUE(app().projectPath().isEmpty());
    EXPECT_TRUE(workingFolders().isEmpty()) << "the working folder goes with the project";
    // The whole list is compared, so both the order of the two calls and the absence of others
    // count. The 1 is the argument given to closeProject.
    EXPECT_EQ(app().calls, QStringList({"closeProject 1", "aboutToCloseProject"}));
    EXPECT_EQ(headless().events().back(), QStringLiteral("start page"));
    EXPECT_TRUE(ManagementApp::restoreFactorySettingsAction->isEnabled());
    EXPECT_TRUE(shownBoxes().isEmpty());

    // The file is a 22-byte header and a plain tar that bsdtar lists and extracts.
    const QByteArray file = readFileBytes(data.filePath);
    const QString tarPath = m_unit->path() + QStringLiteral("/body.tar.gz");
    // With the header cut off, the rest must be a valid archive by itself. bsdtar recognises the
    // format from the contents, not from the file name.
    ASSERT_TRUE(writeFileBytes(tarPath, file.mid(ZentavoProject::HeaderBytes)));
    const QString listing = runCommand(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), tarPath});
    EXPECT_TRUE(listing.contains(QStringLiteral("archive.zvb/.corvane_project"))) << listing.toStdString();
    const QString extracted = m_unit->path() + QStringLiteral("/extracted");
    // bsdtar changes into the folder given with -C and does not create it.
    QDir().mkpath(extracted);
    EXPECT_NE(runCommand(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), tarPath, QStringLiteral("-C"), extracted}),
              QStringLiteral("<failed>"));
    EXPECT_TRUE(QFileInfo::exists(extracted + QStringLiteral("/archive.zvb/.corvane_project")));

    ASSERT_TRUE(app().openProjectFile(data.filePath, false, false));
    EXPECT_EQ(layerCount(), 3u);
    EXPECT_FALSE(app().calls.join(' ').contains(QStringLiteral("backupOldProject"))) << "every array is current";
    // Written by this software, so not old: no warning that it comes from an earlier version.
    EXPECT_FALSE(app().calls.join(' ').contains(QStringLiteral("raiseNotification")))
        << app().calls.join('\n').toStdString();
    EXPECT_TRUE(app().calls.contains(QStringLiteral("afterProjectOpened")));

    // The open project's own path: nothing closes, nothing reloads.
    app().calls.clear();
    EXPECT_TRUE(app().openProjectFile(data.filePath, false, false));
    EXPECT_TRUE(app().calls.isEmpty()) << app().calls.join(", ").toStdString();
    EXPECT_EQ(layerCount(), 3u);
}

TEST_F(ProjectLifecycleTest, CloseCompressesOnlyWhatIsNotInTheFileYet)
{
    const QString path = makeProject(QStringLiteral("show.zvb"), 2);
    const QDateTime written = QFileInfo(path).lastModified();

    // No changes since the last write: no compression.
    ASSERT_TRUE(app().openProjectFile(path, false, false));
    app().closeProjectPrivate();
    // An unchanged modification time means that the close did not write the file again.
    EXPECT_EQ(QFileInfo(path).lastModified(), written);

    // The database wrote itself before the close (as the auto-save does) and no compression
    // followed: the close still packs the folder.
    ASSERT_TRUE(app().openProjectFile(path, false, false));
    addLayers(4);
    // After this the database itself has nothing left to save. A close that asked only the
    // database would skip the packing and lose the 4 layers; 2 and 4 must come back as 6.
    ASSERT_TRUE(Archive::saveDatabase(false));
    app().closeProjectPrivate();
    ASSERT_TRUE(app().openProjectFile(path, false, false));
    EXPECT_EQ(layerCount(), 6u);
}

TEST_F(ProjectLifecycleTest, NewProjectReplacesAnExistingFileOnlyWhenWritten)
{
    const QString path = makeProject(QStringLiteral("show.zvb"), 5);
    const QByteArray before = readFileBytes(path);

    // A create that fails after the file check leaves the old project as it was.
    app().platformOverride.reset();
    NewProjectData data;
    data.filePath = path;
    EXPECT_FALSE(app().newProject(data));
    EXPECT_FALSE(app().isProjectOpen());
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_EQ(shownBoxes(), QStringList({"Project cannot be created: No hardware platform is selected."}));

    app().platformOverride = acceptingPlatform();
    headless().clear();
    ASSERT_TRUE(app().newProject(data));
    // The five layers of the old project must not show through in the new one.
    EXPECT_EQ(layerCount(), 0u);
    app().closeProjectPrivate();
    // The count before the close speaks for the database in memory; this reopen checks what was
    // written to the file.
    ASSERT_TRUE(app().openProjectFile(path, false, false));
    EXPECT_EQ(layerCount(), 0u) << "the new project replaced the old one";
}

TEST_F(ProjectLifecycleTest, ABareStreamIsConvertedIntoAProjectFile)
{
    // Stream version and version record are the current ones, so what separates this file from a
    // project file is the container alone.
    const QString path = makeBareStream(QStringLiteral("bare.zvb"), 4, ProjectStreamVersion,
                                        ProjectVersionRecord::current().toUserData());
    // Makes sure that the input really is a bare stream, or the check after the open would prove
    // nothing.
    ASSERT_NE(fileMagic(path), QByteArray("CvQj"));
    ASSERT_TRUE(app().openProjectFile(path, false, false));
    EXPECT_EQ(layerCount(), 4u);
    EXPECT_EQ(fileMagic(path), QByteArray("CvQj")) << "the same path now holds a project file";
    ASSERT_EQ(workingFolders().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(workingFoldersRoot() + QLatin1Char('/') + workingFolders().front() +
                                  QStringLiteral("/archive.zvb/.corvane_project")));
    app().closeProjectPrivate();
    // The first open went through the conversion; this one reads the converted file as an ordinary
    // project.
    ASSERT_TRUE(app().openProjectFile(path, false, false));
    EXPECT_EQ(layerCount(), 4u);
}

TEST_F(ProjectLifecycleTest, AnOldProjectIsBackedUpAndWrittenBack)
{
    // A project file whose database was written at stream 501 by software 1.3.
    const QString bare =
        makeBareStream(QStringLiteral("old.zvb"), 2, 501, ProjectVersionRecord{1, {1, 3, 0}, "0000000"}.toUserData());
    QFile::remove(bare);
    Archive::setDatabaseUuid(QUuid::createUuid());
    addLayers(2);
    Archive::Database &database = Archive::database();
    const QByteArray previous = database.header();
    database.setHeader(ProjectVersionRecord{1, {1, 3, 0}, "0000000"}.toUserData());
    const QString path = projectFile(QStringLiteral("old project.zvb"));
    {
        // Built by hand from a working folder, a database copy at stream 501 and the packing,
        // because newProject would write the current version. The copy has to be called
        // archive.zvb, the name under which a project keeps its database.
        ZentavoProject maker;
        ASSERT_TRUE(maker.createWorkingFolder(QUuid::createUuid(), QString()));
        Archive::saveDatabaseCopy(maker.workingFolder() + QStringLiteral("/archive.zvb"), 501, 1, 2);
        ASSERT_TRUE(maker.saveToFile(path)) << maker.errorText().toStdString();
    }
    database.setHeader(previous);
    Archive::clearDatabase();

    // The open goes on past the backup because SetUp lets the backup be accepted; the table of
    // failures below has the row where it is refused.
    ASSERT_TRUE(app().openProjectFile(path, false, false));
    EXPECT_EQ(layerCount(), 2u);
    const QString calls = app().calls.join('\n');
    EXPECT_TRUE(calls.contains(QStringLiteral("backupOldProject ") + path + QStringLiteral(" v1.3")))
        << calls.toStdString();
    // The notification depends on the software version in the record: 1.3.0 lies below the 1.4.0
    // limit. The backup above is about the stream version of the arrays instead.
    EXPECT_TRUE(calls.contains(QStringLiteral("raiseNotification {2243ab2a-8490-43d6-a360-d845aeb02a82}  2")))
        << calls.toStdString();

    // Written back at the current version: the close packs it, the next open needs no backup.
    app().closeProjectPrivate();
    app().calls.clear();
    ASSERT_TRUE(app().openProjectFile(path, false, false));
    EXPECT_EQ(layerCount(), 2u);
    EXPECT_FALSE(app().calls.join('\n').contains(QStringLiteral("backupOldProject")));
    // The record now names the running software, which is not old.
    EXPECT_FALSE(app().calls.join('\n').contains(QStringLiteral("raiseNotification")))
        << app().calls.join('\n').toStdString();
}

// Every failure of a create or open: its box, the path out of the recent files, no project.
TEST_F(ProjectLifecycleTest, FailuresLeaveNoProject)
{
    struct Row
    {
        const char *name;
        std::function<QString(ProjectLifecycleTest &)> prepare; // the path to open or create
        // True runs newProject on the path, false runs openProjectFile.
        bool create;
        QString box; // "title: text"; %1 the path; empty: none
        // The path is put into the recent files before the attempt, and a failed attempt takes it
        // out unless this is set. The two rows that set it are both creates.
        bool keepsRecent = false;
    };
    const auto newerStream = [](uint16_t version, const QByteArray &header) {
        // Copies the version and the header, because the function runs later in the loop, when the
        // temporary header passed in no longer exists.
        return [version, header](ProjectLifecycleTest &test) {
            return test.makeBareStream(QStringLiteral("newer.zvb"), 1, version, header);
        };
    };
    const std::vector<Row> rows = {
        {"stream newer than 502, software version stored",
         newerStream(503, ProjectVersionRecord{1, {9, 1, 0}, "abc"}.toUserData()), false,
         "Error: The project was created in a newer software\nversion (9.1) and is unable to load"},
        {"stream newer than 502, no version stored", newerStream(600, ProjectVersionRecord{1, {}, {}}.toUserData()),
         false, "Error: The project was created in a newer software\nversion (600) and is unable to load"},
        {"old project, backup refused",
         [](ProjectLifecycleTest &test) {
             app().backupAnswer = false;
             return test.makeBareStream(QStringLiteral("old.zvb"), 1, 501,
                                        ProjectVersionRecord::current().toUserData());
         },
         false, QString()},
        {"neither a project file nor a stream",
         [](ProjectLifecycleTest &test) {
             const QString path = test.projectFile(QStringLiteral("junk.zvb"));
             // Has the first four bytes of a project file, followed by 100 bytes that are no
             // archive.
             writeFileBytes(path, QByteArray("CvQj") + QByteArray(100, 'j'));
             return path;
         },
         false, "Error: %1 failed to load\n"},
        {"damaged project file (its gzip CRC-32)",
         [](ProjectLifecycleTest &test) {
             const QString path = test.makeProject(QStringLiteral("damaged.zvb"), 1);
             QByteArray bytes = readFileBytes(path);
             // A gzip stream ends with a four-byte CRC-32 and a four-byte length, so the sixth
             // byte from the end lies inside the CRC. One flipped bit there leaves the data and
             // the length intact, and the checksum comparison is what has to notice it.
             bytes[bytes.size() - 6] = char(bytes[bytes.size() - 6] ^ 0x20);
             writeFileBytes(path, bytes);
             return path;
         },
         false, "Error: %1 failed to load\nThe archive is damaged (incorrect data check)"},
        {"project loading refused",
         [](ProjectLifecycleTest &test) {
             const QString path = test.makeProject(QStringLiteral("show.zvb"), 1);
             // Taken away after the project is made, since makeProject itself needs a platform.
             app().platformOverride.reset();
             return path;
         },
         false, "Project cannot be loaded: No hardware platform is selected."},
        {"new project file cannot be written",
         [](ProjectLifecycleTest &test) {
             // A plain file takes the place of the folder that the new project would need, so that
             // folder cannot be created.
             writeFileBytes(test.projectFile(QStringLiteral("a file")));
             return test.projectFile(QStringLiteral("a file/show.zvb"));
         },
         true, "Error: "},
        {"existing file cannot be replaced",
         [](ProjectLifecycleTest &test) {
             const QString path = test.projectFile(QStringLiteral("folder.zvb"));
             // A folder with the name of the project file cannot be removed the way a file can, so
             // the replacement fails.
             QDir().mkpath(path);
             return path;
         },
         true, "New Project: Failed to remove %1", true},
        {"working folder cannot be made",
         [](ProjectLifecycleTest &test) {
             // The root of the working folders becomes a plain file, and no folder can be made
             // beneath it.
             QDir(workingFoldersRoot()).removeRecursively();
             writeFileBytes(workingFoldersRoot());
             return test.projectFile(QStringLiteral("show.zvb"));
         },
         true, "Error: Unable to create working folder", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Runs before the lists are cleared below, because many rows make or close a project here
        // and leave calls of their own.
        const QString path = row.prepare(*this);
        app().recentFiles()->add(path);
        app().calls.clear();
        headless().clear();
        bool result = true;
        if (row.create) {
            NewProjectData data;
            data.filePath = path;
            result = app().newProject(data);
        } else {
            result = app().openProjectFile(path, false, false);
        }
        EXPECT_FALSE(result);
        EXPECT_FALSE(app().isProjectOpen());
        EXPECT_TRUE(app().projectPath().isEmpty());
        const QStringList boxes = shownBoxes();
        if (row.box.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
            // The path is filled in only where the text has a place for it, since QString::arg
            // warns when there is none. The comparison is by prefix, so a row can leave out
            // details that follow.
            const QString expected = row.box.contains(QStringLiteral("%1")) ? row.box.arg(path) : row.box;
            EXPECT_TRUE(boxes.front().startsWith(expected)) << boxes.front().toStdString();
        }
        // The recent files hold paths in a normalised form, so the path is brought into that form
        // before the search.
        EXPECT_EQ(app().recentFiles()->files().contains(RecentFiles::normalisedPath(path)), row.keepsRecent);
        EXPECT_TRUE(workingFolders().isEmpty()) << workingFolders().join(' ').toStdString();
        // Put back what the row changed.
        app().recentFiles()->clear();
        app().backupAnswer = true;
        app().platformOverride = acceptingPlatform();
        // Matters after the row that put a plain file here. Where the root is a folder the call
        // fails and changes nothing.
        QFile::remove(workingFoldersRoot());
        // Removes the whole folder, and with it the odd entries that some rows made, such as a
        // folder named like a project file.
        QDir(projectsDirectory()).removeRecursively();
        QDir().mkpath(projectsDirectory());
    }
}

TEST_F(ProjectLifecycleTest, ARequestWhileTheCloseWaitsIsRefused)
{
    const QString path = makeProject(QStringLiteral("show.zvb"), 1);
    const QString other = makeProject(QStringLiteral("other.zvb"), 2);
    ASSERT_TRUE(app().openProjectFile(path, false, false));

    // An auto-save holds the project mutex until a remote open, arriving while the close waits
    // for it, has been answered (at most 30 s, against a hang).
    std::timed_mutex started;
    started.lock();
    // Holds -1 until the request is answered, then 0 for refused or 1 for accepted. It is atomic
    // because the main thread writes it while the other thread polls it.
    std::atomic<int> requestResult{-1};
    std::thread autoSave([&] {
        // The mutex is recursive, so the thread that closes could lock it again without waiting.
        // It takes a second thread as the holder to make the close wait.
        std::lock_guard<std::recursive_timed_mutex> lock(*app().projectMutex());
        started.unlock();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (requestResult.load() == -1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_TRUE(started.try_lock_for(std::chrono::seconds(5)));
    // The timer fires when the main thread next handles events, which happens inside the close
    // while it waits for the mutex. The open request therefore arrives in the middle of the close,
    // on the same thread.
    QTimer::singleShot(0, &app(), [&] { requestResult = app().openProjectFile(other, false, false); });
    app().closeProjectPrivate();
    autoSave.join();
    EXPECT_EQ(requestResult.load(), 0) << "refused while the close waited";
    EXPECT_FALSE(app().isProjectOpen());
    // A request that had only been put off would be carried out now, so the project must still be
    // closed afterwards.
    QCoreApplication::processEvents();
    EXPECT_FALSE(app().isProjectOpen());
}

// Closing with no project still runs the rest of the close.
TEST_F(ProjectLifecycleTest, ClosingWithoutAProject)
{
    // Switched off by hand, so that finding it enabled afterwards can only be the work of the
    // close.
    ManagementApp::restoreFactorySettingsAction->setEnabled(false);
    app().closeProjectPrivate();
    EXPECT_TRUE(ManagementApp::restoreFactorySettingsAction->isEnabled());
    EXPECT_TRUE(ManagementApp::formatInternalStorageAction->isEnabled());
    // With no project open, the calls that announce a close to the application are left out.
    EXPECT_TRUE(app().calls.isEmpty());
}

// The close leaves nothing of the project's choices for the next one: no selection, no current
// kind, and the side column's panels closed, pinned ones too, so the next project opens with an
// empty column.
TEST_F(ProjectLifecycleTest, ClosingDropsTheSelectionAndTheColumnsPanels)
{
    NewProjectData data;
    data.filePath = projectFile(QStringLiteral("choices.zvb"));
    ASSERT_TRUE(app().newProject(data)) << shownBoxes().join('\n').toStdString();
    auto *selection = ZentavoSelectionManager::instance();
    ASSERT_NE(selection, nullptr);
    PropertyWidgetList &list = *app().engine().toolSet->propertyWidgetList;
    // What the operator left: a stage's panel pinned, another one open, a preset chosen.
    list.add(PropertyIds::GlobalColour);
    list.setPinned(PropertyIds::GlobalColour, true);
    // One bit for each preset id from 0 to 128, matching the capacity of the preset array.
    Bitvector presets(129);
    presets.set(1);
    selection->selectPresets(presets, SelectionManager::Clear | SelectionManager::Select);
    list.add(PropertyIds::Scaler);
    // Puts kind, preset and panels into one text, so the same check can be made before the close,
    // after it and after the reopen. Panels appear in list order, and a star marks a pinned one.
    const auto left = [&] {
        std::string text = "kind " + std::to_string(selection->currentKind()) + ", preset " +
            (selection->isSelected(ZentavoSelectionManager::Presets, 1) ? "chosen" : "-") + ", panels";
        for (PropertyId id : list.ids()) {
            text += " " + std::to_string(id) + (list.isPinned(id) ? "*" : "");
        }
        return text;
    };
    // Asserted, because the checks after the close would mean nothing if there had been no
    // selection and no panels to drop. Panel 21 is the pinned GlobalColour.
    ASSERT_EQ(left(), "kind 4, preset chosen, panels 21* 6 12");

    app().closeProjectPrivate();
    EXPECT_EQ(left(), "kind -1, preset -, panels");
    ASSERT_TRUE(app().openProjectFile(data.filePath, false, false));
    // The reopen must not bring the choices back from the project file either.
    EXPECT_EQ(left(), "kind -1, preset -, panels");
}

TEST_F(ProjectLifecycleTest, BrowsingOpensTheChosenFile)
{
    const QString path = makeProject(QStringLiteral("show.zvb"), 1);
    // No file name has been scripted yet, so the dialog returns none, as if the user had cancelled
    // it.
    app().browseAndOpenProject();
    EXPECT_FALSE(app().isProjectOpen()) << "cancelled";
    headless().scriptFileName(path);
    app().browseAndOpenProject();
    EXPECT_TRUE(app().isProjectOpen());
    EXPECT_EQ(app().projectPath(), path);
    EXPECT_TRUE(headless().events().front().startsWith(QStringLiteral("open file Select a project to open")));
}

TEST_F(ProjectLifecycleTest, ALeftoverFolderAfterAKillIsRecoveredOrDiscarded)
{
    const QString question = QStringLiteral(
        "askQuestion Recover Project: It looks like Corvane did not shut down properly. Would you like to recover "
        "the previous project? 10000");
    struct Row
    {
        const char *name;
        // This and the next field are the last two arguments of openProjectFile. Either flag
        // settles what happens to the leftover, so the question does not come up.
        bool recover;
        bool discard;
        // In the two flag rows the answer is the opposite of the flag. Should the question be
        // asked and obeyed after all, the layer count would be wrong: the discard row would give 3
        // instead of 2.
        int answer;
        bool asked;
        uint32_t layers; // 2 in the file, 1 more in the leftover folder
        // Null where a flag decides, since then no line about the recovery may be logged.
        const char *logged; // after "Recover Project: the changes of the previous session of <path> "
    };
    const Row rows[] = {
        {"recover flag", true, false, 0, false, 3, nullptr},
        {"discard flag", false, true, 1, false, 2, nullptr},
        {"question answered yes", false, false, 1, true, 3, "are recovered"},
        {"question answered otherwise", false, false, 0, true, 2, "are discarded, it opens as last saved"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = makeProject(QStringLiteral("show.zvb"), 2);
        ProjectHolder holder;
        // The child gets this test's storage root, so the folder it leaves behind is the one the
        // open below will find.
        ASSERT_TRUE(holder.start(m_unit->path(), path));
        holder.kill();
        ASSERT_EQ(workingFolders().size(), 1) << "the killed process left its folder";

        app().questionAnswer = row.answer;
        app().calls.clear();
        // Starts here, so that what the preparation logs does not count.
        testing_support::LogCapture log;
        ASSERT_TRUE(app().openProjectFile(path, row.recover, row.discard));
        EXPECT_EQ(app().calls.contains(question), row.asked) << app().calls.join('\n').toStdString();
        const QString outcome = QStringLiteral("Recover Project: the changes of the previous session of ") + path;
        if (row.logged)
            EXPECT_TRUE(log.contains((outcome + QLatin1Char(' ') + QLatin1String(row.logged)).toStdString()))
                << log.text();
        else
            EXPECT_FALSE(log.contains("Recover Project:")) << log.text();
        EXPECT_EQ(layerCount(), row.layers);
        app().closeProjectPrivate();
        // What was recovered is in the file now.
        ASSERT_TRUE(app().openProjectFile(path, false, true));
        // This open has the discard flag, so the count must come from the packed file and not from
        // a working folder: 3 after a recovery and 2 after a discard.
        EXPECT_EQ(layerCount(), row.layers);
        app().closeProjectPrivate();
        // The next row makes a project under the same name and should start without this file.
        QFile::remove(path);
    }
}

TEST_F(ProjectLifecycleTest, AFailedLoadKeepsARecoveredLeftover)
{
    const QString path = makeProject(QStringLiteral("show.zvb"), 2);
    ProjectHolder holder;
    ASSERT_TRUE(holder.start(m_unit->path(), path));
    holder.kill();

    // The recovery can pick up the folder, but the load that follows is refused for want of a
    // platform.
    app().platformOverride.reset();
    EXPECT_FALSE(app().openProjectFile(path, true, false));
    EXPECT_FALSE(app().isProjectOpen());
    EXPECT_EQ(workingFolders().size(), 1) << "the only copy of the unsaved work";

    app().platformOverride = acceptingPlatform();
    ASSERT_TRUE(app().openProjectFile(path, true, false));
    // The second attempt shows that the kept folder is still usable: 2 layers from the file and
    // the child's 1 make 3.
    EXPECT_EQ(layerCount(), 3u);
}

// The project file on a full or read-only disk: the close cannot pack, keeps the working folder and
// says so; the next open recovers it.
TEST_F(ProjectLifecycleTest, AFailedPackingOnCloseKeepsTheWorkingFolder)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs");
    enum class Target { Full, ReadOnly };
    for (const Target target : {Target::Full, Target::ReadOnly}) {
        SCOPED_TRACE(target == Target::Full ? "out of space" : "read-only");
        // A disk of 1 MiB holds the project file, while the working folder stays under the storage
        // root. The body returns an empty text for success and the reason for a failure otherwise,
        // because an ASSERT cannot be used in a function that returns a value.
        RUN_ON_PRIVATE_TMPFS(1 << 20, [&](const QString &mountPoint) -> std::string {
            NewProjectData data;
            data.filePath = mountPoint + QStringLiteral("/show.zvb");
            if (!app().newProject(data))
                return "the small project was not created";
            // Kept to compare the file byte for byte after the failed packing, which must leave
            // the earlier project intact.
            const QByteArray before = readFileBytes(data.filePath);
            // Gives the close something to pack. It is also the single layer that has to come back
            // from the kept folder.
            addLayers(1);
            const QString folder = app().currentProject()->workingFolder();
            const QString big = folder + QStringLiteral("/archive.zvb/big.dat");
            if (target == Target::Full) {
                // At 1536 KiB this is more than the whole disk of 1024 KiB, so packing the folder
                // runs out of space.
                writeFileBytes(big, QByteArray(1536 * 1024, 'b'));
            } else if (::mount(nullptr, QFile::encodeName(mountPoint).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                               nullptr) != 0) {
                return std::string("remount read-only failed: ") + std::strerror(errno);
            }
            headless().clear();
            app().closeProjectPrivate();
            const QStringList boxes = shownBoxes();
            // The project counts as closed even though it could not be packed; the unsaved work
            // lives on in the folder alone.
            if (app().isProjectOpen())
                return "still open";
            if (boxes.size() != 1 ||
                !boxes.front().startsWith(QStringLiteral("Close Project: The project could not "
                                                         "be saved to ") +
                                          data.filePath))
                return "the user was not told: " + boxes.join('|').toStdString();
            if (readFileBytes(data.filePath) != before)
                return "the old file changed";
            // One folder must remain, with the database inside it, or there would be nothing to
            // recover from.
            const QStringList kept = workingFolders();
            if (kept.size() != 1 ||
                !QFileInfo::exists(workingFoldersRoot() + QLatin1Char('/') + kept.front() +
                                   QStringLiteral("/archive.zvb/.corvane_project")))
                return "the working folder was deleted";

            // Without this the kept folder would again be too large for the disk when the
            // recovered project is closed. In the read-only case the file does not exist and the
            // call does nothing.
            QFile::remove(workingFoldersRoot() + QLatin1Char('/') + kept.front() +
                          QStringLiteral("/archive.zvb/big.dat"));
            // The reopen passes neither flag, so the question is asked, and 1 answers it with
            // recover.
            app().questionAnswer = 1;
            if (!app().openProjectFile(data.filePath, false, false))
                return "the reopen failed";
            // Counted before the close, which ends the project and its database contents.
            const uint32_t layers = layerCount();
            app().closeProjectPrivate();
            if (layers != 1)
                return "the kept changes were not recovered: " + std::to_string(layers) + " layers";
            // On the disk that is still read-only a new project must fail as well, with a message
            // and with no project left open.
            if (target == Target::ReadOnly) {
                NewProjectData other;
                other.filePath = mountPoint + QStringLiteral("/other.zvb");
                headless().clear();
                if (app().newProject(other) || app().isProjectOpen())
                    return "a project was created on a read-only disk";
                if (shownBoxes().isEmpty())
                    return "the failed create said nothing";
            }
            return std::string();
        });
    }
}

} // namespace lifecycle_test
