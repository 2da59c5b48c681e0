/*
 * Checks the preferences from the stored keys up to the signals and the canvas actions. The
 * fixture redirects the settings store and the unit's storage, then creates the processor
 * properties; a test seeds keys, creates the singleton, which loads and migrates them, and reads
 * the result back from memory, store and signals. Seeding has to come before the first instance()
 * call of a test, because a running instance keeps its own values. Two tests without the fixture
 * build a plain Preferences object to check the enabled bits and ids that were never registered.
 */
#include "appengine/settings/ZentavoPreferences.h"

#include "appengine/actions/ContextMenuActions.h"

#include "SettingsStore.h"
#include "hardware/UnitSeams.h"
#include "testing/LogCapture.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using appengine_testing::storeContents;
using Id = ZentavoPreferences::PreferenceId;

// Every emission of `valueChanged` as "id=value".
struct PreferenceChanges
{
    // Records only from here on, so changes made while the singleton starts do not appear.
    explicit PreferenceChanges(Preferences &preferences)
    {
        QObject::connect(&preferences, &Preferences::valueChanged, [this](uint id, const QVariant &value) {
            changes << QStringLiteral("%1=%2").arg(id).arg(value.toString());
        });
    }
    QStringList changes;
};

// The application's default store, emptied first, and the processor properties of a simulated
// unit whose data partition lies in a temporary folder.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come first: the clear() below empties the default store, which has to be the
        // temporary one by then.
        appengine_testing::useTemporarySettingsStores();
        QSettings().clear();
        ASSERT_TRUE(root.isValid());
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        // From here on storageRoots() resolves inside the temporary folder, so the data folder and
        // the properties file are created there.
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        ASSERT_TRUE(QDir().mkpath(Hardware::storageRoots().path(QStringLiteral("/data"))));
        properties = ProcessorProperties::create();
        properties->load();
        // Connected after load(), so that loading is not counted as a change.
        QObject::connect(properties, &ProcessorProperties::changed, [this] { ++propertiesChanges; });
    }

    void TearDown() override
    {
        // The preferences go before the processor properties they may have migrated keys into. The
        // fixture's members are destroyed after TearDown, so both singletons end while the
        // temporary storage is still in place.
        ZentavoPreferences::destroyInstance();
        ProcessorProperties::destroy();
    }

    static void seed(const std::vector<std::pair<const char *, QVariant>> &entries)
    {
        QSettings store;
        for (const auto &[key, value] : entries)
            store.setValue(QString::fromLatin1(key), value);
    }

    // Reads through a fresh QSettings, so the text shows what is in the store and not what the
    // singleton remembers.
    static QString stored()
    {
        QSettings store;
        return storeContents(store);
    }

    // A new singleton on the store as it is now.
    static ZentavoPreferences &rebuilt()
    {
        ZentavoPreferences::destroyInstance();
        return *ZentavoPreferences::instance();
    }

    // Declared before seams, so the folder is removed only after the redirection to it has ended.
    QTemporaryDir root;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    ProcessorProperties *properties = nullptr;
    int propertiesChanges = 0;
};

// Joins the values in the order of their ids, so a position in the text is an id: in the first
// run's text "5" is number 7, the crash restart time-out, and "en-GB" is number 10.
QString preferenceValues(const Preferences &preferences)
{
    QStringList texts;
    for (uint id = 0; id < ZentavoPreferences::PreferenceCount; ++id)
        texts << preferences.value(id).toString();
    return texts.join(' ');
}

