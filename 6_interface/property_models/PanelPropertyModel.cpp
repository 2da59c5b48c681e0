/*
 * Presents the selected panels or fixtures as one set of property values, flags and actions, and
 * sends edits back to them. updateValues() folds the selected items into a Summary through
 * accumulate(), then store() caches it and signals the differences; value() and flags() answer
 * from that cache. Edits leave by three routes: commands for stored unit settings, the delayed
 * BrightnessEditor for brightness, and PanelOperations for writes to devices. Independently of the
 * selection, attach() and onPanelArrayChange() sort panels into four sets whose counts drive three
 * notifications. updateValues() has to run before updateActions(), which uses the beacon state it
 * leaves behind.
 */
#include "property_models/PanelPropertyModel.h"

#include "property_models/PanelOperations.h"
#include "property_models/PropertyValues.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/editing/GatedEditor.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "command_helpers/CapacityChecks.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/CommandExecutor.h"
#include "commands/DorskCommands.h"
#include "models/DerivedChanges.h"
#include "platform_definitions/PlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>
#include <QApplication>
#include <QSignalBlocker>

namespace {

// Written by setBeacon() and read back in accumulate(), so the beacon button follows what the
// panels report.
constexpr PID TestPatternPid{7, 0};
// This one and the next two are requested together, per node, by getProvenance().
constexpr PID AuthorPid{15, 0};
constexpr PID GoldenPid{16, 0};
constexpr PID TimestampPid{18, 0};
// A panel that has at least one of the three Osd parameters counts as supporting the OSD in
// accumulate(); the value of this one also feeds osdActive.
constexpr PID OsdActivePid{25, 0};
constexpr PID OsdPageControlPid{26, 0};
constexpr PID OsdLargeFontsPid{27, 0};

// Three-state summaries: 0 false for every item, 1 true for every item, 2 mixed or unknown.
constexpr int Mixed = 2;

// Folds one item into a running summary. The first item overwrites whatever the state held; later
// ones can only confirm it or turn it to Mixed, and Mixed is final. Flags true, true, false give
// 1, 1, 2, and a further true leaves 2.
void mergeState(int &state, bool flag, bool first)
{
    if (first)
        state = flag ? 1 : 0;
    else if (!((state == 1 && flag) || (state == 0 && !flag)))
        state = Mixed;
}

// Mixed becomes an invalid QVariant, which is how value() tells a view that there is no single
// answer.
QVariant stateValue(int state)
{
    return state == 0 || state == 1 ? QVariant(state == 1) : QVariant();
}

// The key as the four bytes product, family, manufacturer (little-endian).
qint32 keyWord(const FixTemplateKey &key)
{
    // Product 5, family 2, manufacturer 1 give 0x00010205. The copy and paste code compares these
    // words and uses -1 where no template was copied.
    return qint32(quint32(key.productId) | quint32(key.familyId) << 8 | quint32(key.manufacturerId) << 16);
}

// The raw pointer carries no ownership, so a caller keeps the holder alive while it reads the
// panel. Null means there is no panel to read, and callers test for it.
const Panel *panelOf(const Archive::ConstObjectPtr &holder)
{
    return holder.as<Panel>();
}

// Accepts NoId so that a topology lookup can be passed straight in: a node without a panel gives
// an empty holder and no archive access.
Archive::ConstObjectPtr committedPanel(quint32 panelId)
{
    return panelId == PanelTopology::NoId ? Archive::ConstObjectPtr() : Archive::getObject(PANEL_ARRAY_ID, panelId);
}

// A value that does not convert to a number reads as 0, because that is what toInt() returns on
// failure.
int typedInt(const Panel &panel, const FixtureTemplate &type, const PID &pid)
{
    return panel.typedParameterValue(pid, type.findParameter(pid)).toInt();
}

void logOutOfRange(quint32 panelId)
{
    logMessage(LogPriorities::Warning, "Panel id %u is beyond the panel directory of 2048; ignored", panelId);
}

} // namespace

// These two static pointers refer to the actions of the model created last. The destructor clears
// them only if they still point to its own actions.
QAction *PanelPropertyModel::beaconAction = nullptr;
QAction *PanelPropertyModel::reloadFirmwareAction = nullptr;
// The ids are created once and shared by all instances, so a later post or remove addresses the
// same notification.
const NotificationId PanelPropertyModel::legacyCardNotificationId = NotificationController::createId();
const NotificationId PanelPropertyModel::unsupportedPanelNotificationId = NotificationController::createId();
const NotificationId PanelPropertyModel::wrongFirmwareNotificationId = NotificationController::createId();

// The screen-brightness edits: one command per commit delay, for the units selected when the
// burst started (a selection change inside the delay does not redirect it). The destructor
// commits a pending edit.
class PanelPropertyModel::BrightnessEditor : public Vortan::Deprecated::GatedEditor
{
public:
    BrightnessEditor(PanelPropertyModel &model, WaitClock &clock)
        : GatedEditor(nullptr, HoldOffMs, clock), m_model(model)
    { }
    // The commit has to happen in this destructor: once the base destructor runs, the apply()
    // override and the members it reads are already gone.
    ~BrightnessEditor() override
    {
        if (commitPending())
            commitNow();
    }

    // Each call overwrites the value, but the positions are taken only when no commit is waiting.
    // Edits of 100, 120 and 140 within one delay therefore write 140 once, to the units passed
    // with the 100.
    void edit(unsigned int value, const std::set<DorskPosition> &positions)
    {
        setTarget(int(DorskField::ScreenBrightness));
        if (!commitPending())
            m_positions = positions;
        m_value = value;
        m_pending = true;
        scheduleCommit(BrightnessCommitDelayMs);
    }

protected:
    // Called back by the base class when the edit is due. The value and positions come from the
    // members, so the second argument goes unnamed and unused.
    bool apply(int target, uint32_t) override
    {
        // Refuses until edit() has stored a value, and for a target other than the brightness
        // field.
        if (!m_pending || target != int(DorskField::ScreenBrightness))
            return false;
        m_model.commitBrightness(m_value, m_positions);
        return true;
    }

private:
    PanelPropertyModel &m_model;
    unsigned int m_value = 0;
    bool m_pending = false;
    std::set<DorskPosition> m_positions;
};

// One pass of updateValues over the selection.
struct PanelPropertyModel::Pass
{
    Summary summary;
    // Counts all selected ids, including those without a panel. The object id and serial number
    // are filled in only when this is 1.
    size_t count = 0;
    // True while the first selected id is merged. It makes the merges overwrite the starting
    // values instead of comparing with them.
    bool first = true;
    // The node address without its low 16 bits, as shared by the selected sub-fixtures, or 0 when
    // there is none or they differ.
    quint64 rootMac = 0;
    // Kept beside the summary because the beacon is an action state and not a property with a
    // change signal of its own.
    int beaconOn = Mixed;
    // Borrowed from a holder local to updateValues(), so it is valid only during that pass.
    const DorskConfiguration *dorsk = nullptr;
};

