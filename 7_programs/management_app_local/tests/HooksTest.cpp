// The hooks that do the unit's work: keyboard maps, project backups, formatting the internal
// storage and the root-node configuration's fixture range.
#include "management_app_local/tests/LocalTestSupport.h"

#include "testing/LogCapture.h"
#include "vortan_widgets/FeedbackAction.h"
#include "zentavo_session_data/StorageLocations.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(KeyboardMaps, TheLayoutValueNamesTheMapFile)
{
    const struct
    {
        quint8 layout;
        const char *file;
    } cases[] = {{1, "us"}, {2, "fr"}, {3, "de"}, {0, "uk"}, {4, "uk"}, {7, "uk"}, {255, "uk"}};
    for (const auto &row : cases)
        EXPECT_EQ(LocalManagementApp::keyboardMapFile(row.layout),
                  QStringLiteral("/usr/share/keymaps/%1.qmap").arg(QLatin1String(row.file)))
            << int(row.layout);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(ProjectBackups, ABackupReplacesAnOlderOneOnlyWhenTheCopyIsWhole)
{
    launched();
    ASSERT_TRUE(QDir().mkpath(projectsDirectory()));
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("show.") + ZentavoProject::fileExtension());
    ASSERT_TRUE(write(source, "version 1"));
    const QString backup =
        QDir(projectsDirectory()).filePath(QStringLiteral("show.bck_1.2.") + ZentavoProject::fileExtension());

    EXPECT_TRUE(app().backupOldProject(source, QStringLiteral("1.2")));
    EXPECT_EQ(contents(backup), QByteArray("version 1"));
    EXPECT_EQ(app().backupNotifications.last(), QFileInfo(backup).fileName());

    ASSERT_TRUE(write(source, "version 2"));
    EXPECT_TRUE(app().backupOldProject(source, QStringLiteral("1.2")));
    EXPECT_EQ(contents(backup), QByteArray("version 2"));

    // A copy that fails leaves the backup that was there.
    ASSERT_TRUE(QFile::remove(source));
    EXPECT_FALSE(app().backupOldProject(source, QStringLiteral("1.2")));
    EXPECT_EQ(contents(backup), QByteArray("version 2"));
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral(".partial")));
}

TEST(StorageFormatting, TheStorageActionFollowsTheResult)
{
    launched();
    const bool formatted = app().formatInternalStorage();
    EXPECT_EQ(ManagementApp::formatInternalStorageAction->state(), formatted ? 2 : 3);
}

TEST(RootNodes, FixtureIdsBeyondTheSlotsAreSkippedAndLogged)
{
    launched();
    testing_support::LogCapture log;
    app().configureRootNodes({0, 5, 2199, 2200, 100000});
    const std::string text = log.text();
    EXPECT_NE(text.find("fixture 2200 skipped"), std::string::npos) << text;
    EXPECT_NE(text.find("fixture 100000 skipped"), std::string::npos) << text;
    EXPECT_EQ(text.find("fixture 2199 skipped"), std::string::npos) << text;
}

} // namespace
