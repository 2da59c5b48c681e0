// The application-level confirmations (closing the project, formatting the internal storage,
// restoring the factory settings, reloading firmware) and the handlers of the application actions
// of the selection.

#include "main/ActionHandlers.h"

#include "main/ManagementApp.h"
#include "main/UserInterface.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/RootNodeConfigurationCorrections.h"
#include "command_helpers/CapacityChecks.h"
#include "fixture_library/FixtureLibrary.h"
#include "vortan_core/Log.h"
#include "vortan_widgets/FeedbackAction.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QAction>
#include <QMessageBox>

namespace action_handlers {

// Serves both as the size of the fixture set and as the bound of the scan in
// selectFixturesWithSameType, so set() stays within the set. Fixture ids 0 to 2199 are looked at;
// an id of 2200 or more would not be found or selected.
constexpr size_t FixtureSelectionBits = 2200;

// The maker's distribution boxes carry no firmware of their own in a pack.
bool isMakersOwnKey(const FixTemplateKey &key)
{
    // Both numbers must match: manufacturer 812 with family 254 is treated like the key of any
    // other device.
    return key.manufacturerId == 812 && key.familyId == 255;
}

// A button described by text, role and icon; standardButton keeps its default value. Without an
// icon argument the button gets a null icon.
UserInterface::BoxButton customButton(const QString &text, QMessageBox::ButtonRole role, const QIcon &icon = {})
{
    UserInterface::BoxButton button;
    button.text = text;
    button.role = role;
    button.icon = icon;
    return button;
}

// The counterpart of customButton: only the standard button is set, and text, role and icon keep
// their defaults.
UserInterface::BoxButton standardButton(QMessageBox::StandardButton standard)
{
    UserInterface::BoxButton button;
    button.standardButton = standard;
    return button;
}

// A box whose last button is Cancel; true when another button was clicked.
bool confirmed(const UserInterface::MessageBoxRequest &request)
{
    // The answer is used as an index into request.buttons. With two buttons, index 0 gives 1 < 2
    // and so true, while index 1, the last button, gives 2 < 2 and so false. A negative answer
    // counts as a refusal, and so does any answer to a request without buttons.
    const int clicked = UserInterface::instance().showMessageBox(request);
    return clicked >= 0 && clicked + 1 < int(request.buttons.size());
}

// The storage boxes: the action's tool tip as text, "Are you sure?", Ok and Cancel.
bool confirmStorageAction(const QString &title, const QAction *action)
{
    UserInterface::MessageBoxRequest request;
    request.title = title;
    // Without an action the box still appears, with an empty main text above the question.
    request.text = action ? action->toolTip() : QString();
    request.informativeText = ManagementApp::tr("Are you sure?");
    // Cancel has to stay last, because confirmed() takes a click on the last button as a refusal.
    request.buttons = {customButton(ManagementApp::tr("Ok"), QMessageBox::AcceptRole),
                       standardButton(QMessageBox::Cancel)};
    return confirmed(request);
}

// Kinds outside 0 to 3 get the general title. That includes the -1 which reloadFirmware keeps when
// the kinds of the panels can't be read.
QString firmwareReloadTitle(int kind)
{
    switch (kind) {
    case 0:
        return ManagementApp::tr("Reload Panel Firmware");
    case 1:
        return ManagementApp::tr("Reload Root Node Firmware");
    case 2:
        return ManagementApp::tr("Reload Sub-Fixture Firmware");
    case 3:
        return ManagementApp::tr("Reload Sorel Firmware");
    default:
        return ManagementApp::tr("Reload Firmware");
    }
}

// The template key of the selected fixture (through its template) or panel; empty when unknown.
std::optional<FixTemplateKey> templateKeyOf(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    // The holder stays in scope because the typed pointers point into the object it holds; the key
    // is copied into the result before the holder goes. Exceptions of the archive pass through to
    // the caller, which has to catch them.
    const Archive::ConstObjectPtr object = Archive::getObject(arrayId, objectId);
    if (const auto *panel = object.as<Panel>())
        return panel->key;
    const auto *fixture = object.as<Fixture>();
    if (!fixture)
        return std::nullopt;
    // A fixture has no key of its own here, so a second read follows its templateId. A missing
    // template gives an empty result, as does an object that is neither a panel nor a fixture.
    const Archive::ConstObjectPtr templateObject = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId);
    const auto *fixtureTemplate = templateObject.as<FixtureTemplate>();
    if (!fixtureTemplate)
        return std::nullopt;
    return fixtureTemplate->key;
}

} // namespace action_handlers

