/*
 * Registers the application's preferences from one table, ties three of them to checkable canvas
 * actions and moves older settings over at start. The constructor's order matters: the preferences
 * are registered first because createAction reads their values, the actions must exist before
 * retranslate sets their texts, and the migrations come last. Afterwards a toggled action writes
 * its preference, and a changed preference sets its action through handlePreferenceValueChange.
 * The static action pointers follow the lifetime of the single instance.
 */
#include "appengine/settings/ZentavoPreferences.h"

#include "appengine/actions/ContextMenuActions.h"

#include "zentavo_session_data/ProcessorProperties.h"

#include <QAction>

namespace {

ZentavoPreferences *preferencesInstance = nullptr;

struct PreferenceEntry
{
    const char *key;
    QVariant registeredDefault;
    QVariant factoryValue;
};

// By id. The crash restart time-out is registered as 0 so that a first run can tell it was never
// set; the factory value is 5.
const std::vector<PreferenceEntry> &preferenceTable()
{
    // The position in the table is the id, so the rows must keep the order of PreferenceId and
    // number PreferenceCount. A row put in the middle would shift the keys of the ids after it.
    static const std::vector<PreferenceEntry> table = {
        {"Preferences/NetworkMacAddress", QVariant::fromValue<quint64>(0), QVariant::fromValue<quint64>(0)},
        {"Preferences/ShowStatusBar", true, true},
        {"Preferences/CanvasSnapToFixture", true, true},
        {"Preferences/CanvasShowGrid", false, false},
        {"Preferences/CanvasSnapToGrid", false, false},
        {"Preferences/CanvasSelectionMode", 0, 0},
        {"Preferences/CanvasExportSettings", 0, 0},
        {"Preferences/CrashRestartTimeout", 0, 5},
        {"Preferences/ShowCrashDialog", true, true},
        {"Preferences/UseDefaultCrashSettings", true, true},
        {"Preferences/Language", QStringLiteral("en-GB"), QStringLiteral("en-GB")},
    };
    return table;
}

const QString AutoLoadKey = QStringLiteral("Preferences/AutoLoad");
const QString AutoLoadTimeoutKey = QStringLiteral("Preferences/AutoLoadTimeout");

} // namespace

QAction *ZentavoPreferences::s_showGridAction = nullptr;
QAction *ZentavoPreferences::s_snapToGridAction = nullptr;
QAction *ZentavoPreferences::s_snapToFixturesAction = nullptr;

ZentavoPreferences *ZentavoPreferences::instance()
{
    // The pointer is set only once the constructor has returned, so nothing the constructor runs
    // may call this function: it would still find null and start building another instance.
    if (!preferencesInstance)
        preferencesInstance = new ZentavoPreferences();
    return preferencesInstance;
}

void ZentavoPreferences::destroyInstance()
{
    delete preferencesInstance;
    preferencesInstance = nullptr;
}

ZentavoPreferences::ZentavoPreferences() : Preferences(SoftwareVersion())
{
    const auto &table = preferenceTable();
    for (uint id = 0; id < PreferenceCount; ++id)
        registerPreference(id, QString::fromLatin1(table[id].key), table[id].registeredDefault);

    s_showGridAction = createAction(CanvasShowGrid);
    s_snapToGridAction = createAction(CanvasSnapToGrid);
    s_snapToFixturesAction = createAction(CanvasSnapToFixture);
    retranslate();

    ContextMenuActions::registerAction(ContextMenuActions::ShowGrid, s_showGridAction);
    ContextMenuActions::registerAction(ContextMenuActions::SnapToGrid, s_snapToGridAction);
    ContextMenuActions::registerAction(ContextMenuActions::SnapToFixtures, s_snapToFixturesAction);
    connect(this, &Preferences::valueChanged, this, &ZentavoPreferences::handlePreferenceValueChange);

    migrateCrashSettings();
    migrateAutoLoad();
}

