/*
 * Tests settings that are kept in one group per program version, with reads that can fall back to
 * the groups of older versions. The edge cases seed a plain QSettings store, let a
 * VersionedSettings of a given version work on the same store, and compare both the returned value
 * and a text dump of everything stored afterwards. The dump matters because reading can also
 * write: an inherited value is copied into the reader's own group. Each side syncs before the
 * other looks, since they are separate objects.
 */
#include "appengine/settings/VersionedSettings.h"

#include "SettingsStore.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using appengine_testing::storeContents;

const QString Organisation = QStringLiteral("CorvaneTests");

SoftwareVersion version(const char *text)
{
    return SoftwareVersion::fromString(QString::fromLatin1(text));
}

// A store of its own for every test, emptied first.
class VersionedSettingsTest : public ::testing::Test
{
protected:
    // The temporary location is set before raw() first opens the store, because a QSettings keeps
    // the path it was created with. A slash in a test name would act as a separator in the store's
    // name, and the counter keeps the names of repeated tests apart.
    void SetUp() override
    {
        appengine_testing::useTemporarySettingsStores();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        application = QStringLiteral("versioned_%1_%2").arg(info->name()).arg(counter++);
        application.replace(QLatin1Char('/'), QLatin1Char('_'));
        raw().clear();
    }

    QSettings &raw()
    {
        if (!m_raw)
            m_raw = std::make_unique<QSettings>(Organisation, application);
        return *m_raw;
    }

    void seed(const std::vector<std::pair<const char *, QVariant>> &entries)
    {
        for (const auto &[key, value] : entries)
            raw().setValue(QString::fromLatin1(key), value);
        raw().sync();
    }

    // sync() also takes in what another QSettings object has written to the store, so the dump
    // shows the work of the object under test.
    QString contents()
    {
        raw().sync();
        return storeContents(raw());
    }

    QString application;
    static inline int counter = 0;

private:
    std::unique_ptr<QSettings> m_raw;
};

struct Case
{
    const char *name;
    std::vector<std::pair<const char *, QVariant>> stored;
    const char *reader;
    // What the reader does; its result is compared with `result` (as text).
    std::function<QVariant(VersionedSettings &)> operation;
    QString result;
    // The store afterwards.
    QString after;
};

