// Losing nothing: the program on the simulated unit, killed in the middle of a project save, keeps
// the project file that was there before and opens it at the next start.
#include "main/management_app_local/tests/E2eClientSupport.h"
#include "main/management_app_local/tests/LocalTestSupport.h"

#include "appengine/settings/VersionedSettings.h"
#include "zentavo_objects/NewProjectData.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using namespace e2e_client;

const QString ProjectName = QStringLiteral("show.zvb");

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        const QString phyFirmware = process.root() + QStringLiteral("/usr/local/fw/88X3220-FW.hdr");
        QDir().mkpath(QFileInfo(phyFirmware).absolutePath());
        QFile phy(phyFirmware);
        if (phy.open(QIODevice::WriteOnly))
            phy.write(QByteArray(64, '\x5A'));
    }

    QString dataPartition() const { return process.root() + QStringLiteral("/mnt"); }
    QString projectFile() const { return m_projectFile; }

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
    std::unique_ptr<ManagementClient> startWithProjectOpen()
    {
        const auto fail = [&](const std::string &reason) {
            ADD_FAILURE() << reason << "\n" << process.output().toStdString();
        };
        const QDateTime started = QDateTime::currentDateTime();
        if (!process.start()) {
            fail("the program did not serve its port");
            return nullptr;
        }
        // A client that connects stops the auto-load countdown. An opened project's database is
        // written once the back end runs, which dates the index of its working folder.
        QElapsedTimer timer;
        timer.start();
        while (!databaseWrittenSince(started)) {
            if (timer.elapsed() > 60000 || !process.isRunning()) {
                fail("the project was not auto-loaded");
                return nullptr;
            }
            usleep(50000);
        }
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
            client->disconnect();
            usleep(100000);
        }
        fail("the program did not report the project open; its last answer: " + answered.toStdString());
        return nullptr;
    }

    UnitProcess process;

private:
    bool databaseWrittenSince(const QDateTime &time) const
    {
        const QDir folders(dataPartition() + QStringLiteral("/working_folder"));
        for (const QString &folder : folders.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QFileInfo index(folders.filePath(folder + QStringLiteral("/archive.zvb/.corvane_project")));
            if (index.exists() && index.lastModified() > time)
                return true;
        }
        return false;
    }

    QString m_projectFile;
};

TEST(E2eSaving, KilledInTheMiddleOfASaveKeepsThePreviousProject)
{
    UnitUnderTest unit(QStringLiteral("CORVANE_TEST_PAUSE_SAVE_BETWEEN_FILES_MS"), QStringLiteral("60000"));
    unit.bootOnceAndSeedProject();
    const QByteArray before = contentOf(unit.projectFile());
    ASSERT_FALSE(before.isEmpty());

    auto client = unit.startWithProjectOpen();
    ASSERT_TRUE(client);
    // The client closes the project, which the unit writes back into its file; whichever save runs
    // first (this one or the auto-save after the load) stops half-way, and the program is killed.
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

} // namespace