PanelPropertyModel::PanelPropertyModel(Sources sources, QObject *parent)
    : PanelModelRole(parent), m_sources(std::move(sources))
{
    qRegisterMetaType<FixTemplateKey>("FixTemplateKey");
    qRegisterMetaType<NodeAddress>("NodeAddress");
    qRegisterMetaType<SoftwareVersion>("SoftwareVersion");
    qRegisterMetaType<PanelConfigVersion>("PanelConfigVersion");
    // The clock can be supplied through the sources; without one the system clock times the
    // commits.
    m_editor = std::make_unique<BrightnessEditor>(*this, m_sources.clock ? *m_sources.clock : systemWaitClock());
    // Must come before clear() and retranslate(), which both use the action pointers without
    // testing them.
    createActions();
    clear();
    retranslate();
}

PanelPropertyModel::~PanelPropertyModel()
{
    // Goes first because destroying the editor may commit a waiting edit, which calls back into
    // commitBrightness() and needs a model that is still whole.
    m_editor.reset();
    disconnectSharedActions();
    // A model created later may have put its own action here, and that one must stay published.
    if (beaconAction == m_beaconAction)
        beaconAction = nullptr;
    if (reloadFirmwareAction == m_reloadFirmwareAction)
        reloadFirmwareAction = nullptr;
}

void PanelPropertyModel::createActions()
{
    m_reloadFirmwareAction = new QAction(this);
    reloadFirmwareAction = m_reloadFirmwareAction;
    connect(m_reloadFirmwareAction, &QAction::triggered, this, [this] { reloadFirmware(); });
    ContextMenuActions::registerAction(ContextMenuActions::ReloadFirmware, m_reloadFirmwareAction);
    m_resetAction = new QAction(this);
    connect(m_resetAction, &QAction::triggered, this, [this] { resetDevices(); });
    m_beaconAction = new QAction(this);
    m_beaconAction->setCheckable(true);
    beaconAction = m_beaconAction;
    // toggled also fires when code changes the check mark, not just on a click. That is why
    // clear() and updateActions() block signals around setChecked(); otherwise a mere change of
    // selection would write the test pattern to panels.
    connect(m_beaconAction, &QAction::toggled, this, [this](bool checked) { setBeacon(checked); });
    ContextMenuActions::registerAction(ContextMenuActions::Beacon, m_beaconAction);
}

// A manager given in the sources takes precedence over the global instance. The result can be
// null, so callers check it.
ZentavoSelectionManager *PanelPropertyModel::selection() const
{
    return m_sources.selection ? m_sources.selection : ZentavoSelectionManager::instance();
}

// Null when there is no manager or the manager has no current template. Callers treat both alike.
std::shared_ptr<const FixtureTemplate> PanelPropertyModel::currentTemplate() const
{
    ZentavoSelectionManager *manager = selection();
    return manager ? manager->currentFixtureTemplate() : nullptr;
}

QString PanelPropertyModel::title() const
{
    return tr("Device");
}

// Reads only the cache filled by store(), never the archive. An invalid QVariant stands for mixed
// or unknown, whatever the property.
QVariant PanelPropertyModel::value(int property) const
{
    const Summary &s = m_cache;
    // Serial number and both versions are shown only while a panel is known to be present. store()
    // has to repeat their signals when this changes, because their validity changes with it.
    const bool present = s.panelPresent == 1;
    // NoNumber is the marker mergeNumber leaves when units disagree, so it must not reach a view
    // as a real number.
    const auto number = [](quint32 n) { return n == NoNumber ? QVariant() : QVariant(uint(n)); };
    switch (property) {
    case PanelObjectId:
        return uint(s.panelObjectId);
    case PanelTemplateKey:
        return s.templateKey ? QVariant::fromValue(*s.templateKey) : QVariant();
    case PanelNodeAddress:
        // The marker for differing addresses is turned into an invalid value here. An address of 0
        // is passed on as an ordinary NodeAddress.
        return s.nodeAddress == MixedNodeAddress ? QVariant() : QVariant::fromValue(NodeAddress(s.nodeAddress));
    case PanelSerialNumber:
        return present ? QVariant(s.serialNumber) : QVariant();
    case PanelFirmwareVersion:
        return present ? QVariant::fromValue(s.firmwareVersion) : QVariant();
    case PanelConfigurationVersion:
        return present ? QVariant::fromValue(s.configVersion) : QVariant();
    case RootNodeName:
        return s.rootNodeName;
    case DorskName:
        return s.dorskName;
    case DorskScreenBrightness:
        return number(s.dorskBrightness);
    case DorskShowIdTimeout:
        return number(s.dorskShowIdTimeout);
    case DorskBlackoutTimeout:
        return number(s.dorskBlackoutTimeout);
    case DorskLinkLedBlackout:
        return stateValue(s.dorskLinkLedBlackout);
    case PanelPresent:
        return stateValue(s.panelPresent);
    case PanelOsdActive:
        return stateValue(s.osdActive);
    case PanelOsdSupported:
        return stateValue(s.osdSupported);
    default:
        return QVariant();
    }
}

// Returns false, with nothing sent, for a value of the wrong type, a number outside the range or a
// property that cannot be edited. Edits go to what the last updateValues() collected in
// m_selectedRootNodes and m_selectedDorskPositions, not to a fresh reading of the selection.
bool PanelPropertyModel::setValue(int property, const QVariant &value)
{
    quint32 number = 0;
    bool flag = false;
    std::unique_ptr<ArchiveCommand> command;
    switch (property) {
    case RootNodeName:
        if (value.userType() != QMetaType::QString)
            return false;
        return setRootNodeName(value.toString());
    case DorskName:
        if (value.userType() != QMetaType::QString)
            return false;
        command = std::make_unique<SetDorskNameCommand>(m_selectedDorskPositions, value.toString());
        break;
    case DorskScreenBrightness:
        // The stored field is one byte.
        if (!PropertyValues::readNumber(value, 0, 255, number))
            return false;
        // True here means that the edit was taken and scheduled; the command itself runs when the
        // editor commits.
        m_editor->edit(number, m_selectedDorskPositions);
        return true;
    case DorskShowIdTimeout:
        if (!PropertyValues::readNumber(value, 0, 255, number))
            return false;
        command = std::make_unique<SetDorskShowIdTimeoutCommand>(m_selectedDorskPositions, number);
        break;
    case DorskBlackoutTimeout:
        if (!PropertyValues::readNumber(value, 0, 255, number))
            return false;
        command = std::make_unique<SetDorskBlackoutTimeoutCommand>(m_selectedDorskPositions, number);
        break;
    case DorskLinkLedBlackout:
        if (!PropertyValues::readBool(value, flag))
            return false;
        command = std::make_unique<SetDorskLinkLedBlackoutCommand>(m_selectedDorskPositions, flag);
        break;
    default:
        return false;
    }
    return executeCommand(command);
}

