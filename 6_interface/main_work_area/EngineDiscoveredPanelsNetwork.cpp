/*
 * Translates between the browser's plain numbers and colours and the engine's own types. Queries
 * and commands look up the engine object they need at the moment of the call and forward to it,
 * with a neutral answer when it is absent. The constructor joins the signals of the topology, the
 * tools and the state machine to those of the base class once, so notifications come only from
 * objects that exist by then. Platform facts rest on the definition and output model kept by
 * setPlatformConfiguration, while panels, templates and the network state are looked up again for
 * each question.
 */
#include "main_work_area/EngineDiscoveredPanelsNetwork.h"

#include "appengine/selection/PropertyId.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/AcceleratedAssociationTool.h"
#include "appengine/tools/AssociationTool.h"
#include "appengine/wall/HighlightTool.h"
#include "command_helpers/ProjectTemplates.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "property_models/OutputPropertyModel.h"
#include "topology/PanelTopology.h"

#include "vortan_core/Log.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QState>

namespace {

constexpr PID EngineDiscoveredPanelsNamePid{1050, 0};
// Sub-device slots are worked out with 8-bit counts by the topology.
constexpr quint16 EngineDiscoveredPanelsSlotLimit = 256;

// Turns an archive exception into an empty pointer, so that callers test the result instead of
// catching. Other exceptions still pass through.
Archive::ConstObjectPtr engineDiscoveredPanelsCommitted(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// shareAs is a member of the pointer object itself, so it is called on an empty lookup result too;
// device() tests what comes out.
std::shared_ptr<const Panel> engineDiscoveredPanelsPanel(quint32 panelId)
{
    return engineDiscoveredPanelsCommitted(Archive::ObjectRef(Archive::CURRENT_DATABASE, PANEL_ARRAY_ID, panelId))
        .shareAs<Panel>();
}

// One field at its all-ones value is enough to give no name: a key with productId 0xFF is dropped
// before the template search even if its familyId and manufacturerId are ordinary. A key that
// passes but matches no template gives no name either.
std::optional<QString> engineDiscoveredPanelsTypeName(const FixTemplateKey &key)
{
    if (key.productId == 0xFF || key.familyId == 0xFF || key.manufacturerId == 0xFFFF)
        return std::nullopt;
    const std::shared_ptr<const FixtureTemplate> found = findFixtureTemplate(key, nullptr);
    if (!found)
        return std::nullopt;
    return found->name;
}

Panel::Interface engineDiscoveredPanelsInterface(quint32 output)
{
    return Panel::Interface(qint32(output), 0);
}

// Lists the positions of the set bits in ascending order: bits 0, 2 and 3 give {0, 2, 3}, and no
// set bit gives an empty list.
std::vector<quint32> engineDiscoveredPanelsBits(const Bitvector &bits)
{
    std::vector<quint32> set;
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits.test(i))
            set.push_back(quint32(i));
    }
    return set;
}

// A panel without an entry gets an invalid QColor, the same answer the colour queries give when
// there is no highlight tool.
QColor engineDiscoveredPanelsColour(const HighlightTool::PanelColours &colours, quint32 panelId)
{
    const auto found = colours.find(panelId);
    return found == colours.end() ? QColor() : found->second;
}

} // namespace

// Connections are made here and nowhere else. A topology or tool set built or replaced afterwards
// still answers calls but sends no notifications through this object, so construct it after the
// engine's initialise.
EngineDiscoveredPanelsNetwork::EngineDiscoveredPanelsNetwork(ZentavoAppEngine &engine, QObject *parent)
    : DiscoveredPanelsNetwork(parent), m_engine(engine)
{
    if (PanelTopology *panels = topology())
        connect(panels, &PanelTopology::changed, this, &DiscoveredPanelsNetwork::topologyChanged);
    // The tool reports an Archive::ObjectId while the base signal carries a quint32, hence the
    // lambda with its cast. Passing this as the context ends the connection together with this
    // object.
    if (AcceleratedAssociationTool *typed = codes()) {
        connect(typed, &AcceleratedAssociationTool::stringSelected, this,
                [this](Archive::ObjectId id) { emit stringSelected(quint32(id)); });
    }
    if (AssociationTool *tool = association())
        connect(tool, &AssociationTool::progress, this, &DiscoveredPanelsNetwork::progress);
    if (m_engine.toolSet && m_engine.toolSet->stateMachine) {
        // A child of the parallel associate-fixture state is entered and left with it.
        auto *observer = new QState(m_engine.toolSet->stateMachine->associateFixtureState());
        // The signal tells that the state was left, not how; a listener that needs the outcome has
        // to ask for it elsewhere.
        connect(observer, &QState::exited, this, &DiscoveredPanelsNetwork::associationEnded);
        // The observer's parent is the engine's state, which outlives this object, so without this
        // line every network built would leave one more child state in the machine. If the state
        // goes first, it takes the observer and this connection with it.
        connect(this, &QObject::destroyed, observer, &QObject::deleteLater);
    }
    if (HighlightTool::blindModeAction)
        connect(HighlightTool::blindModeAction, &QAction::toggled, this, &DiscoveredPanelsNetwork::blindModeToggled);
}