using namespace action_handlers;

// Needs the actions to exist already and should run once per application object: a second call
// would connect each lambda again, and one trigger would then run its handler twice. The handlers'
// return values are dropped here.
void ManagementApp::connectActionHandlers()
{
    connect(selectGroupedFixturesAction, &QAction::triggered, this, [this] { selectGroupedFixtures(); });
    connect(selectStringAction, &QAction::triggered, this, [this] { selectString(); });
    connect(addSubFixturesAction, &QAction::triggered, this, [this] { addSubFixtures(); });
    connect(selectSameTypeAction, &QAction::triggered, this, [this] { selectFixturesWithSameType(); });
    connect(formatInternalStorageAction, &QAction::triggered, this, [this] { confirmFormatInternalStorage(); });
    connect(restoreFactorySettingsAction, &QAction::triggered, this, [this] { confirmRestoreFactorySettings(); });
    // Through the instance: the store's action may outlive a test's application object.
    RootNodeConfigurationCorrections::setRefreshPanels([](const Bitvector &fixtureIds) {
        if (ManagementApp *app = ManagementApp::instance())
            app->refreshPanels(fixtureIds);
    });
}

// Only asks and returns the answer; closing the project is left to the caller.
bool ManagementApp::confirmCloseProject()
{
    UserInterface::MessageBoxRequest request;
    request.title = tr("Close Project");
    request.icon = pixmapFromFile(QStringLiteral(":/icons/warning_32x32.png"), 32);
    request.text = tr("Are you sure you want to close the project?");
    request.informativeText = tr("This action will stop outputting video.");
    // The Close button borrows the icon of the close action and goes without one when there is no
    // such action.
    const QIcon closeIcon = closeAction ? closeAction->icon() : QIcon();
    request.buttons = {customButton(tr("Close"), QMessageBox::AcceptRole, closeIcon),
                       standardButton(QMessageBox::Cancel)};
    return confirmed(request);
}

bool ManagementApp::confirmFormatInternalStorage()
{
    // The order of the operands matters. With a project open no box is shown and nothing is
    // formatted, and formatting starts only after the user has confirmed. False can therefore mean
    // an open project, a refusal or a formatting that reported failure.
    return !m_currentProject && confirmStorageAction(tr("Format Internal Storage"), formatInternalStorageAction) &&
        formatInternalStorage();
}

bool ManagementApp::confirmRestoreFactorySettings()
{
    // The same chain as for formatting: no open project, then the confirmation, then the work,
    // with the result of the work as the answer.
    return !m_currentProject && confirmStorageAction(tr("Restore Factory Settings"), restoreFactorySettingsAction) &&
        restoreFactorySettings();
}

QStringList dropPanelsWithoutFirmware(Bitvector &panelIds, const FirmwareLookups &lookups)
{
    QStringList missing;
    // The loop walks a copy, because its body clears bits in panelIds itself.
    for (const quint32 panelId : Bitvector(panelIds)) {
        Archive::ConstObjectPtr object;
        try {
            object = Archive::getObject(PANEL_ARRAY_ID, panelId);
        } catch (const Archive::archive_exception &) {
            // No project database: no panel.
        }
        // When the read threw, the holder is still empty and this gives null, so a failed read and
        // a missing panel take the same path.
        const auto *panel = object.as<Panel>();
        if (!panel) {
            panelIds.reset(panelId);
            continue;
        }
        // A missing look-up function counts as a template that isn't found, which keeps the panel
        // in the set.
        const FixtureTemplate *fixtureTemplate = lookups.findTemplate ? lookups.findTemplate(panel->key) : nullptr;
        // A panel is dropped only when its template is known, its key isn't 812/255 and no loaded
        // pack has it. Without an inLoadedPack function, a known template counts as being in no
        // pack.
        if (fixtureTemplate && !isMakersOwnKey(panel->key) &&
            !(lookups.inLoadedPack && lookups.inLoadedPack(panel->key))) {
            missing << fixtureTemplate->name;
            panelIds.reset(panelId);
        }
    }
    return missing;
}