// Works from the cached three-state summaries, so store() must signal a flag change whenever one
// of the fields read here changes.
AbstractPropertyModel::Flags PanelPropertyModel::flags(int property) const
{
    const Summary &s = m_cache;
    const Flags normal = Flags(Enabled | Visible);
    // An indicator needs every panel to be flagged and every panel to differ in the same
    // direction. One older and one newer panel give flagged 1 but older and newer both Mixed, so
    // neither indicator shows.
    const auto versionFlags = [&](int flagged, int older, int newer) {
        if (flagged != 1)
            return normal;
        Flags result = normal;
        if (older == 1)
            result |= Indicator1;
        if (newer == 1)
            result |= Indicator2;
        return result;
    };
    switch (property) {
    case PanelFirmwareVersion:
        return versionFlags(s.firmwareFlagged, s.firmwareOlder, s.firmwareNewer);
    case PanelConfigurationVersion: {
        Flags result = versionFlags(s.configFlagged, s.configOlder, s.configNewer);
        // Distribution units have no panel configuration version.
        if (s.allDorsk == 1)
            result &= ~Flags(Visible);
        return result;
    }
    case RootNodeName:
        // The name row disappears only when no selected item is a root node or a sub-fixture. A
        // selection of sub-fixtures alone gets Alternate, since the name shown then belongs to
        // their root node. Mixed selections get the normal flags.
        if (s.allRootNodes == 0 && s.allSubFixtures == 0)
            return Flags(Enabled);
        return s.allSubFixtures == 1 ? Flags(Enabled | Visible | Alternate) : normal;
    default:
        return normal;
    }
}

QAction *PanelPropertyModel::action(int number)
{
    switch (number) {
    case ResetAction:
        return m_resetAction;
    case BeaconAction:
        return m_beaconAction;
    case ReloadFirmwareAction:
        return m_reloadFirmwareAction;
    // This action and the next two belong to the shared registry and not to this model. A lookup
    // there can come back null, which the rest of the class tests for.
    case ConfigureRootNodeAction:
        return ContextMenuActions::action(ContextMenuActions::ConfigureRootNode);
    case CopyRootNodeConfigurationAction:
        return ContextMenuActions::action(ContextMenuActions::CopyRootNodeConfiguration);
    case PasteRootNodeConfigurationAction:
        return ContextMenuActions::action(ContextMenuActions::PasteRootNodeConfiguration);
    default:
        return nullptr;
    }
}

// Sets the texts in place through tr(), so calling it again after a language change is enough to
// update them.
void PanelPropertyModel::retranslate()
{
    m_resetAction->setText(tr("Reset"));
    m_resetAction->setToolTip(tr("Reset"));
    m_beaconAction->setText(tr("Beacon"));
    m_beaconAction->setToolTip(tr("Beacon"));
    m_reloadFirmwareAction->setText(tr("Reload Firmware"));
    m_reloadFirmwareAction->setToolTip(tr("Reload Firmware"));
}

void PanelPropertyModel::refresh()
{
    // Has to precede updateActions(), which takes the check mark of the beacon button from the
    // m_beaconOn set here.
    updateValues();
    updateActions();
}

// Both sets matter: deselecting the last panel selects nothing new, yet the values and actions
// must still be brought up to date.
void PanelPropertyModel::selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    const auto concerns = [](const IdChangeSet &change) {
        return change.hasType(ZentavoSelectionManager::Fixtures) || change.hasType(ZentavoSelectionManager::Panels);
    };
    if (concerns(deselected) || concerns(selected))
        refresh();
}

void PanelPropertyModel::dorskConfigurationChanged(const Archive::ObjectChangeSignal &)
{
    // The positions come from the last pass, so a selection without distribution units ignores the
    // change. The actions are left alone because updateActions() reads nothing from that
    // configuration.
    if (!m_selectedDorskPositions.empty())
        updateValues();
}

// ---- Life cycle ----

void PanelPropertyModel::attach()
{
    // Empties the four sets and removes old notifications, so the counts below describe only what
    // the archive holds now and a zero count needs no handling here.
    clear();
    try {
        Archive::ConstArrayIterator panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.next())
            classify(panels.id());
    } catch (const Archive::archive_exception &) {
        // No panel array: no panels.
    }
    if (m_legacyCardPanels.any())
        updateUnsupportedPanelCardNotification(m_legacyCardPanels.count());
    if (m_unsupportedPanels.any())
        updateUnsupportedPanelNotification(m_unsupportedPanels.count());
    const Bitvector firmware = firmwareSet();
    if (firmware.any())
        updateWrongFirmwareNotification(firmware.count());
    // Done last, so the handlers are connected only once the sets they work on are filled.
    connectSharedActions();
}

// Forgets the panels and any copied root node configuration, removes the notifications, and leaves
// the shared actions without handlers of this model.
void PanelPropertyModel::detach()
{
    clear();
    disconnectSharedActions();
}

// Also runs from the constructor, before any shared action is connected. The cache is replaced
// without change signals, which come from store().
void PanelPropertyModel::clear()
{
    m_cache = Summary();
    m_beaconOn = 0;
    // Matches the -1 that copyRootNodeConfiguration() stores when it has no template to remember.
    m_copiedTemplateKey = -1;
    m_copiedConfiguration.reset();
    m_selectedRootNodes.clear();
    m_selectedDorskPositions.clear();
    // The qualified Base::reset() takes no argument and empties the whole set, whereas
    // reset(panelId) used elsewhere drops a single panel.
    for (Bitvector *set :
         {&m_legacyCardPanels, &m_unsupportedPanels, &m_incorrectFirmwarePanels, &m_firmwareReloadPanels})
        set->Base::reset();
    m_resetAction->setEnabled(false);
    m_beaconAction->setEnabled(false);
    {
        // Without the blocker, unchecking a lit beacon would reach setBeacon() and write to the
        // selected nodes.
        const QSignalBlocker blocker(m_beaconAction);
        m_beaconAction->setChecked(false);
    }
    for (const auto entry : {ContextMenuActions::ConfigureRootNode, ContextMenuActions::CopyRootNodeConfiguration,
                             ContextMenuActions::PasteRootNodeConfiguration, ContextMenuActions::GetProvenance,
                             ContextMenuActions::ReloadIncorrectFirmware})
        if (QAction *shared = ContextMenuActions::action(entry))
            shared->setEnabled(false);
    for (const NotificationId &id :
         {legacyCardNotificationId, unsupportedPanelNotificationId, wrongFirmwareNotificationId})
        NotificationController::remove(id);
}