TEST_F(VersionedSettingsTest, EdgeCases)
{
    const auto read = [](const char *key) {
        return
            [key](VersionedSettings &s) { return s.value(QString::fromLatin1(key), QStringLiteral("default"), true); };
    };
    // Older groups are searched from the newest down, and the first value found wins. With
    // 3.5.0/Other, 3.4.0/Key=2 and 3.3.0/Key=1, a 3.6.0 reader passes 3.5.0, takes 2 and stores it
    // as 3.6.0/Key. InheritsOlderVersions=false lets the search read that group but go no further:
    // 3.5.0/Key=3 is still used, while without it the 2 in 3.4.0 stays out of reach. A default is
    // returned without being stored.
    const std::vector<Case> cases = {
        {"version 0.0.0 keeps keys unchanged and never inherits",
         {{"3.4.0/Key", 1}},
         "0.0",
         [](VersionedSettings &s) {
             s.setValue(QStringLiteral("Geometry/Split"), 7);
             // The store holds a 3.4.0 group, but a 0.0.0 reader lists no older versions, so the
             // read below asks for inheritance and still gets the default.
             EXPECT_TRUE(s.olderVersions().empty());
             EXPECT_EQ(s.versionedKey(QStringLiteral("Key")), QStringLiteral("Key"));
             return s.value(QStringLiteral("Key"), QStringLiteral("default"), true);
         },
         "default",
         "3.4.0/Key=1\nGeometry/Split=7"},
        {"the walk stops at a group that does not inherit",
         {{"3.5.0/InheritsOlderVersions", false}, {"3.5.0/Other", 1}, {"3.4.0/Key", 2}},
         "3.6",
         read("Key"),
         "default",
         "3.4.0/Key=2\n3.5.0/InheritsOlderVersions=false\n3.5.0/Other=1"},
        {"an inherited value is copied into the current group",
         {{"3.5.0/InheritsOlderVersions", false}, {"3.5.0/Key", 3}, {"3.4.0/Key", 2}},
         "3.6.0",
         read("Key"),
         "3",
         "3.4.0/Key=2\n3.5.0/InheritsOlderVersions=false\n3.5.0/Key=3\n3.6.0/Key=3"},
        {"the walk passes inheriting groups to the newest older value",
         {{"3.5.0/Other", 1}, {"3.4.0/Key", 2}, {"3.3.0/Key", 1}},
         "3.6.0",
         read("Key"),
         "2",
         "3.3.0/Key=1\n3.4.0/Key=2\n3.5.0/Other=1\n3.6.0/Key=2"},
        {"without inheritance nothing is copied",
         {{"3.4.0/Key", 2}},
         "3.6.0",
         [](VersionedSettings &s) { return s.value(QStringLiteral("Key"), QStringLiteral("default"), false); },
         "default",
         "3.4.0/Key=2"},
        {"suffixes: DEBUG and a lower BETA are older, RC and the release newer",
         {{"3.6.0.DEBUG1/Key", "debug"},
          {"3.6.0.BETA0/Key", "beta0"},
          {"3.6.0.RC1/Key", "rc"},
          {"3.6.0/Key", "release"}},
         "3.6.0.BETA1",
         [](VersionedSettings &s) {
             // The map runs from newest to oldest, so BETA0 comes before DEBUG1. RC1 and the plain
             // release are newer than BETA1 and are not listed, although they hold the key too.
             QStringList groups;
             for (const auto &[v, older] : s.olderVersions())
                 groups << older.group;
             EXPECT_EQ(groups.join(' ').toStdString(), "3.6.0.BETA0 3.6.0.DEBUG1");
             return s.value(QStringLiteral("Key"), QStringLiteral("default"), true);
         },
         "beta0",
         "3.6.0.BETA0/Key=beta0\n3.6.0.BETA1/Key=beta0\n3.6.0.DEBUG1/Key=debug\n3.6.0.RC1/Key=rc\n3.6.0/Key=release"},
        {"a null value counts as absent",
         {{"3.6.0/Key", QVariant()}, {"3.5.0/Key", 5}},
         "3.6.0",
         read("Key"),
         "5",
         "3.5.0/Key=5\n3.6.0/Key=5"},
        {"removal for all versions reaches groups that do not inherit",
         {{"3.6.0/Key", 1},
          {"3.5.0/InheritsOlderVersions", false},
          {"3.5.0/Key", 2},
          {"3.4.0/Key", 3},
          {"3.7.0/Key", 4}},
         "3.6.0",
         [](VersionedSettings &s) {
             // This reaches 3.6.0 and the older groups; 3.7.0 is newer and keeps its key. The stop
             // at 3.5.0 applies to reading, not to removal, so 3.4.0/Key goes as well, while the
             // flag itself stays.
             s.remove(QStringLiteral("Key"), true);
             return QVariant(QStringLiteral("removed"));
         },
         "removed",
         "3.5.0/InheritsOlderVersions=false\n3.7.0/Key=4"},
        {"removal of the current version only",
         {{"3.6.0/Key", 1}, {"3.5.0/Key", 2}},
         "3.6.0",
         [](VersionedSettings &s) {
             s.remove(QStringLiteral("Key"), false);
             return QVariant(QStringLiteral("removed"));
         },
         "removed",
         "3.5.0/Key=2"},
        {"a group removed for all versions",
         {{"3.6.0/Geometry/A", 1}, {"3.6.0/Geometry/B", 2}, {"3.6.0/Other", 3}, {"3.5.0/Geometry/A", 4}},
         "3.6.0",
         [](VersionedSettings &s) {
             // Child keys come back with the group name but without the version in front.
             EXPECT_EQ(s.childKeys(QStringLiteral("Geometry")).join(' ').toStdString(), "Geometry/A Geometry/B");
             s.removeGroup(QStringLiteral("Geometry"), true);
             return QVariant(QStringLiteral("removed"));
         },
         "removed",
         "3.6.0/Other=3"},
        {"ClearSettingsOnStartup clears the whole store",
         {{"3.6.0/ClearSettingsOnStartup", true}, {"3.6.0/Key", 1}, {"3.5.0/Key", 2}, {"Preferences/Language", "fr"}},
         "3.6.0",
         [](VersionedSettings &s) {
             // 3.5.0 is still listed even though the clearing removes its data. Both flags end up
             // false: no second clearing at the next start, and no fallback to older groups.
             EXPECT_EQ(s.olderVersions().size(), 1u);
             return QVariant(QStringLiteral("cleared"));
         },
         "cleared",
         "3.6.0/ClearSettingsOnStartup=false\n3.6.0/InheritsOlderVersions=false"},
        {"an older version's request to clear is not this version's",
         {{"3.5.0/ClearSettingsOnStartup", true}, {"3.5.0/Key", 2}},
         "3.6.0",
         read("Key"),
         "2",
         "3.5.0/ClearSettingsOnStartup=true\n3.5.0/Key=2\n3.6.0/Key=2"},
        {"top-level groups that are not versions are ignored",
         {{"Preferences/Key", 9}, {"Geometry/Key", 8}, {"0.0.0/Key", 7}, {"3.5.x/Key", 6}, {"3.5.0/Key", 5}},
         "3.6.0",
         [](VersionedSettings &s) {
             // Of the five groups just 3.5.0 counts: two are plain names, 3.5.x is not a valid
             // version, and 0.0.0 is the unversioned case.
             EXPECT_EQ(s.olderVersions().size(), 1u);
             return s.value(QStringLiteral("Key"), QStringLiteral("default"), true);
         },
         "5",
         "0.0.0/Key=7\n3.5.0/Key=5\n3.5.x/Key=6\n3.6.0/Key=5\nGeometry/Key=8\nPreferences/Key=9"},
        {"a short group name counts under its full form",
         {{"3.5/Key", 5}},
         "3.6.0",
         [](VersionedSettings &s) {
             // The name 3.5 is listed as 3.5.0, and the value is then looked up as 3.5.0/Key. The
             // entry is stored under 3.5/Key, so the default results.
             EXPECT_EQ(s.olderVersions().begin()->second.group.toStdString(), "3.5.0");
             return s.value(QStringLiteral("Key"), QStringLiteral("default"), true);
         },
         "default",
         "3.5/Key=5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the store of this one test, so each starts by emptying it.
        raw().clear();
        seed(c.stored);
        QString result;
        {
            VersionedSettings settings(version(c.reader), Organisation, application);
            result = c.operation(settings).toString();
            settings.store().sync();
        }
        EXPECT_EQ(result.toStdString(), c.result.toStdString());
        EXPECT_EQ(contents().toStdString(), c.after.toStdString());
    }
}

TEST_F(VersionedSettingsTest, ClearRequestedThroughTheInterfaceTakesEffectAtTheNextStart)
{
    seed({{"3.6.0/Key", 1}, {"Preferences/Language", "fr"}});
    {
        // The request is just recorded here, and this object can still read its values. The second
        // object below acts on it, and the clearing also takes Preferences, which belongs to no
        // version.
        VersionedSettings settings(version("3.6.0"), Organisation, application);
        settings.setClearSettingsOnStartup();
        EXPECT_EQ(settings.value(QStringLiteral("Key")).toInt(), 1);
    }
    VersionedSettings settings(version("3.6.0"), Organisation, application);
    settings.store().sync();
    EXPECT_EQ(contents().toStdString(), "3.6.0/ClearSettingsOnStartup=false\n3.6.0/InheritsOlderVersions=false");
}

TEST_F(VersionedSettingsTest, VersionedKeys)
{
    // A space before the suffix is accepted on parsing, while the group name has a dot there.
    VersionedSettings settings(version("3.6.0 RC2"), Organisation, application);
    EXPECT_EQ(settings.currentGroup().toStdString(), "3.6.0.RC2");
    EXPECT_EQ(settings.versionedKey(QStringLiteral("File/RecentFile1")).toStdString(), "3.6.0.RC2/File/RecentFile1");
    EXPECT_EQ(settings.versionedKey(QStringLiteral("Key"), QStringLiteral("3.5.0")).toStdString(), "3.5.0/Key");
    // Only major, minor and patch decide whether the store is versioned.
    VersionedSettings unversioned(SoftwareVersion(0, 0, 0, 0x85), Organisation, application);
    EXPECT_TRUE(unversioned.currentGroup().isEmpty());
    EXPECT_EQ(unversioned.versionedKey(QStringLiteral("Key")).toStdString(), "Key");
}

TEST_F(VersionedSettingsTest, TheApplicationInstanceUsesTheProgramVersion)
{
    VersionedSettings *settings = VersionedSettings::instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings, VersionedSettings::instance());
    EXPECT_FALSE(settings->currentGroup().isEmpty());
    // The group name must parse back to the same version, or a later version could not recognise
    // the group as an older one.
    EXPECT_EQ(SoftwareVersion::fromString(settings->currentGroup()), settings->version());
}

} // namespace