TEST_F(PreferencesTest, FirstRunUsesTheDefaultsAndSetsTheCrashRestartTimeout)
{
    ZentavoPreferences &preferences = *ZentavoPreferences::instance();
    EXPECT_EQ(preferenceValues(preferences).toStdString(), "0 true true false false 0 0 5 true true en-GB");
    EXPECT_EQ(preferences.value(Id::NetworkMacAddress).userType(), qMetaTypeId<quint64>());
    EXPECT_EQ(preferences.value(Id::Language).userType(), QMetaType::QString);
    // Of all the defaults only the time-out is written to the store; the others exist in memory
    // alone.
    EXPECT_EQ(stored().toStdString(), "Preferences/CrashRestartTimeout=5");
    EXPECT_EQ(preferences.key(Id::CanvasSelectionMode).toStdString(), "Preferences/CanvasSelectionMode");
    // No old auto-load keys were found, so the processor properties are neither changed nor saved.
    EXPECT_EQ(propertiesChanges, 0);
    EXPECT_FALSE(QFileInfo::exists(ProcessorProperties::xmlFilePath()));

    // The next start finds the time-out set, so the defaults are no longer in use.
    ZentavoPreferences &next = rebuilt();
    EXPECT_EQ(next.value(Id::CrashRestartTimeout).toInt(), 5);
    EXPECT_FALSE(next.value(Id::UseDefaultCrashSettings).toBool());
    EXPECT_EQ(stored().toStdString(), "Preferences/CrashRestartTimeout=5\nPreferences/UseDefaultCrashSettings=false");
    // Values read back from the store keep their registered types.
    EXPECT_EQ(next.value(Id::CrashRestartTimeout).userType(), QMetaType::Int);
    EXPECT_EQ(next.value(Id::UseDefaultCrashSettings).userType(), QMetaType::Bool);
}

TEST_F(PreferencesTest, CrashSettingsMigration)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<const char *, QVariant>> stored;
        int timeout;
        bool useDefaults;
    };
    // A stored choice ends the use of the defaults. Without a stored time-out it becomes 0, not 5,
    // so {ShowCrashDialog=false} gives 0 and the same key with a time-out of 9 gives 9. Only the
    // empty store gets 5 and keeps the defaults.
    const std::vector<Case> cases = {
        {"no crash dialog", {{"Preferences/ShowCrashDialog", false}}, 0, false},
        {"no crash dialog, a time-out set",
         {{"Preferences/ShowCrashDialog", false}, {"Preferences/CrashRestartTimeout", 9}},
         9,
         false},
        {"defaults no longer in use", {{"Preferences/UseDefaultCrashSettings", false}}, 0, false},
        {"a time-out set by the user", {{"Preferences/CrashRestartTimeout", 30}}, 30, false},
        {"nothing set", {}, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old instance has to go before the store is cleared and seeded, or instance() would
        // return it with the values of the previous case.
        ZentavoPreferences::destroyInstance();
        QSettings().clear();
        seed(c.stored);
        ZentavoPreferences &preferences = *ZentavoPreferences::instance();
        EXPECT_EQ(preferences.value(Id::CrashRestartTimeout).toInt(), c.timeout);
        EXPECT_EQ(preferences.value(Id::UseDefaultCrashSettings).toBool(), c.useDefaults);
        // The fallback is true because the "nothing set" case leaves this key out of the store.
        EXPECT_EQ(QSettings().value("Preferences/UseDefaultCrashSettings", true).toBool(), c.useDefaults);
    }
}

TEST_F(PreferencesTest, EqualValuesAreNeitherStoredNorSignalled)
{
    seed({{"Preferences/UseDefaultCrashSettings", false}});
    ZentavoPreferences &preferences = *ZentavoPreferences::instance();
    // Taken after the start, which may itself write keys while migrating.
    const QString before = stored();
    PreferenceChanges recorder(preferences);
    // Both values equal the built-in defaults and have no key in the store. They must not gain
    // one, which the comparison with before shows.
    preferences.setValue(Id::ShowStatusBar, true);
    preferences.setValue(Id::Language, QStringLiteral("en-GB"));
    EXPECT_TRUE(recorder.changes.isEmpty());
    EXPECT_EQ(stored(), before);

    preferences.setValue(Id::Language, QStringLiteral("de-DE"));
    EXPECT_EQ(recorder.changes.join(' ').toStdString(), "10=de-DE");
    EXPECT_EQ(QSettings().value("Preferences/Language").toString().toStdString(), "de-DE");
}