void PanelPropertyModel::connectSharedActions()
{
    // Makes a repeated attach() harmless: a second set of connections would run each handler twice
    // per click.
    disconnectSharedActions();
    const std::pair<ContextMenuActions::Entry, void (PanelPropertyModel::*)()> handlers[] = {
        {ContextMenuActions::ReloadIncorrectFirmware, &PanelPropertyModel::reloadIncorrectFirmware},
        {ContextMenuActions::GetProvenance, &PanelPropertyModel::getProvenance},
        {ContextMenuActions::ConfigureRootNode, &PanelPropertyModel::configureRootNode},
        {ContextMenuActions::CopyRootNodeConfiguration, &PanelPropertyModel::copyRootNodeConfiguration},
        {ContextMenuActions::PasteRootNodeConfiguration, &PanelPropertyModel::pasteRootNodeConfiguration},
    };
    // The lambda copies the handler through an init-capture because a structured binding cannot be
    // captured by name in C++17. The connections are kept so that detach() can cut them while the
    // model lives on.
    for (const auto &[entry, handler] : handlers)
        if (QAction *shared = ContextMenuActions::action(entry))
            m_sharedConnections.push_back(
                connect(shared, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); }));
}

void PanelPropertyModel::disconnectSharedActions()
{
    for (const QMetaObject::Connection &connection : m_sharedConnections)
        disconnect(connection);
    m_sharedConnections.clear();
}

// ---- The selection summary ----

void PanelPropertyModel::updateValues()
{
    ZentavoSelectionManager *manager = selection();
    if (!manager)
        return;
    const qint32 kind = manager->currentKind();
    // For any other kind of selection the last summary and the collected nodes and positions stay
    // as they were.
    if (kind != qint32(ZentavoSelectionManager::Fixtures) && kind != qint32(ZentavoSelectionManager::Panels))
        return;

    // Refilled by accumulate() below; entries left from an earlier selection would otherwise
    // receive the next edit.
    m_selectedRootNodes.clear();
    m_selectedDorskPositions.clear();
    Pass pass;
    Summary &s = pass.summary;
    // An unset key means that the selected items have no common template, and value() then returns
    // an invalid value. An empty selection gets a default key instead, further down.
    s.templateKey.reset();
    s.dorskLinkLedBlackout = Mixed;
    s.allDorsk = Mixed;
    s.firmwareFlagged = s.firmwareOlder = s.firmwareNewer = Mixed;
    s.configFlagged = s.configOlder = s.configNewer = Mixed;
    // The holder has to stay in scope for the whole loop because pass.dorsk points to the object
    // it holds.
    const Archive::ConstObjectPtr dorskHolder = Archive::getObject(dorskConfigurationRef);
    pass.dorsk = dorskHolder.as<DorskConfiguration>();

    const Bitvector &ids = manager->selection(ZentavoSelectionManager::TypeId(kind));
    pass.count = ids.count();
    for (const uint32_t id : ids) {
        accumulate(pass, quint32(kind), id);
        pass.first = false;
    }

    // Sub-fixtures of one root node show that root node's name.
    if (s.allSubFixtures == 1 && pass.rootMac != 0) {
        // Shifting back restores the address with its low 16 bits zero, which is the root node
        // itself. A sub-fixture at 0xAABBCCDD0003 gives rootMac 0xAABBCCDD, and the lookup uses
        // 0xAABBCCDD0000.
        const Archive::ConstObjectPtr holder = panelAtNode(pass.rootMac << 16);
        if (const Panel *root = panelOf(holder)) {
            const std::shared_ptr<const FixtureTemplate> type = findFixtureTemplate(root->key, nullptr);
            if (type)
                s.rootNodeName = reportedRootNodeName(*root, type.get());
        }
    }

    // The template key of the selection as the selection manager keeps it.
    if (const std::shared_ptr<const FixtureTemplate> common = currentTemplate())
        s.templateKey = common->fixtureClass == FixtureClass::DistributionUnit ? dorskFixTemplateKey : common->key;
    else if (pass.count == 0)
        s.templateKey = FixTemplateKey();

    m_beaconOn = pass.beaconOn;
    store(s);
}