EngineDiscoveredPanelsNetwork::~EngineDiscoveredPanelsNetwork() = default;

// An empty configuration clears both members. The two age differently: the definition is shared
// and stays valid after its configuration is gone, whereas the model pointer turns null with the
// model. No signal is emitted here, so the caller has to refresh a view that shows the previous
// platform.
void EngineDiscoveredPanelsNetwork::setPlatformConfiguration(
    const std::shared_ptr<PlatformConfiguration> &configuration)
{
    m_definition = configuration ? configuration->definition() : nullptr;
    m_outputModel = configuration ? configuration->propertyModel(PropertyIds::Output) : nullptr;
}

// Read from the engine on each call and never stored, so that after the engine's shutdown the
// callers find null instead of a dangling pointer.
PanelTopology *EngineDiscoveredPanelsNetwork::topology() const
{
    return m_engine.panelTopology.get();
}

// Null covers two cases, no tool set and a tool set without this tool, so callers need a single
// test. association() and codes() work the same way.
HighlightTool *EngineDiscoveredPanelsNetwork::highlight() const
{
    return m_engine.toolSet ? m_engine.toolSet->highlightTool.get() : nullptr;
}

AssociationTool *EngineDiscoveredPanelsNetwork::association() const
{
    return m_engine.toolSet ? m_engine.toolSet->associationTool.get() : nullptr;
}

AcceleratedAssociationTool *EngineDiscoveredPanelsNetwork::codes() const
{
    return m_engine.toolSet ? m_engine.toolSet->acceleratedAssociationTool.get() : nullptr;
}

// Without a model the invalid QVariant converts to 0 through toUInt and to false through toBool,
// which is why the callers below need no check of their own.
QVariant EngineDiscoveredPanelsNetwork::outputValue(int property) const
{
    return m_outputModel ? m_outputModel->value(property) : QVariant();
}

quint32 EngineDiscoveredPanelsNetwork::platformModelId() const
{
    return m_definition ? quint32(m_definition->platformType()) : quint32(PlatformType::PC);
}

// Falls back to one trunk, while platformOutputCount and outputsPerTrunk fall back to 0. Code that
// divides by outputsPerTrunk must rule out 0 first.
quint32 EngineDiscoveredPanelsNetwork::trunkCount() const
{
    return m_definition ? m_definition->trunkCount() : 1;
}

QString EngineDiscoveredPanelsNetwork::trunkName(quint32 trunk) const
{
    return m_definition ? m_definition->trunkName(trunk) : QString();
}

quint32 EngineDiscoveredPanelsNetwork::platformOutputCount() const
{
    return m_definition ? m_definition->outputCount() : 0;
}

quint32 EngineDiscoveredPanelsNetwork::outputsPerTrunk() const
{
    return m_definition ? m_definition->outputsPerTrunk() : 0;
}

// Outputs count from 0 but are shown from 1, so output 0 reads "1" without a definition. The sum
// is made in 64 bits: output 4294967295 gives "4294967296", where 32 bits would wrap to "0".
QString EngineDiscoveredPanelsNetwork::outputName(quint32 output) const
{
    return m_definition ? m_definition->portName(output) : QString::number(quint64(output) + 1);
}

QString EngineDiscoveredPanelsNetwork::outputPairLabel(quint32 output) const
{
    return m_definition ? m_definition->loopName(output) : QString();
}

// Without a definition every output counts as a pair of its own, so no two outputs share an index.
quint32 EngineDiscoveredPanelsNetwork::redundancyPairIndex(quint32 output) const
{
    return m_definition ? m_definition->loopOfPort(output) : output;
}

// Comes from the project's network state, not from the platform definition, so it can have a value
// before a configuration is set. No state object and no mode for this trunk both give nullopt.
std::optional<int> EngineDiscoveredPanelsNetwork::distributionMode(quint32 trunk) const
{
    const auto state = engineDiscoveredPanelsCommitted(panelNetworkStateRef).shareAs<PanelNetworkState>();
    if (!state)
        return std::nullopt;
    const std::optional<quint32> mode = state->trunkDistributionMode(trunk);
    if (!mode)
        return std::nullopt;
    return int(*mode);
}

