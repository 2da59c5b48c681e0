// Losing nothing: the program on the simulated unit, killed in the middle of a project save, keeps
// the project file that was there before and opens it at the next start.
#include "management_app_local/tests/E2eClientSupport.h"
#include "management_app_local/tests/LocalTestSupport.h"

#include "appengine/settings/VersionedSettings.h"
#include "archive/Archive.h"
#include "testing/Bytes.h"
#include "testing/PrivateTmpfs.h"
#include "zentavo_objects/NewProjectData.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace e2e_client;

const QString ProjectName = QStringLiteral("show.zvb");

// An edit of the open project as a client makes one: a fixture added through its replica, in the
// unit's database once a synchronisation is answered. It gives the close something to write.
bool addFixture(ManagementClient &client, const QUuid &database)
{
    using namespace replication;
    const quint32 fixture = key(FixtureArray, 0);
    return client.sendReplication(message(database, IdAllocated, (PayloadWriter() << fixture).bytes())) &&
        client.sendReplication(
            message(database, Commit, commitOf(fixture, Added, 1, fixtureElement(0, 120.0, 40.0)))) &&
        synchronised(client, database, 1);
}

// A unit of its own for the program, with the copper PHYs' firmware (without it the hardware
// reports an initialisation error and nothing is auto-loaded).
class UnitUnderTest
{
public:
    explicit UnitUnderTest(const QString &extraVariable = QString(), const QString &extraValue = QString())
        : process(QStringLiteral("7"), [&](QProcessEnvironment &environment) {
              if (!extraVariable.isEmpty())
                  environment.insert(extraVariable, extraValue);
          })
    {
        provideCopperPhyFirmware(process);
    }

    QString dataPartition() const { return process.root() + QStringLiteral("/mnt"); }
    QString projectFile() const { return m_projectFile; }
    // The project database's id, which the client's replica names in its messages.
    QUuid database() const { return m_database; }