// Merges one selected id into the pass. A fixture leads to its panel through its node address and
// the topology, while a panel id is looked up directly and supplies the address. From there on
// both kinds share the same code, and what needs a panel or its template is skipped without it.
void PanelPropertyModel::accumulate(Pass &pass, quint32 kind, quint32 id)
{
    Summary &s = pass.summary;
    const bool first = pass.first;
    Archive::ConstObjectPtr holder;
    const Panel *panel = nullptr;
    quint64 address = 0;
    if (kind == ZentavoSelectionManager::Fixtures) {
        const Archive::ConstObjectPtr fixtureHolder = Archive::getObject(FIXTURE_ARRAY_ID, id);
        if (const auto *fixture = fixtureHolder.as<Fixture>())
            address = fixture->nodeAddress;
        // Address 0 marks a fixture that is assigned to no node, and without a topology no node
        // can be resolved; in both cases the item counts as having no panel.
        if (address != 0 && m_sources.topology) {
            const quint32 panelId = m_sources.topology->panelIdForNode(address);
            holder = committedPanel(panelId);
            panel = panelOf(holder);
            if (panel && pass.count == 1)
                s.panelObjectId = panelId;
        }
    } else {
        // A single selected panel reports its id even if its object cannot be read, unlike a
        // fixture, which needs a panel for that.
        if (pass.count == 1)
            s.panelObjectId = id;
        holder = committedPanel(id);
        panel = panelOf(holder);
        if (panel)
            address = panel->nodeAddress.value;
    }
    if (panel)
        mergeState(s.panelPresent, true, first);

    // Address 0 takes part as well, so one assigned and one unassigned fixture give the mixed
    // marker. Once set, the marker differs from any later address and therefore stays.
    if (first)
        s.nodeAddress = address;
    else if (s.nodeAddress != address)
        s.nodeAddress = MixedNodeAddress;

    // Tracks the root node shared by sub-fixtures, whose addresses have non-zero low 16 bits. An
    // unassigned item or a second root node sets it to 0, and a later sub-fixture finds 0
    // different from its own and leaves it there.
    if (address == 0)
        pass.rootMac = 0;
    else if (quint16(address) != 0) {
        const quint64 mac = address >> 16;
        if (first)
            pass.rootMac = mac;
        else if (pass.rootMac != mac)
            pass.rootMac = 0;
    }

    // One item without a panel makes versions, comparison flags and beacon unknown for the whole
    // selection, wherever it stands in the order. Mixed cannot be undone by later merges, and a
    // blank version stays blank because the next real version compares unequal to it.
    if (!panel) {
        s.firmwareVersion = SoftwareVersion();
        s.configVersion = PanelConfigVersion();
        s.firmwareFlagged = s.firmwareOlder = s.firmwareNewer = Mixed;
        s.configFlagged = s.configOlder = s.configNewer = Mixed;
        s.allDorsk = Mixed;
        pass.beaconOn = Mixed;
        return;
    }

    const quint32 flags = panel->flags;
    // Bit 0x1 marks older firmware and bit 0x2 newer firmware; flagged is true for either.
    mergeState(s.firmwareFlagged, (flags & 0x3) != 0, first);
    mergeState(s.firmwareOlder, (flags & 0x1) != 0, first);
    mergeState(s.firmwareNewer, (flags & 0x2) != 0, first);

    if (!(flags & Panel::OldProtocolFlag) && pass.count == 1)
        s.serialNumber = panelSerialNumber(*panel);

    // versionInfo() is read only when the panel has reported its version. Panels that have not are
    // left out of the comparison.
    if (panel->hasParameter(Panel::FirmwareVersionPid, true)) {
        const PanelVersionInfo info = panel->versionInfo();
        const PanelConfigVersion config{info.configuration, info.configurationRevision};
        // Differing versions fall back to blank ones. With 1.0, 1.0 and 1.1 the third panel blanks
        // the result, and further panels keep it blank.
        if (first) {
            s.firmwareVersion = info.firmware;
            s.configVersion = config;
        } else if (!(s.firmwareVersion == info.firmware) || s.configVersion != config) {
            s.firmwareVersion = SoftwareVersion();
            s.configVersion = PanelConfigVersion();
        }
    }

    const std::shared_ptr<const FixtureTemplate> type = findFixtureTemplate(panel->key, nullptr);
    // Parameter values can be interpreted only through the template, and so can the fixture class.
    // A panel of unknown type adds nothing to the fields merged in this block.
    if (type) {
        // Only a value of 1 counts as on, the same value setBeacon() writes. Panels without the
        // parameter have no say.
        if (panel->hasParameter(TestPatternPid, true))
            mergeState(pass.beaconOn, typedInt(*panel, *type, TestPatternPid) == 1, first);
        const bool osdActive = panel->hasParameter(OsdActivePid, true);
        if (osdActive)
            mergeState(s.osdActive, typedInt(*panel, *type, OsdActivePid) != 0, first);
        // Unlike the other states, this one asks whether some panel has support. Unsupported,
        // supported, unsupported give 0, 1, 1.
        if (osdActive || panel->hasParameter(OsdLargeFontsPid, true) || panel->hasParameter(OsdPageControlPid, true))
            s.osdSupported = 1;
        else if (first)
            s.osdSupported = 0;
        else if (s.osdSupported != 0)
            s.osdSupported = 1;

        const bool root = type->fixtureClass == FixtureClass::RootNode;
        mergeState(s.allRootNodes, root, first);
        mergeState(s.allSubFixtures, type->fixtureClass == FixtureClass::Subdevice, first);
        if (root) {
            // These addresses are the targets for setRootNodeName() and configureRootNode().
            if (address != 0)
                m_selectedRootNodes.insert(address);
            if (panel->hasParameter(RootNodeNamePid, true)) {
                // Different names leave an empty one: A, A, B gives A, A and then empty.
                const QString name = reportedRootNodeName(*panel, type.get());
                if (first)
                    s.rootNodeName = name;
                else if (s.rootNodeName != name)
                    s.rootNodeName.clear();
            }
        }
    }

    // Decided by the panel's own key, so it works without a template, and the unit settings below
    // are merged even then.
    const bool dorsk = panel->key == dorskFixTemplateKey;
    mergeState(s.allDorsk, dorsk, first);
    if (dorsk) {
        const DorskPosition position = dorskPosition(*panel);
        // A set, so several panels at the same position lead to a single edit of that unit.
        m_selectedDorskPositions.insert(position);
        std::optional<DorskProperties> stored;
        // A unit with no entry in the configuration object is shown with the default properties.
        if (pass.dorsk)
            stored = pass.dorsk->properties(position);
        const DorskProperties properties = stored ? *stored : DorskProperties();
        // Brightness 80, 80, 60 gives 80, 80, NoNumber. The marker differs from later real values,
        // so it stays.
        const auto mergeNumber = [first](quint32 &cached, quint32 seen) {
            if (first)
                cached = seen;
            else if (cached != seen)
                cached = NoNumber;
        };
        if (first)
            s.dorskName = properties.name;
        else if (s.dorskName != properties.name)
            s.dorskName.clear();
        mergeNumber(s.dorskBrightness, properties.screenBrightness);
        mergeNumber(s.dorskShowIdTimeout, properties.showIdTimeout);
        mergeNumber(s.dorskBlackoutTimeout, properties.blackoutTimeout);
        mergeState(s.dorskLinkLedBlackout, properties.linkLedBlackout, first);
        // No configuration comparison applies to such a unit. Setting Mixed also keeps an ordinary
        // panel merged later from switching the indicators on for the whole selection.
        s.configFlagged = s.configOlder = s.configNewer = Mixed;
    } else {
        mergeState(s.configFlagged, (flags & Panel::ConfigurationComparisonMask) != 0, first);
        mergeState(s.configOlder, (flags & 0x100) != 0, first);
        mergeState(s.configNewer, (flags & 0x200) != 0, first);
    }
}

// Signals only what differs between the old and the new summary.
void PanelPropertyModel::store(const Summary &next)
{
    const Summary old = m_cache;
    // Assigned before the first signal, so a listener that calls value() or flags() in response
    // already reads the new state.
    m_cache = next;
    if (old.osdActive != next.osdActive)
        emitValueChanged(PanelOsdActive);
    if (old.osdSupported != next.osdSupported)
        emitValueChanged(PanelOsdSupported);
    const bool presence = old.panelPresent != next.panelPresent;
    // value() returns the serial number and versions only while a panel is present, so they need a
    // signal even when the stored data is equal. The equality tests avoid a second signal, since
    // values that do differ are signalled further down.
    if (presence) {
        emitValueChanged(PanelPresent);
        // Their validity changed with it.
        if (old.serialNumber == next.serialNumber)
            emitValueChanged(PanelSerialNumber);
        if (old.firmwareVersion == next.firmwareVersion)
            emitValueChanged(PanelFirmwareVersion);
        if (old.configVersion == next.configVersion)
            emitValueChanged(PanelConfigurationVersion);
    }
    if (old.panelObjectId != next.panelObjectId)
        emitValueChanged(PanelObjectId);
    if (old.templateKey != next.templateKey)
        emitValueChanged(PanelTemplateKey);
    if (old.nodeAddress != next.nodeAddress)
        emitValueChanged(PanelNodeAddress);
    if (old.serialNumber != next.serialNumber)
        emitValueChanged(PanelSerialNumber);
    if (!(old.firmwareVersion == next.firmwareVersion))
        emitValueChanged(PanelFirmwareVersion);
    if (old.configVersion != next.configVersion)
        emitValueChanged(PanelConfigurationVersion);
    if (old.rootNodeName != next.rootNodeName)
        emitValueChanged(RootNodeName);
    if (old.dorskName != next.dorskName)
        emitValueChanged(DorskName);
    if (old.dorskBrightness != next.dorskBrightness)
        emitValueChanged(DorskScreenBrightness);
    if (old.dorskShowIdTimeout != next.dorskShowIdTimeout)
        emitValueChanged(DorskShowIdTimeout);
    if (old.dorskBlackoutTimeout != next.dorskBlackoutTimeout)
        emitValueChanged(DorskBlackoutTimeout);
    if (old.dorskLinkLedBlackout != next.dorskLinkLedBlackout)
        emitValueChanged(DorskLinkLedBlackout);
    if (old.firmwareFlagged != next.firmwareFlagged || old.firmwareOlder != next.firmwareOlder ||
        old.firmwareNewer != next.firmwareNewer)
        emitFlagsChanged(PanelFirmwareVersion);
    if (old.configFlagged != next.configFlagged || old.configOlder != next.configOlder ||
        old.configNewer != next.configNewer)
        emitFlagsChanged(PanelConfigurationVersion);
    // Decides in flags() whether the configuration version row is visible, so it counts as a flag
    // change of that row.
    if (old.allDorsk != next.allDorsk)
        emitFlagsChanged(PanelConfigurationVersion);
    if (old.allRootNodes != next.allRootNodes || old.allSubFixtures != next.allSubFixtures)
        emitFlagsChanged(RootNodeName);
}