ZentavoPreferences::~ZentavoPreferences()
{
    // The actions are children of this object and are deleted by the QObject destructor, which
    // runs after this body. Clearing the pointers here means they never refer to deleted actions.
    s_showGridAction = nullptr;
    s_snapToGridAction = nullptr;
    s_snapToFixturesAction = nullptr;
}

void ZentavoPreferences::handlePreferenceValueChange(uint id, const QVariant &value)
{
    QAction *action = id == CanvasShowGrid ? s_showGridAction
        : id == CanvasSnapToGrid           ? s_snapToGridAction
        : id == CanvasSnapToFixture        ? s_snapToFixturesAction
                                           : nullptr;
    // When the change came from the action itself, it already has this state. QAction emits
    // toggled only on a real change, so the round trip from action to preference and back ends
    // here.
    if (action)
        action->setChecked(value.toBool());
}

QAction *ZentavoPreferences::createAction(uint id)
{
    auto *action = new QAction(this);
    action->setCheckable(true);
    // Set before the connection below, so taking over the stored value does not write it back.
    action->setChecked(value(id).toBool());
    connect(action, &QAction::toggled, this, [this, id](bool checked) { setValue(id, checked); });
    return action;
}

void ZentavoPreferences::retranslate()
{
    const auto setTexts = [](QAction *action, const QString &text, const QString &statusTip) {
        action->setText(text);
        action->setToolTip(text);
        action->setStatusTip(statusTip);
    };
    setTexts(s_showGridAction, tr("Show Grid"), tr("Toggle the canvas grid"));
    setTexts(s_snapToGridAction, tr("Snap To Grid"), tr("Toggle snapping the canvas grid"));
    setTexts(s_snapToFixturesAction, tr("Snap To Fixtures"), tr("Toggle snapping to other fixtures on the canvas"));
}

void ZentavoPreferences::restoreDefaults()
{
    const auto &table = preferenceTable();
    // Uses the factory values, not the registered defaults; they differ for the crash restart
    // time-out, which becomes 5 here and not 0.
    for (uint id = 0; id < PreferenceCount; ++id)
        setValue(id, table[id].factoryValue);
}

void ZentavoPreferences::migrateCrashSettings()
{
    // Until the user changes a crash setting, the first run turns the never-set time-out into the
    // factory value; once the time-out is set, the defaults are no longer in use.
    if (!value(UseDefaultCrashSettings).toBool())
        return;
    // With nothing stored, the first start finds the dialog on and time-out 0, so it stores 5 and
    // leaves the flag true. The next start finds 5 and sets the flag to false, and later starts
    // return above. With the dialog off, the flag goes false at once and the time-out stays as it
    // is.
    if (value(ShowCrashDialog).toBool() && value(CrashRestartTimeout).toUInt() == 0)
        setValue(CrashRestartTimeout, 5);
    else
        setValue(UseDefaultCrashSettings, false);
}

void ZentavoPreferences::migrateAutoLoad()
{
    // The auto-load settings were preferences once; they belong to the processor properties now.
    const QVariant enabled = settings().value(AutoLoadKey, QVariant(), true);
    const QVariant timeout = settings().value(AutoLoadTimeoutKey, QVariant(), true);
    // The lookups pass an invalid QVariant as default, so validity tells a stored false or 0 from
    // a key that was not there.
    if (!enabled.isValid() && !timeout.isValid())
        return;
    // Without the processor properties the keys stay until a start that has them.
    ProcessorProperties *properties = ProcessorProperties::instance();
    if (!properties)
        return;
    // Works on the current data, so a setting without an old key keeps its present value.
    ProcessorProperties::Data data = properties->data();
    if (enabled.isValid()) {
        data.autoLoadEnabled = enabled.toBool();
        // Removed from older versions too. A key left behind would be found on a later start and
        // overwrite what the processor properties hold by then.
        settings().remove(AutoLoadKey, true);
    }
    if (timeout.isValid()) {
        data.autoLoadTimeoutSecs = timeout.toUInt();
        settings().remove(AutoLoadTimeoutKey, true);
    }
    properties->setData(data);
}