quint32 EngineDiscoveredPanelsNetwork::distributedOutputCount(quint32 trunk) const
{
    return quint32(outputList(int(OutputPortKind::TrunkSwitchPort), trunk).size());
}

std::vector<quint32> EngineDiscoveredPanelsNetwork::outputList(int selector, quint32 trunk) const
{
    // The selector is cast to the enumeration below, so it is checked first; TrunkSwitchPort is
    // the highest value let through, and a kind added after it would need this bound raised. An
    // empty list can also mean that the definition has no ports of this kind for the trunk.
    if (!m_definition || selector < 0 || selector > int(OutputPortKind::TrunkSwitchPort))
        return {};
    return m_definition->trunkPorts(OutputPortKind(selector), trunk).value_or(std::vector<quint32>());
}

// Lets a caller tell a count of 0 in the settings from the 0 that outputCount and
// redundantPairCount give without a model.
bool EngineDiscoveredPanelsNetwork::hasOutputSettings() const
{
    return !m_outputModel.isNull();
}

quint32 EngineDiscoveredPanelsNetwork::outputCount() const
{
    return outputValue(OutputPropertyModel::OutputCount).toUInt();
}

quint32 EngineDiscoveredPanelsNetwork::redundantPairCount() const
{
    return outputValue(OutputPropertyModel::EnabledRedundantLoopCount).toUInt();
}

bool EngineDiscoveredPanelsNetwork::isRedundantPair(quint32 pairIndex) const
{
    // The index is merged into the low 14 bits of the property number: pair 5 asks for
    // RedundantLoopEnabledFamily | 5. 0x3FFF is the last index that fits; 0x4000 would set a bit
    // above that field and could name another property.
    if (pairIndex >= 0x4000)
        return false;
    return outputValue(OutputPropertyModel::RedundantLoopEnabledFamily | int(pairIndex)).toBool();
}

unsigned EngineDiscoveredPanelsNetwork::fixtureCountForTrunk(quint32 trunk) const
{
    return topology() ? topology()->fixtureCountForTrunk(trunk) : 0;
}

unsigned EngineDiscoveredPanelsNetwork::stringCountForTrunk(quint32 trunk) const
{
    return topology() ? topology()->stringCountForTrunk(trunk) : 0;
}

unsigned EngineDiscoveredPanelsNetwork::fixtureCountForOutput(quint32 output) const
{
    return topology() ? topology()->fixtureCountForOutput(engineDiscoveredPanelsInterface(output), true) : 0;
}

unsigned EngineDiscoveredPanelsNetwork::stringCountForOutput(quint32 output) const
{
    return topology() ? topology()->stringCountForInterface(engineDiscoveredPanelsInterface(output)) : 0;
}

// Each record costs a template search for its type name, so the work grows with the number of
// strings on the output. The records keep the topology's order.
std::vector<DiscoveredPanelsNetwork::StringRecord> EngineDiscoveredPanelsNetwork::onlineStrings(quint32 output) const
{
    std::vector<StringRecord> records;
    if (!topology())
        return records;
    for (const PanelTopology::PanelInfo &info : topology()->onlinePanelInfos(output, false)) {
        StringRecord record;
        record.rootId = info.rootId;
        record.fixtureCount = info.countedDevices;
        record.typeName = engineDiscoveredPanelsTypeName(info.commonTemplateKey);
        records.push_back(record);
    }
    return records;
}

unsigned EngineDiscoveredPanelsNetwork::subFixtureCount(quint32 rootId) const
{
    return topology() ? topology()->stringSubDeviceCount(rootId) : 0;
}

quint16 EngineDiscoveredPanelsNetwork::stringCode(quint32 rootId) const
{
    return topology() ? topology()->stringCode(rootId) : 0;
}

unsigned EngineDiscoveredPanelsNetwork::stringCodeLength() const
{
    return topology() ? topology()->stringCodeLength() : 0;
}

DiscoveredPanelsNetwork::ChainInfo EngineDiscoveredPanelsNetwork::chainInfo(quint32 panelId) const
{
    ChainInfo chain;
    if (!topology() || panelId == PanelTopology::NoId)
        return chain;
    const PanelTopology::PanelInfo info = topology()->copyPanelInfo(panelId);
    for (const PanelTopology::DeviceEntry &entry : info.entries)
        chain.devices.push_back(entry.panelId);
    // Taken from the topology's own count and not from the length of devices, so do not derive one
    // from the other.
    chain.fixtureCount = info.countedDevices;
    chain.typeName = engineDiscoveredPanelsTypeName(info.commonTemplateKey);
    return chain;
}