TEST_F(PreferencesTest, CanvasActionsMirrorTheirPreferences)
{
    // Differs from the default of false, so the checked grid action below proves that the stored
    // value was used.
    seed({{"Preferences/CanvasShowGrid", true}});
    ZentavoPreferences &preferences = *ZentavoPreferences::instance();
    QAction *grid = ZentavoPreferences::showGridAction();
    QAction *snapGrid = ZentavoPreferences::snapToGridAction();
    QAction *snapFixtures = ZentavoPreferences::snapToFixturesAction();
    ASSERT_TRUE(grid && snapGrid && snapFixtures);
    EXPECT_EQ(grid->parent(), &preferences);
    EXPECT_TRUE(grid->isCheckable());
    EXPECT_TRUE(grid->isChecked());
    EXPECT_FALSE(snapGrid->isChecked());
    EXPECT_TRUE(snapFixtures->isChecked());
    EXPECT_EQ(snapGrid->text().toStdString(), "Snap To Grid");
    EXPECT_EQ(snapGrid->toolTip().toStdString(), "Snap To Grid");
    EXPECT_EQ(snapGrid->statusTip().toStdString(), "Toggle snapping the canvas grid");
    EXPECT_EQ(snapFixtures->statusTip().toStdString(), "Toggle snapping to other fixtures on the canvas");
    EXPECT_EQ(grid->statusTip().toStdString(), "Toggle the canvas grid");

    PreferenceChanges recorder(preferences);
    snapGrid->toggle();
    // The id is 4 for the grid snapping; 2 is the snapping to fixtures and 1 the status bar in the
    // longer text below.
    EXPECT_EQ(recorder.changes.join(' ').toStdString(), "4=true");
    EXPECT_TRUE(QSettings().value("Preferences/CanvasSnapToGrid").toBool());

    preferences.setValue(Id::CanvasSnapToGrid, false);
    EXPECT_FALSE(snapGrid->isChecked());
    preferences.setValue(Id::CanvasSnapToFixture, false);
    EXPECT_FALSE(snapFixtures->isChecked());
    // A preference without a canvas action: it is signalled, but the grid action keeps its state.
    preferences.setValue(Id::ShowStatusBar, false);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_EQ(recorder.changes.join(' ').toStdString(), "4=true 4=false 2=false 1=false");

    // The actions are children of the preferences, so the pointers fetched above dangle after this
    // call.
    ZentavoPreferences::destroyInstance();
    EXPECT_EQ(ZentavoPreferences::showGridAction(), nullptr);
}

TEST_F(PreferencesTest, OldAutoLoadKeysMoveIntoTheProcessorPropertiesOnce)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<const char *, QVariant>> stored;
        bool enabled;
        quint32 timeoutSecs;
        int saves;
    };
    // The values not covered by an old key stay at the processor properties' defaults, enabled and
    // 10 seconds. Two old keys still make a single save, and a time-out of 0 is carried over as it
    // is.
    const std::vector<Case> cases = {
        {"auto-load off", {{"Preferences/AutoLoad", false}}, false, 10, 1},
        {"a time-out", {{"Preferences/AutoLoadTimeout", 25}}, true, 25, 1},
        {"both", {{"Preferences/AutoLoad", false}, {"Preferences/AutoLoadTimeout", 0}}, false, 0, 1},
        {"neither", {}, true, 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZentavoPreferences::destroyInstance();
        QSettings().clear();
        properties->resetToDefaults();
        QFile::remove(ProcessorProperties::xmlFilePath());
        // Reset after resetToDefaults(), so that a change signalled by it is not counted as a
        // migration.
        propertiesChanges = 0;
        seed(c.stored);

        ZentavoPreferences::instance();
        EXPECT_EQ(properties->data().autoLoadEnabled, c.enabled);
        EXPECT_EQ(properties->data().autoLoadTimeoutSecs, c.timeoutSecs);
        EXPECT_EQ(propertiesChanges, c.saves);
        // The file was removed above, so it exists only if the migration saved it.
        EXPECT_EQ(QFileInfo::exists(ProcessorProperties::xmlFilePath()), c.saves == 1);
        EXPECT_FALSE(QSettings().contains("Preferences/AutoLoad"));
        EXPECT_FALSE(QSettings().contains("Preferences/AutoLoadTimeout"));

        // Moved once: the next start leaves the processor properties alone.
        rebuilt();
        EXPECT_EQ(propertiesChanges, c.saves);
    }
}

