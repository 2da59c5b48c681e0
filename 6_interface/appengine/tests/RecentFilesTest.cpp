#include "appengine/settings/PersistentRecentFiles.h"
#include "appengine/settings/VersionedSettings.h"

#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QString Prefix = QStringLiteral("File/RecentFile");

// The application's list on the application's versioned store, emptied first; the files named
// exist in a temporary folder.
class RecentFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appengine_testing::useTemporarySettingsStores();
        ASSERT_TRUE(folder.isValid());
        settings().store().clear();
    }

    static VersionedSettings &settings() { return *VersionedSettings::instance(); }

    // Creates the file and gives its path.
    QString file(const QString &name)
    {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QFileInfo(path).canonicalFilePath();
    }

    // The stored entries 1 to 6 of the current group, "-" for none.
    QString storedKeys()
    {
        QStringList values;
        for (int n = 1; n <= 6; ++n) {
            const QVariant v = settings().store().value(settings().versionedKey(Prefix + QString::number(n)));
            values << (v.isNull() ? QStringLiteral("-") : QFileInfo(v.toString()).fileName());
        }
        return values.join(' ');
    }

    static QString names(const QStringList &paths)
    {
        QStringList out;
        for (const QString &path : paths)
            out << QFileInfo(path).fileName();
        return out.join(' ');
    }

    QTemporaryDir folder;
};

TEST_F(RecentFilesTest, ChangesAreKeptAndWrittenKeyByKey)
{
    struct Step
    {
        const char *name;
        std::function<bool(PersistentRecentFiles &)> action;
        bool result;
        int changedSignals;
        const char *list;
        const char *keys;
    };
    const auto add = [this](const char *name) {
        return [this, name](PersistentRecentFiles &r) { return r.add(file(QString::fromLatin1(name))); };
    };
    const auto remove = [this](const char *name) {
        return [this, name](PersistentRecentFiles &r) { return r.remove(folder.filePath(QString::fromLatin1(name))); };
    };
    const std::vector<Step> steps = {
        {"first path", add("a.zvb"), true, 1, "a.zvb", "a.zvb - - - - -"},
        {"second path", add("b.zvb"), true, 1, "b.zvb a.zvb", "b.zvb a.zvb - - - -"},
        {"re-adding the first path moves it to the front", add("a.zvb"), true, 1, "a.zvb b.zvb", "a.zvb b.zvb - - - -"},
        {"adding the path already first still signals", add("a.zvb"), true, 1, "a.zvb b.zvb", "a.zvb b.zvb - - - -"},
        {"third to fifth",
         [&](PersistentRecentFiles &r) { return add("c.zvb")(r) && add("d.zvb")(r) && add("e.zvb")(r); }, true, 3,
         "e.zvb d.zvb c.zvb a.zvb b.zvb", "e.zvb d.zvb c.zvb a.zvb b.zvb -"},
        {"a sixth drops the oldest and writes no sixth key", add("f.zvb"), true, 1, "f.zvb e.zvb d.zvb c.zvb a.zvb",
         "f.zvb e.zvb d.zvb c.zvb a.zvb -"},
        {"removing an entry closes the gap", remove("d.zvb"), true, 1, "f.zvb e.zvb c.zvb a.zvb",
         "f.zvb e.zvb c.zvb a.zvb - -"},
        {"removing a path not in the list", remove("d.zvb"), false, 0, "f.zvb e.zvb c.zvb a.zvb",
         "f.zvb e.zvb c.zvb a.zvb - -"},
        {"clearing",
         [](PersistentRecentFiles &r) {
             r.clear();
             return true;
         },
         true, 1, "", "- - - - - -"},
        {"clearing an empty list",
         [](PersistentRecentFiles &r) {
             r.clear();
             return true;
         },
         true, 0, "", "- - - - - -"},
    };
    PersistentRecentFiles recent(Prefix, 5);
    recent.setCaseSensitivity(Qt::CaseInsensitive);
    QSignalSpy changed(&recent, &RecentFiles::changed);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        changed.clear();
        EXPECT_EQ(step.action(recent), step.result);
        EXPECT_EQ(changed.count(), step.changedSignals);
        EXPECT_EQ(names(recent.files()).toStdString(), step.list);
        EXPECT_EQ(storedKeys().toStdString(), step.keys);
    }
}

TEST_F(RecentFilesTest, CaseInsensitiveListTakesTheNewSpelling)
{
    PersistentRecentFiles recent(Prefix, 5);
    recent.setCaseSensitivity(Qt::CaseInsensitive);
    // Files that do not exist keep their spelling (no canonical path to resolve).
    recent.add(QStringLiteral("/mnt/projects/Show.zvb"));
    recent.add(QStringLiteral("/mnt/projects/other.zvb"));
    recent.add(QStringLiteral("/mnt/projects/SHOW.zvb"));
    EXPECT_EQ(recent.files().join(' ').toStdString(), "/mnt/projects/SHOW.zvb /mnt/projects/other.zvb");
    EXPECT_EQ(settings().store().value(settings().versionedKey(Prefix + "1")).toString().toStdString(),
              "/mnt/projects/SHOW.zvb");

    // A case-sensitive list keeps both spellings; re-adding keeps the stored one.
    RecentFiles sensitive(5);
    sensitive.add(QStringLiteral("/a/Show.zvb"));
    sensitive.add(QStringLiteral("/a/SHOW.zvb"));
    sensitive.add(QStringLiteral("/a/Show.zvb"));
    EXPECT_EQ(sensitive.files().join(' ').toStdString(), "/a/Show.zvb /a/SHOW.zvb");
    EXPECT_TRUE(sensitive.remove(QStringLiteral("/a/SHOW.zvb")));
    EXPECT_FALSE(sensitive.remove(QStringLiteral("/a/show.zvb")));
}

TEST_F(RecentFilesTest, PathsAreNormalised)
{
    RecentFiles recent(5);
    recent.add(QStringLiteral("/mnt/projects/../missing/./show.zvb"));
    EXPECT_EQ(recent.at(0).toStdString(), "/mnt/missing/show.zvb");
    const QString real = file(QStringLiteral("real.zvb"));
    QFile::link(real, folder.filePath(QStringLiteral("link.zvb")));
    recent.add(folder.filePath(QStringLiteral("link.zvb")));
    EXPECT_EQ(recent.at(0), real);
    EXPECT_TRUE(recent.at(5).isEmpty());
}

TEST_F(RecentFilesTest, LoadSkipsMissingFilesAndKeepsTheirKeysUntilTheNextSave)
{
    const QString a = file(QStringLiteral("a.zvb"));
    const QString c = file(QStringLiteral("c.zvb"));
    settings().setValue(Prefix + "1", a);
    settings().setValue(Prefix + "2", folder.filePath(QStringLiteral("gone.zvb")));
    settings().setValue(Prefix + "3", c);
    settings().setValue(Prefix + "4", 42);

    PersistentRecentFiles recent(Prefix, 5);
    QSignalSpy changed(&recent, &RecentFiles::changed);
    recent.load();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(names(recent.files()).toStdString(), "a.zvb c.zvb");
    EXPECT_EQ(storedKeys().toStdString(), "a.zvb gone.zvb c.zvb 42 - -");

    recent.save();
    EXPECT_EQ(storedKeys().toStdString(), "a.zvb c.zvb - - - -");
}

} // namespace