unsigned EngineDiscoveredPanelsNetwork::presentSubDeviceCount(quint32 panelId) const
{
    return topology() ? topology()->presentSubDeviceCount(panelId) : 0;
}

quint32 EngineDiscoveredPanelsNetwork::subDevicePanelId(quint32 panelId, quint16 index, quint16 count) const
{
    // The topology takes 8-bit numbers, and the casts below would wrap silently: a count of 256
    // would become 0 and 260 would become 4. The index has no test of its own; it must be below
    // count, which keeps it within 8 bits as well.
    if (!topology() || count >= EngineDiscoveredPanelsSlotLimit)
        return PanelTopology::NoId;
    return topology()->subDevicePanelId(panelId, quint8(index), quint8(count));
}

std::vector<quint32> EngineDiscoveredPanelsNetwork::onlineTrunks() const
{
    return topology() ? engineDiscoveredPanelsBits(topology()->onlineTrunks()) : std::vector<quint32>();
}

// An absent trunk reaches the topology as NoId, so NoId must not be passed in as if it were a real
// trunk number.
std::vector<quint32> EngineDiscoveredPanelsNetwork::onlineOutputs(std::optional<quint32> trunk) const
{
    if (!topology())
        return {};
    return engineDiscoveredPanelsBits(topology()->onlineOutputs(trunk.value_or(PanelTopology::NoId)));
}

// Filled in stages, so a partial answer is normal: an unknown panel leaves the defaults, and a
// panel whose template is not found has only exists and the serial number set. Check templateFound
// before using the fields that follow it.
DiscoveredPanelsNetwork::DeviceDescription EngineDiscoveredPanelsNetwork::device(quint32 panelId) const
{
    DeviceDescription description;
    const std::shared_ptr<const Panel> panel = engineDiscoveredPanelsPanel(panelId);
    if (!panel)
        return description;
    description.exists = true;
    description.serialNumber = panel->serialNumber();
    const std::shared_ptr<const FixtureTemplate> found = findFixtureTemplate(panel->key, nullptr);
    if (!found)
        return description;
    description.templateFound = true;
    description.templateName = found->name;
    description.rootNodeName =
        panel->typedParameterValue(EngineDiscoveredPanelsNamePid, found->findParameter(EngineDiscoveredPanelsNamePid))
            .toString();
    // Counts the sub-devices the template defines, whereas presentSubDeviceCount asks the
    // topology. The cap matters because a plain cast would wrap: 70000 becomes 65535 here instead
    // of 4464.
    description.subDeviceCount = quint16(std::min<size_t>(found->subDevices.size(), 0xFFFF));
    return description;
}

// Maps to acquire on the shared highlight tool, so each call needs its matching unlockHighlight.
void EngineDiscoveredPanelsNetwork::lockHighlight()
{
    if (HighlightTool *tool = highlight())
        tool->acquire();
}

void EngineDiscoveredPanelsNetwork::unlockHighlight()
{
    if (HighlightTool *tool = highlight())
        tool->release();
}

// Collects all colours first and hands them over in one call, as setPortColours takes a whole map.
// An empty input therefore makes the same call as clearOutputColours.
void EngineDiscoveredPanelsNetwork::highlightOutputs(const OutputColours &colours)
{
    HighlightTool *tool = highlight();
    if (!tool)
        return;
    HighlightTool::PortColours ports;
    for (const auto &[output, colour] : colours)
        ports[engineDiscoveredPanelsInterface(output)] = colour;
    tool->setPortColours(ports);
}

void EngineDiscoveredPanelsNetwork::highlightStrings(quint32 output)
{
    if (HighlightTool *tool = highlight())
        tool->showPortChains(engineDiscoveredPanelsInterface(output), false);
}

void EngineDiscoveredPanelsNetwork::highlightRootNodeDevices(quint32 rootId)
{
    if (HighlightTool *tool = highlight())
        tool->showSubFixturePanels(qint32(rootId));
}

void EngineDiscoveredPanelsNetwork::highlightDevicePorts(quint32 panelId)
{
    if (HighlightTool *tool = highlight())
        tool->showSubDevices(qint32(panelId));
}

void EngineDiscoveredPanelsNetwork::highlightString(quint32 panelId, const QColor &colour)
{
    if (HighlightTool *tool = highlight())
        tool->addChain(qint32(panelId), colour);
}