// Without the processor properties (a program that never created them) the preferences still
// start, and the old keys wait for a start that has them.
TEST_F(PreferencesTest, OldAutoLoadKeysWaitWithoutProcessorProperties)
{
    // The start below then has nowhere to move the old key. It must keep the key, where a normal
    // migration removes it.
    ProcessorProperties::destroy();
    properties = nullptr;
    seed({{"Preferences/AutoLoad", false}});
    ASSERT_NE(ZentavoPreferences::instance(), nullptr);
    EXPECT_TRUE(QSettings().contains("Preferences/AutoLoad"));
}

TEST_F(PreferencesTest, RestoreDefaultsSignalsOnlyWhatDiffers)
{
    // Language is the one value that differs from its default. The start has already set the
    // time-out to 5, so restoring the defaults gives no signal for it.
    seed({{"Preferences/Language", "fr-FR"}});
    ZentavoPreferences &preferences = *ZentavoPreferences::instance();
    PreferenceChanges recorder(preferences);
    preferences.restoreDefaults();
    EXPECT_EQ(recorder.changes.join(' ').toStdString(), "10=en-GB");

    preferences.setValue(Id::CanvasShowGrid, true);
    preferences.setValue(Id::CrashRestartTimeout, 0);
    preferences.setValue(Id::UseDefaultCrashSettings, false);
    // Drops the signals of the three setValue calls, leaving those of restoreDefaults(), which
    // come in the order of the ids.
    recorder.changes.clear();
    preferences.restoreDefaults();
    EXPECT_EQ(recorder.changes.join(' ').toStdString(), "3=false 7=5 9=true");
    EXPECT_FALSE(ZentavoPreferences::showGridAction()->isChecked());
}

TEST(PreferencesEnabled, EnabledBits)
{
    appengine_testing::useTemporarySettingsStores();
    Preferences preferences(SoftwareVersion(), QStringLiteral("CorvaneTests"), QStringLiteral("preferences_enabled"));
    QStringList emitted;
    // The bool is formatted as a number, so disabling id 3 reads "3=0".
    QObject::connect(&preferences, &Preferences::enabledChanged,
                     [&](uint id, bool enabled) { emitted << QStringLiteral("%1=%2").arg(id).arg(enabled); });
    struct Step
    {
        uint id;
        bool enabled;
        const char *signal; // "" for none
    };
    // The steps share one object and build on each other. Ids beyond the bits count as enabled, so
    // enabling them changes nothing, while disabling id 3 has to make room for its bit. Id 7 is
    // still beyond the bits at the end.
    const std::vector<Step> steps = {
        {3, true, ""}, // beyond the bits: enabling does nothing
        {3, false, "3=0"}, // grows the bits
        {3, false, "3=0"}, // signalled also without a change
        {1, true, "1=1"}, // inside the bits
        {3, true, "3=1"},  {7, true, ""},
    };
    for (const Step &step : steps) {
        emitted.clear();
        preferences.setEnabled(step.id, step.enabled);
        EXPECT_EQ(emitted.join(' ').toStdString(), step.signal) << step.id << " " << step.enabled;
        EXPECT_EQ(preferences.isEnabled(step.id), step.enabled);
    }
    // An id that was never set counts as enabled.
    EXPECT_TRUE(preferences.isEnabled(100));
}