// Names a unit by the trunk its output belongs to and its index there. Without a platform
// definition the trunk is 0, and units are told apart by index alone.
DorskPosition PanelPropertyModel::dorskPosition(const Panel &panel) const
{
    const quint32 output = quint32(panel.interface.output);
    return DorskPosition{m_sources.definition ? m_sources.definition->trunkOfPort(output) : 0,
                         panel.interface.dorskIndex};
}

// ---- Actions ----

void PanelPropertyModel::updateActions()
{
    ZentavoSelectionManager *manager = selection();
    // Stands in for the selection when there is no manager. It must live as long as the reference
    // below, which may be bound to it.
    const Bitvector none;
    const Bitvector &panels = manager ? manager->selection(ZentavoSelectionManager::Panels) : none;
    const auto setShared = [](ContextMenuActions::Entry entry, bool enabled) {
        if (QAction *shared = ContextMenuActions::action(entry))
            shared->setEnabled(enabled);
    };
    const bool anyPanel = panels.any();
    if (!anyPanel) {
        m_beaconAction->setEnabled(false);
        m_resetAction->setEnabled(false);
        m_reloadFirmwareAction->setEnabled(false);
        for (const auto entry :
             {ContextMenuActions::GetProvenance, ContextMenuActions::ConfigureRootNode,
              ContextMenuActions::CopyRootNodeConfiguration, ContextMenuActions::PasteRootNodeConfiguration})
            setShared(entry, false);
    } else {
        // Sub-fixtures take the beacon but neither a reset nor a firmware reload of their own.
        bool allTemplates = true;
        // The scan stops at the first panel that is not a sub-fixture. Only sub-fixtures leave
        // this false and allow the beacon alone; a sub-fixture followed by an ordinary panel
        // allows everything. A panel of unknown type met before that clears allTemplates and turns
        // all three actions off.
        bool endedOnPanel = false;
        for (const uint32_t id : panels) {
            const Archive::ConstObjectPtr holder = committedPanel(id);
            const Panel *panel = panelOf(holder);
            // Ids without a readable panel do not influence the result.
            if (!panel)
                continue;
            const std::shared_ptr<const FixtureTemplate> type = findFixtureTemplate(panel->key, nullptr);
            if (!type) {
                allTemplates = false;
                continue;
            }
            if (!allTemplates)
                break;
            if (type->fixtureClass != FixtureClass::Subdevice) {
                endedOnPanel = true;
                break;
            }
        }
        const bool devices = endedOnPanel && allTemplates;
        m_beaconAction->setEnabled(devices || (!endedOnPanel && allTemplates));
        m_resetAction->setEnabled(devices);
        m_reloadFirmwareAction->setEnabled(devices);
        setShared(ContextMenuActions::GetProvenance, true);

        const std::shared_ptr<const FixtureTemplate> common = currentTemplate();
        // Needs one template common to the selection; auto-detecting root nodes are excluded from
        // being configured by hand.
        const bool rootNode = common && common->fixtureClass == FixtureClass::RootNode && !common->autoDetect;
        setShared(ContextMenuActions::ConfigureRootNode, rootNode);
        setShared(ContextMenuActions::CopyRootNodeConfiguration, rootNode);
        // Pasting is offered only if the common template has the same key as the one copied from,
        // since the slots of another type need not match.
        setShared(ContextMenuActions::PasteRootNodeConfiguration,
                  rootNode && m_copiedConfiguration && m_copiedTemplateKey == keyWord(common->key));
    }
    // Blocks until the end of the function, so showing the state of a new selection is not
    // mistaken for a click that writes it to the panels.
    const QSignalBlocker blocker(m_beaconAction);
    m_beaconAction->setChecked(anyPanel && m_beaconOn == 1);
}

// Asks first when the reset would interrupt configured fixtures or a distribution unit, and
// otherwise resets at once.
void PanelPropertyModel::resetDevices()
{
    ZentavoSelectionManager *manager = selection();
    if (!manager || manager->selectedNodeAddresses().empty())
        return;
    // The callback is optional; without it only the check for distribution units can lead to a
    // question.
    bool ask = m_sources.selectionHasConfiguredFixtures && m_sources.selectionHasConfiguredFixtures();
    // Goes through the panels only if the answer is still open, and stops at the first
    // distribution unit.
    if (!ask && manager->currentKind() == qint32(ZentavoSelectionManager::Panels)) {
        for (const uint32_t id : manager->selection(ZentavoSelectionManager::Panels)) {
            const Archive::ConstObjectPtr holder = committedPanel(id);
            const Panel *panel = panelOf(holder);
            if (panel && panel->key == dorskFixTemplateKey) {
                ask = true;
                break;
            }
        }
    }
    if (ask) {
        // Cancel by default: a box that nobody answers resets nothing.
        const QString text = tr("Reset the selected devices") + QStringLiteral("\n\n") +
            tr("This will cause configured devices to stop displaying video. Are you sure?");
        const QMessageBox::StandardButton answer =
            MessageBoxes::current().question(QApplication::activeWindow(), tr("Reset"), text,
                                             QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Yes)
            return;
    }
    PanelOperations::current().resetPanels(manager->selectedNodeAddresses());
}