// The id is signed and goes through unchecked, so a negative value reaches the tool unchanged;
// hoverPanel and hoverString do the same.
void EngineDiscoveredPanelsNetwork::setActiveString(qint32 panelId)
{
    if (HighlightTool *tool = highlight())
        tool->setCodePanel(panelId);
}

void EngineDiscoveredPanelsNetwork::hoverPanel(qint32 panelId)
{
    if (HighlightTool *tool = highlight())
        tool->identifyPanel(panelId);
}

void EngineDiscoveredPanelsNetwork::hoverString(qint32 panelId)
{
    if (HighlightTool *tool = highlight())
        tool->identifyChain(panelId);
}

// Searches the tool's chain colours, while deviceColour and portColour search two other maps. The
// same panel id can thus have a different colour, or none, in each.
QColor EngineDiscoveredPanelsNetwork::stringColour(quint32 rootId) const
{
    return highlight() ? engineDiscoveredPanelsColour(highlight()->chainColours(), rootId) : QColor();
}

QColor EngineDiscoveredPanelsNetwork::deviceColour(quint32 panelId) const
{
    return highlight() ? engineDiscoveredPanelsColour(highlight()->subFixtureColours(), panelId) : QColor();
}

QColor EngineDiscoveredPanelsNetwork::portColour(quint32 panelId) const
{
    return highlight() ? engineDiscoveredPanelsColour(highlight()->subDeviceColours(), panelId) : QColor();
}

void EngineDiscoveredPanelsNetwork::clearOutputColours()
{
    if (HighlightTool *tool = highlight())
        tool->setPortColours({});
}

void EngineDiscoveredPanelsNetwork::clearStringColours()
{
    if (HighlightTool *tool = highlight())
        tool->forgetPortChains();
}

void EngineDiscoveredPanelsNetwork::clearDeviceColours()
{
    if (HighlightTool *tool = highlight())
        tool->forgetSubFixturePanels();
}

void EngineDiscoveredPanelsNetwork::clearPortColours()
{
    if (HighlightTool *tool = highlight())
        tool->forgetSubDevices();
}

// Reads the same action whose toggled signal the constructor forwards, so this answer and
// blindModeToggled agree. It is false while the action does not exist.
bool EngineDiscoveredPanelsNetwork::isBlind() const
{
    return HighlightTool::blindModeAction && HighlightTool::blindModeAction->isChecked();
}

// False means either that an engine object is missing, which is logged, or that the tool itself
// declined. With both objects missing, the message names the association tool.
bool EngineDiscoveredPanelsNetwork::beginAssociation(quint32 panelId)
{
    AssociationTool *tool = association();
    if (!tool || !topology()) {
        logMessage(LogPriorities::Warning, "Association of string %u refused: the engine has no %s", panelId,
                   tool ? "panel topology" : "association tool");
        return false;
    }
    return tool->beginAssociation(topology()->copyPanelInfo(panelId));
}

void EngineDiscoveredPanelsNetwork::cancelAssociation()
{
    if (AssociationTool *tool = association())
        tool->cancel();
}

// The key of each block is not passed on, so the order of the runs is all that tells the caller
// where a run belongs.
std::vector<DiscoveredPanelsNetwork::AssociationRun> EngineDiscoveredPanelsNetwork::associationRuns() const
{
    std::vector<AssociationRun> runs;
    if (AssociationTool *tool = association()) {
        for (const auto &[first, block] : tool->blocks()) {
            AssociationRun run;
            // A negative size is raised to 0 before the cast, since -1 as unsigned would read as a
            // run of 4294967295 fixtures.
            run.length = unsigned(std::max(block.size, 0));
            const std::shared_ptr<const FixtureTemplate> found = findFixtureTemplate(block.templateKey, nullptr);
            if (found)
                run.typeName = found->name;
            runs.push_back(run);
        }
    }
    return runs;
}

quint64 EngineDiscoveredPanelsNetwork::currentNodeAddress() const
{
    return association() ? association()->currentPanelAddress() : 0;
}

QString EngineDiscoveredPanelsNetwork::currentSerialNumber() const
{
    return association() ? association()->currentPanelSerial() : QString();
}

bool EngineDiscoveredPanelsNetwork::clearCode()
{
    return codes() ? codes()->reset() : false;
}

// Goes through the state machine's own action, so whatever is connected to that action runs just
// as when a user triggers it.
void EngineDiscoveredPanelsNetwork::finish()
{
    if (StateMachine::finishAddOnlineFixturesAction)
        StateMachine::finishAddOnlineFixturesAction->trigger();
}