    // The first boot sets the unit's partitions up; a project made by this test program's own
    // application object then goes onto its data partition as the most recent project.
    void bootOnceAndSeedProject()
    {
        ASSERT_TRUE(process.start()) << process.output().toStdString();
        process.kill(SIGTERM);
        ASSERT_TRUE(process.waitForExit()) << process.output().toStdString();
        const QString projects = QFileInfo(dataPartition() + QStringLiteral("/projects")).canonicalFilePath();
        ASSERT_FALSE(projects.isEmpty()) << "no data partition after the first boot";
        m_projectFile = projects + QLatin1Char('/') + ProjectName;

        launched();
        NewProjectData data;
        data.filePath = projectsDirectory() + QLatin1Char('/') + ProjectName;
        ASSERT_TRUE(app().newProject(data));
        m_database = Archive::databaseUuid();
        app().closeProjectPrivate();
        ASSERT_TRUE(QFile::copy(data.filePath, m_projectFile));

        // The program keeps its settings on the unit's /data.
        QSettings settings(process.root() + QStringLiteral("/data/.config/RezoziDezinology/Corvane.conf"),
                           QSettings::IniFormat);
        settings.setValue(VersionedSettings::instance()->versionedKey(QStringLiteral("File/RecentFile1")),
                          m_projectFile);
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    // Starts the program and waits until it has auto-loaded the project, then admits a client.
    // Without `why` a failure is the test's; with it (in a forked child) the reason goes there.
    // `loading`, when given, runs as soon as the auto-load begins; the open writes nothing of an
    // unchanged project, so the database is first written after the client's edit.
    std::unique_ptr<ManagementClient> startWithProjectOpen(std::string *why = nullptr,
                                                           const std::function<void()> &loading = {})
    {
        const auto fail = [&](const std::string &reason) {
            const std::string text = reason + "\n" + process.output().toStdString();
            if (why)
                *why = text;
            else
                ADD_FAILURE() << text;
        };
        // The output holds every start's: this one's auto-load is the next line of its kind.
        const QString autoLoading = QStringLiteral("Auto-loading project ");
        const int autoLoadsBefore = process.output().count(autoLoading);
        if (!process.start()) {
            fail("the program did not serve its port");
            return nullptr;
        }
        // A client that connects stops the auto-load countdown: it connects once the load began.
        QElapsedTimer timer;
        timer.start();
        while (process.output().count(autoLoading) == autoLoadsBefore) {
            if (timer.elapsed() > 60000 || !process.isRunning()) {
                fail("the project was not auto-loaded");
                return nullptr;
            }
            usleep(50000);
        }
        if (loading)
            loading();
        // The load may still run; the unit names the open project in its answer once it is open.
        QString answered;
        while (timer.elapsed() < 60000) {
            auto client = std::make_unique<ManagementClient>(process.port());
            if (!client->send(ConnectRequest, connectRequest()))
                break;
            Frame answer;
            if (!client->waitFor(ConnectResponse, answer))
                break;
            PayloadReader reader(answer.payload);
            const int result = reader.read<quint8>();
            answered = QStringLiteral("%1 %2").arg(result).arg(
                result == AcceptedWithHardwareError ? QString::number(reader.read<quint32>()) : reader.read<QString>());
            if (answered == QStringLiteral("%1 %2").arg(int(Accepted)).arg(ProjectName))
                return client;
            // Accepted while the load still runs: leaving now would make the unit close the project
            // as one opened during this client's visit and never synchronised. The client stays,
            // and synchronises the project the unit names once it is open.
            if (answered == QStringLiteral("%1 ").arg(int(Accepted))) {
                Frame opened;
                if (!client->waitFor(ProjectOpened, opened, int(std::max<qint64>(0, 60000 - timer.elapsed()))))
                    break;
                PayloadReader openedReader(opened.payload);
                const int openedResult = openedReader.read<quint8>();
                const QString openedName = openedReader.read<QString>();
                answered = QStringLiteral("opened %1 %2").arg(openedResult).arg(openedName);
                if (openedResult == ProjectIsOpen && openedName == ProjectName && client->send(ProjectSynced))
                    return client;
            }
            client->disconnect();
            usleep(100000);
        }
        fail("the program did not report the project open; its last answer: " + answered.toStdString());
        return nullptr;
    }

    UnitProcess process;

private:
    QString m_projectFile;
    QUuid m_database;
};

TEST(E2eSaving, KilledInTheMiddleOfASaveKeepsThePreviousProject)
{
    UnitUnderTest unit(QStringLiteral("CORVANE_TEST_PAUSE_SAVE_BETWEEN_FILES_MS"), QStringLiteral("60000"));
    unit.bootOnceAndSeedProject();
    const QByteArray before = contentOf(unit.projectFile());
    ASSERT_FALSE(before.isEmpty());

    auto client = unit.startWithProjectOpen();
    ASSERT_TRUE(client);
    // The client edits and closes the project, which the unit writes back into its file; whichever
    // save runs first (this one or the auto-save after the edit) stops half-way, and the program
    // is killed.
    ASSERT_TRUE(addFixture(*client, unit.database())) << unit.process.output().toStdString();
    ASSERT_TRUE(client->send(ProjectClosed));
    ASSERT_TRUE(unit.process.waitForOutput(QStringLiteral("Project save paused between files"), 60000))
        << unit.process.output().toStdString();
    unit.process.kill(SIGKILL);
    ASSERT_TRUE(unit.process.waitForExit());
    client.reset();

    EXPECT_EQ(contentOf(unit.projectFile()), before) << "the project file changed";
    // The next start opens the project again.
    client = unit.startWithProjectOpen();
    EXPECT_TRUE(client);
}

// The unit's data partition on a small tmpfs (above the 64 MB that opening a project keeps free),
// filled up while the project is open: the save on close fails, the client is told so, and the
// project file stays as it was.
TEST(E2eSaving, FullDataPartitionFailsTheSaveAndKeepsTheOldFile)
{
    SKIP_UNLESS_ROOT("a tmpfs as the unit's data partition");
    UnitUnderTest unit;
    unit.bootOnceAndSeedProject();
    const QByteArray before = contentOf(unit.projectFile());
    ASSERT_FALSE(before.isEmpty());
    const QString partition = QFileInfo(unit.dataPartition()).canonicalFilePath();

    const auto body = [&](const QString &mountPoint) -> std::string {
        // What the partition holds moves onto the tmpfs, which then stands in its place.
        if (QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-a"), partition + QStringLiteral("/."), mountPoint}) != 0)
            return "copying the data partition failed";
        if (mount(qPrintable(mountPoint), qPrintable(partition), nullptr, MS_BIND, nullptr) != 0)
            return "bind mount over the data partition failed";
        // The disk fills up while the project opens, before the client's edit is written.
        bool filled = false;
        const auto fill = [&] {
            QFile filler(mountPoint + QStringLiteral("/filler"));
            if (!filler.open(QIODevice::WriteOnly))
                return;
            const QByteArray block(64 * 1024, '\x55');
            while (filler.write(block) == block.size() && filler.flush()) { }
            filled = true;
        };
        std::string why;
        auto client = unit.startWithProjectOpen(&why, fill);
        if (!client)
            return "on the tmpfs: " + why;
        if (!filled)
            return "no filler file";

        if (!addFixture(*client, unit.database()))
            return "the client's edit was not applied\n" + unit.process.output().toStdString();
        client->send(ProjectClosed);
        Frame alert;
        if (!client->waitFor(AlertMessage, alert, 30000))
            return "no message about the failed save\n" + unit.process.output().toStdString();
        PayloadReader reader(alert.payload);
        const QString title = reader.read<QString>();
        const QString text = reader.read<QString>();
        std::string failure;
        if (!text.contains(ProjectName))
            failure = "the message does not name the project: " + title.toStdString() + ": " + text.toStdString();
        if (contentOf(partition + QStringLiteral("/projects/") + ProjectName) != before)
            failure += "\nthe project file changed";
        unit.process.kill(SIGKILL);
        unit.process.waitForExit();
        return failure;
    };
    const testing_support::PrivateTmpfsRun run = testing_support::runOnPrivateTmpfs(uint64_t(96) << 20, body, 150000);
    if (run.outcome == testing_support::PrivateTmpfsRun::Outcome::Unavailable)
        GTEST_SKIP() << "no private tmpfs: " << run.message;
    EXPECT_EQ(run.outcome, testing_support::PrivateTmpfsRun::Outcome::Passed) << run.message;
}

} // namespace