// Writes a single byte, 1 or 0, to all selected nodes. It runs for user toggles, as programmatic
// changes of the check mark are made with signals blocked.
void PanelPropertyModel::setBeacon(bool on)
{
    ZentavoSelectionManager *manager = selection();
    if (!manager)
        return;
    PanelOperations::current().writePanelParameter(manager->selectedNodeAddresses(), TestPatternPid,
                                                   QByteArray(1, on ? '\x01' : '\x00'), true);
}

void PanelPropertyModel::reloadFirmware()
{
    ZentavoSelectionManager *manager = selection();
    if (!manager)
        return;
    // A copy, so a change of the selection during the call does not alter the set handed over.
    const Bitvector panels = manager->selection(ZentavoSelectionManager::Panels);
    if (panels.any())
        PanelOperations::current().reloadFirmware(panels);
}

// Acts on all panels with wrong firmware, whatever is selected. The notification goes away only if
// the reload was accepted. The sets stay unchanged until onPanelArrayChange() classifies the
// panels again.
void PanelPropertyModel::reloadIncorrectFirmware()
{
    const Bitvector panels = firmwareSet();
    if (panels.any() && PanelOperations::current().reloadFirmware(panels))
        NotificationController::remove(wrongFirmwareNotificationId);
}

void PanelPropertyModel::getProvenance()
{
    ZentavoSelectionManager *manager = selection();
    if (!manager)
        return;
    // Sends three separate reads per node, so two nodes cause six requests. The answers are not
    // awaited here.
    for (const quint64 node : manager->selectedNodeAddresses())
        for (const PID &pid : {AuthorPid, GoldenPid, TimestampPid})
            PanelOperations::current().readPanelParameter(node, pid);
}

// ---- Root nodes ----

bool PanelPropertyModel::setRootNodeName(const QString &name)
{
    // One default name cannot be given to several root nodes.
    if (name.isEmpty() && m_selectedRootNodes.size() > 1)
        return false;
    // An empty name is replaced per node by its default, so this is the reset path as well. All
    // nodes go out in one list and not one call each.
    ParameterWriteList writes;
    for (const quint64 node : m_selectedRootNodes)
        writes[NodeAddress(node)] = {
            {RootNodeNamePid, rootNodeNameValue(name.isEmpty() ? defaultRootNodeName(node) : name)}};
    PanelOperations::current().writePanelParameters(writes, true);
    return true;
}

// Joins the type name and the serial number. A type without a template is named by its key:
// manufacturer 16, family 2 and product 5 read "Unknown 0x10,2,5". Without a panel the result is
// empty.
QString PanelPropertyModel::defaultRootNodeName(quint64 nodeAddress) const
{
    const Archive::ConstObjectPtr holder = panelAtNode(nodeAddress);
    const Panel *panel = panelOf(holder);
    if (!panel)
        return QString();
    const std::shared_ptr<const FixtureTemplate> type = findFixtureTemplate(panel->key, nullptr);
    const QString typeName = type ? type->name
                                  : tr("Unknown 0x%1,%2,%3")
                                        .arg(panel->key.manufacturerId, 0, 16)
                                        .arg(panel->key.familyId)
                                        .arg(panel->key.productId);
    return typeName + QLatin1Char(' ') + panelSerialNumber(*panel);
}

// Collects the keys of the panels under a root node by scanning the whole panel array for
// addresses that match above the low 16 bits. Slots without a panel keep the initial value of the
// configuration.
RootNodeConfiguration PanelPropertyModel::rootNodeConfigurationOf(quint64 rootNode) const
{
    RootNodeConfiguration configuration;
    try {
        Archive::ConstArrayIterator panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.next()) {
            const Panel *panel = panelOf(panels.object());
            if (!panel || (panel->nodeAddress.value >> 16) != (rootNode >> 16))
                continue;
            const quint16 slot = panel->nodeAddress.subSlot();
            // Slots count from 1 and the array from 0, so slot 3 is stored at index 2. Slot 0, or
            // one beyond the array, is skipped.
            if (slot >= 1 && slot <= configuration.size())
                configuration[slot - 1] = panel->key;
        }
    } catch (const Archive::archive_exception &) {
        // No panel array: no sub-fixtures.
    }
    return configuration;
}

QString PanelPropertyModel::rootNodeNameOf(quint64 rootNode) const
{
    const Archive::ConstObjectPtr holder = panelAtNode(rootNode);
    const Panel *panel = panelOf(holder);
    // The temporary shared pointer lives until the end of the full expression, so the raw pointer
    // stays valid during the call.
    return panel ? reportedRootNodeName(*panel, findFixtureTemplate(panel->key, nullptr).get()) : QString();
}

Archive::ConstObjectPtr PanelPropertyModel::panelAtNode(quint64 nodeAddress) const
{
    return m_sources.topology ? committedPanel(m_sources.topology->panelIdForNode(nodeAddress))
                              : Archive::ConstObjectPtr();
}

void PanelPropertyModel::sendRootNodeConfiguration(const std::set<quint64> &nodes,
                                                   const RootNodeConfiguration &configuration)
{
    PanelOperations::current().sendRootNodeConfiguration(nodes, rootNodeConfigurationBlock(configuration));
}

// Keeps a snapshot of one root node's sub-fixtures; later changes to that node do not alter it.
// With no node or several selected, an earlier copy is dropped.
void PanelPropertyModel::copyRootNodeConfiguration()
{
    ZentavoSelectionManager *manager = selection();
    const std::set<quint64> none;
    const std::set<quint64> &nodes = manager ? manager->selectedNodeAddresses() : none;
    if (nodes.size() == 1) {
        m_copiedConfiguration = std::make_shared<RootNodeConfiguration>(rootNodeConfigurationOf(*nodes.begin()));
        const std::shared_ptr<const FixtureTemplate> common = currentTemplate();
        // Remembered so that updateActions() can offer pasting only for the same type.
        m_copiedTemplateKey = common ? keyWord(common->key) : -1;
    } else {
        m_copiedConfiguration.reset();
        m_copiedTemplateKey = -1;
    }
    // Updates the paste action at once, since copying does not trigger a refresh.
    if (QAction *paste = ContextMenuActions::action(ContextMenuActions::PasteRootNodeConfiguration))
        paste->setEnabled(m_copiedConfiguration != nullptr);
}

// Sends the copy to all selected nodes. Whether their type fits is settled beforehand by the
// enabled state that updateActions() gives the action.
void PanelPropertyModel::pasteRootNodeConfiguration()
{
    ZentavoSelectionManager *manager = selection();
    if (m_copiedConfiguration && manager)
        sendRootNodeConfiguration(manager->selectedNodeAddresses(), *m_copiedConfiguration);
}