// The set is taken by value because the firmware check removes panels from it; the caller's set
// stays as it was. True means that at least one panel was left to reload.
bool ManagementApp::reloadFirmware(Bitvector panelIds)
{
    // Stays -1 when the read below throws. The reload still goes on, and its question then carries
    // the general title.
    int kind = -1;
    try {
        kind = commonFixtureKind(panelIds);
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Firmware reload: panel kinds not read: %s", error.what());
    }
    auto &ui = UserInterface::instance();
    // Cancel is the default button, so pressing Enter at once doesn't interrupt the video. Every
    // answer other than Yes ends the reload.
    const int answer = ui.question(firmwareReloadTitle(kind),
                                   tr("This will cause the affected devices to stop displaying video. Are you sure?"),
                                   QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return false;

    const QString failedTitle = tr("Firmware Reload Failed");
    const FixtureLibrary *library = FixtureLibrary::instance();
    // An empty library ends the reload here for the whole set, before single panels are checked.
    if (!library || library->loadedPackIds().empty()) {
        ui.showBox(UserInterface::BoxKind::Warning, failedTitle,
                   tr("There is no firmware available for the selected %1 because the fixture library is empty.\n\n"
                      "Please import the appropriate fixture pack(s) before attempting to reload firmware.")
                       .arg(fixtureKindName(uint32_t(kind), int(panelIds.count()))));
        return false;
    }

    FirmwareLookups lookups;
    // The look-ups hold a plain pointer to the library, which is enough because they are used only
    // within this call.
    lookups.findTemplate = [library](const FixTemplateKey &key) { return library->findFixtureTemplate(key); };
    lookups.inLoadedPack = [library](const FixTemplateKey &key) {
        return !library->packsContainingFixture(key).empty();
    };
    // Has to come before the reload: it takes the panels without firmware out of panelIds and
    // keeps their template names for the warning. The warning itself follows the reload, so the
    // open box doesn't hold up the other panels.
    const QStringList missing = dropPanelsWithoutFirmware(panelIds, lookups);
    reloadFirmwareOf(panelIds);
    if (!missing.isEmpty())
        ui.showBox(UserInterface::BoxKind::Warning, failedTitle,
                   tr("There is no firmware available for the following %1:\n%2\nPlease import the appropriate "
                      "fixture pack(s) before attempting to reload firmware.")
                       .arg(fixtureKindName(uint32_t(kind), int(panelIds.count())), missing.join(QLatin1Char('\n'))));
    return panelIds.any();
}

void ManagementApp::selectFixturesWithSameType()
{
    // A pair of array id and object id, which templateKeyOf takes apart to find a panel or a
    // fixture.
    const auto current = currentSelectionObject();
    auto *selection = ZentavoSelectionManager::instance();
    if (!current || !selection)
        return;
    try {
        const std::optional<FixTemplateKey> key = templateKeyOf(current->first, current->second);
        const Archive::ConstObjectPtr trackerObject = Archive::getObject(fixtureUsageTrackerRef);
        const auto *tracker = trackerObject.as<FixtureUsageTracker>();
        if (!key || !tracker)
            return;
        // The tracker turns the key into the id of the project's template object. A negative id
        // ends the action here, before the cast to unsigned below could turn it into a large
        // number.
        const qint32 templateId = tracker->templateObjectId(*key);
        if (templateId < 0)
            return;
        Bitvector fixtures(FixtureSelectionBits);
        for (quint32 fixtureId = 0; fixtureId < FixtureSelectionBits; ++fixtureId) {
            const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
            const auto *fixture = object.as<Fixture>();
            if (fixture && fixture->templateId == quint32(templateId))
                fixtures.set(fixtureId);
        }
        // Select with Clear replaces the old selection instead of adding to it. It comes after the
        // scan, so an exception while reading fixtures leaves the selection as it was.
        selection->selectFixtures(fixtures, SelectionManager::Select | SelectionManager::Clear);
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Select Fixtures With Same Type: %s", error.what());
    }
}