TEST(PreferencesStore, UnregisteredIdIsKeptInMemoryButNotStored)
{
    appengine_testing::useTemporarySettingsStores();
    // Opens the same organisation and application name as the preferences below, so it sees
    // exactly what they store.
    QSettings raw(QStringLiteral("CorvaneTests"), QStringLiteral("preferences_unregistered"));
    raw.clear();
    Preferences preferences(SoftwareVersion(), QStringLiteral("CorvaneTests"),
                            QStringLiteral("preferences_unregistered"));
    // Has to exist before setValue(42), which logs the missing key.
    testing_support::LogCapture log;
    PreferenceChanges recorder(preferences);
    preferences.setValue(42, 7);
    EXPECT_EQ(preferences.value(42).toInt(), 7);
    EXPECT_EQ(recorder.changes.join(' ').toStdString(), "42=7");
    EXPECT_TRUE(log.contains("Preferences::store() - preference 42 has no key")) << log.text();
    raw.sync();
    EXPECT_TRUE(raw.allKeys().isEmpty());
    // An id neither registered nor set gives an invalid value, unlike 42, which is at least held
    // in memory.
    EXPECT_FALSE(preferences.value(43).isValid());
    EXPECT_TRUE(preferences.key(42).isEmpty());

    // Registering loads what is stored and emitted nothing.
    raw.setValue(QStringLiteral("Preferences/X"), 3);
    preferences.registerPreference(1, QStringLiteral("Preferences/X"), 0);
    EXPECT_EQ(preferences.value(1).toInt(), 3);
    EXPECT_EQ(recorder.changes.size(), 1);
}

// The three canvas actions' checked states as "grid snapGrid snapFixtures", 1 or 0 each.
std::string actionStates()
{
    std::string text;
    for (QAction *action : {ZentavoPreferences::showGridAction(), ZentavoPreferences::snapToGridAction(),
                            ZentavoPreferences::snapToFixturesAction()})
        text += action->isChecked() ? '1' : '0';
    return text;
}

TEST_F(PreferencesTest, PreferenceActionsAndPreferencesFollowEachOther)
{
    ZentavoPreferences &preferences = *ZentavoPreferences::instance();
    EXPECT_EQ(actionStates(), "001");
    // The context menu hands out the very same action objects, so its entries need no syncing of
    // their own.
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::ShowGrid), ZentavoPreferences::showGridAction());
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::SnapToFixtures),
              ZentavoPreferences::snapToFixturesAction());
    QSignalSpy spy(&preferences, &Preferences::valueChanged);

    // From the action: one signal, the value stored.
    ZentavoPreferences::snapToFixturesAction()->setChecked(false);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 2u);
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(QSettings().value("Preferences/CanvasSnapToFixture").toBool());
    ZentavoPreferences::snapToFixturesAction()->setChecked(true);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(QSettings().value("Preferences/CanvasSnapToFixture").toBool());

    // From the preference: the action follows, still one signal.
    spy.clear();
    preferences.setValue(Id::CanvasShowGrid, true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(actionStates(), "101");

    // An equal value: nothing.
    preferences.setValue(Id::CanvasSnapToGrid, false);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(actionStates(), "101");

    // Another id changes no action.
    preferences.setValue(Id::CanvasSelectionMode, 1);
    EXPECT_EQ(actionStates(), "101");

    // With the grid shown earlier this makes "110", the opposite of the defaults "001", so
    // restoring has to move all three actions.
    ZentavoPreferences::snapToGridAction()->setChecked(true);
    ZentavoPreferences::snapToFixturesAction()->setChecked(false);
    EXPECT_EQ(actionStates(), "110");
    spy.clear();
    preferences.restoreDefaults();
    EXPECT_EQ(actionStates(), "001");
    // One signal per preference that changed: ids 2, 3, 4 and 5.
    EXPECT_EQ(spy.count(), 4);

    // A new instance starts from what is stored.
    preferences.setValue(Id::CanvasSnapToGrid, true);
    // Snapping to the grid comes back from the store; the other two have their defaults, which
    // gives "011".
    rebuilt();
    EXPECT_EQ(actionStates(), "011");
}

} // namespace