void PanelPropertyModel::configureRootNode()
{
    const std::shared_ptr<const FixtureTemplate> common = currentTemplate();
    if (!common)
        return;
    Dialogs::RootNodeConfigurationEdit edit;
    edit.rootTemplate = common;
    // The dialog starts from existing data only for a single root node; with several there is no
    // one name or layout to show.
    if (m_selectedRootNodes.size() == 1) {
        const quint64 node = *m_selectedRootNodes.begin();
        edit.currentName = rootNodeNameOf(node);
        edit.defaultName = defaultRootNodeName(node);
        edit.configuration = rootNodeConfigurationOf(node);
    }
    const int result = Dialogs::current().configureRootNode(edit, QApplication::activeWindow());
    if (result == Dialogs::RootNodeRejected)
        return;
    // An empty name means "leave it" when the dialog is accepted but "use the default" when it is
    // reset, so the result code has to tell the two apart.
    if (!edit.name.isEmpty() || result == Dialogs::RootNodeReset)
        setRootNodeName(edit.name);
    // Sent after both accepting and resetting, whether or not a name was written.
    sendRootNodeConfiguration(m_selectedRootNodes, edit.configuration);
}

// Called by the editor once the delay is over or when it is destroyed. The positions are those
// captured at the start of the edit, not m_selectedDorskPositions.
void PanelPropertyModel::commitBrightness(unsigned int brightness, const std::set<DorskPosition> &positions)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetDorskScreenBrightnessCommand>(positions, brightness);
    executeCommand(command);
}

// ---- Classification and notifications ----

Bitvector PanelPropertyModel::firmwareSet() const
{
    // A panel can be in both sets, so the union is what gets counted and reloaded: {3, 5} and {5,
    // 9} make three panels, not four.
    return m_incorrectFirmwarePanels | m_firmwareReloadPanels;
}

// Sets or clears the panel in each of the four sets, so it serves new and changed panels alike and
// removes memberships that no longer hold. One panel may be in several sets.
void PanelPropertyModel::classify(quint32 panelId)
{
    // The sets have a bit for each id below PanelBits, so a larger id is logged and skipped before
    // it is used as an index.
    if (panelId >= PanelBits) {
        logOutOfRange(panelId);
        return;
    }
    const Archive::ConstObjectPtr holder = committedPanel(panelId);
    const Panel *panel = panelOf(holder);
    const PanelClasses classes = panel ? classifyPanel(*panel) : PanelClasses();
    const auto mark = [panelId](Bitvector &set, bool member) {
        if (member)
            set.set(panelId);
        else
            set.reset(panelId);
    };
    mark(m_legacyCardPanels, classes.legacyCard);
    mark(m_unsupportedPanels, classes.unsupported);
    mark(m_incorrectFirmwarePanels, classes.incorrectFirmware);
    mark(m_firmwareReloadPanels, classes.firmwareReload);
}

void PanelPropertyModel::clearClasses(quint32 panelId)
{
    if (panelId >= PanelBits) {
        logOutOfRange(panelId);
        return;
    }
    for (Bitvector *set :
         {&m_legacyCardPanels, &m_unsupportedPanels, &m_incorrectFirmwarePanels, &m_firmwareReloadPanels})
        set->reset(panelId);
}

void PanelPropertyModel::onPanelArrayChange(const PanelChanges &changes)
{
    // Counts are taken before and after the whole batch, so many changed panels cause at most one
    // update per notification. If one panel leaves a set and another enters, the count stays equal
    // and nothing is posted.
    const size_t legacyBefore = m_legacyCardPanels.count();
    const size_t unsupportedBefore = m_unsupportedPanels.count();
    const size_t firmwareBefore = firmwareSet().count();
    for (const Archive::ObjectId id : changes.added)
        classify(id);
    for (const Archive::ObjectId id : changes.removed)
        clearClasses(id);
    for (const Archive::ObjectId id : changes.changed)
        classify(id);
    const size_t legacy = m_legacyCardPanels.count();
    const size_t unsupported = m_unsupportedPanels.count();
    const size_t firmware = firmwareSet().count();
    if (legacy != legacyBefore)
        updateUnsupportedPanelCardNotification(legacy);
    if (unsupported != unsupportedBefore)
        updateUnsupportedPanelNotification(unsupported);
    if (firmware != firmwareBefore)
        updateWrongFirmwareNotification(firmware);
    // Runs whether or not a count changed, because the data of a selected panel may be different
    // now.
    refresh();
}

void PanelPropertyModel::updateUnsupportedPanelCardNotification(quint64 count)
{
    if (count == 0) {
        NotificationController::remove(legacyCardNotificationId);
        return;
    }
    Notification notification;
    // The text is built each time it is asked for, so it follows the current language. The count
    // is captured by value and does not depend on the model afterwards.
    notification.text = [count] {
        return tr("%n panels with legacy controller cards detected. Please downgrade the processor to v2.2 or "
                  "earlier to connect to these panels.",
                  "", int(count));
    };
    notification.toolTip = [] { return QString(); };
    notification.level = Notification::Error;
    notification.flags = Notification::NoDismiss;
    NotificationController::post(notification, legacyCardNotificationId);
}

void PanelPropertyModel::updateUnsupportedPanelNotification(quint64 count)
{
    if (count == 0) {
        NotificationController::remove(unsupportedPanelNotificationId);
        return;
    }
    // Worked out now and captured by the text below, which therefore does not touch the set later.
    const int kind = commonFixtureKind(m_unsupportedPanels);
    Notification notification;
    notification.text = [count, kind] {
        // tr() fills in %n and picks the plural form, leaving %1 for the kind name, which gets the
        // count for its own plural.
        return tr("Detected %n %1 which is not supported.", "", int(count))
            .arg(fixtureKindName(uint32_t(kind), int(count)));
    };
    notification.toolTip = [] { return QString(); };
    notification.action = ContextMenuActions::action(ContextMenuActions::ShowOnlineDevices);
    notification.level = Notification::Warning;
    notification.flags = Notification::NoDismiss;
    NotificationController::post(notification, unsupportedPanelNotificationId);
}

void PanelPropertyModel::updateWrongFirmwareNotification(quint64 count)
{
    QAction *reload = ContextMenuActions::action(ContextMenuActions::ReloadIncorrectFirmware);
    // Comes before the early return so that a count of 0 also disables the action.
    if (reload)
        reload->setEnabled(count != 0);
    if (count == 0) {
        NotificationController::remove(wrongFirmwareNotificationId);
        return;
    }
    // Uses the union of both firmware sets, the same one the count was taken from.
    const int kind = commonFixtureKind(firmwareSet());
    Notification notification;
    notification.text = [count, kind] {
        return tr("%n detected %1 are not running the specified firmware version.", "", int(count))
            .arg(fixtureKindName(uint32_t(kind), int(count)));
    };
    notification.toolTip = [] { return QString(); };
    // Offers the reload directly from the notification. Unlike the other two, this notification
    // sets no NoDismiss flag.
    notification.action = reload;
    notification.level = Notification::Warning;
    NotificationController::post(notification, wrongFirmwareNotificationId);
}
