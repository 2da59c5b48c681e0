/*
 * Holds what the panels should show as four layers keyed by node address (colours, identified
 * nodes, string codes and panel codes) and writes them as parameter values. A method that changes
 * a layer builds the new one, compares it with the old one and records the differences, which
 * flush sends as one batch once count() is 0. Identification takes precedence over colour on the
 * same node, so both layers consult each other. The layers are kept through blind mode, so leaving
 * it can write them again, and a timer repeats them every second while the highlight state is
 * active.
 */
#include "appengine/wall/HighlightTool.h"

#include "appengine/wall/PanelOsdController.h"
#include "mirel/PanelParameterHooks.h"

#include "topology/PanelTopology.h"

#include "command_helpers/ProjectTemplates.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/ParameterWriteList.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QState>

#include <algorithm>
#include <iterator>
#include <utility>

// Set by the constructor and reset by the destructor; retranslate uses it unchecked.
QAction *HighlightTool::blindModeAction = nullptr;

namespace {

// The count constructor yields one byte of value 0; an empty literal would yield no byte at all.
const QByteArray highlightOff(1, '\0');
const QByteArray neutralGain(3, char(0xFF));
// 192 of 255 on each channel, a dimmer level than the neutral gain.
const QByteArray identificationGain(3, char(0xC0));

// Walks two ordered layers together: added (only in the new one), removed (only in the old one)
// and changed (in both with different values); unchanged entries are ignored.
template<class Map, class Added, class Removed, class Changed>
void compareLayers(const Map &oldLayer, const Map &newLayer, Added added, Removed removed, Changed changed)
{
    auto o = oldLayer.begin();
    auto n = newLayer.begin();
    // Relies on both maps being sorted by the same key. With old {1:a, 3:b} and new {1:c, 2:d} the
    // calls are changed(1, c), added(2, d) and removed(3, b).
    while (o != oldLayer.end() || n != newLayer.end()) {
        if (n == newLayer.end() || (o != oldLayer.end() && o->first < n->first)) {
            removed(o->first, o->second);
            ++o;
        } else if (o == oldLayer.end() || n->first < o->first) {
            added(n->first, n->second);
            ++n;
        } else {
            if (o->second != n->second)
                changed(n->first, n->second);
            ++o;
            ++n;
        }
    }
}

// The same walk for sets: a node in both has no value that could differ, so it causes no call.
template<class Added, class Removed>
void compareSets(const std::set<quint64> &oldSet, const std::set<quint64> &newSet, Added added, Removed removed)
{
    auto o = oldSet.begin();
    auto n = newSet.begin();
    while (o != oldSet.end() || n != newSet.end()) {
        if (n == newSet.end() || (o != oldSet.end() && *o < *n)) {
            removed(*o++);
        } else if (o == oldSet.end() || *n < *o) {
            added(*n++);
        } else {
            ++o;
            ++n;
        }
    }
}

// Item i of n spread over the hue circle.
QColor spreadHue(int index, int count)
{
    // With index below count the hue stays under 1, where the circle would be back at red. Three
    // items get 0, 1/3 and 2/3. Count must not be 0; the callers ensure it by looping up to count.
    return QColor::fromHsvF(qreal(index) / qreal(count), 1.0, 1.0, 1.0);
}

// The committed object, empty without a project.
Archive::ConstObjectPtr committed(Archive::ArrayId arrayId, quint32 objectId)
{
    // An exception here means there is nothing to read, and callers get an empty pointer to test
    // instead.
    try {
        return Archive::getObject(arrayId, objectId);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// The project's panel with that id, null when there is none.
std::shared_ptr<const Panel> projectPanel(qint32 panelId)
{
    // Checked before the cast, which would turn -1 into the object id 4294967295.
    if (panelId < 0)
        return nullptr;
    return committed(PANEL_ARRAY_ID, quint32(panelId)).shareAs<Panel>();
}

} // namespace

HighlightTool::HighlightTool(QState *addOnlineFixtureState, PanelOsdController *osdController, PanelTopology *topology,
                             QObject *parent)
    : QObject(parent), m_osdController(osdController), m_topology(topology)
{
    blindModeAction = new QAction(QIcon(QStringLiteral(":/icons/blind_mode_22x22.png")), QString(), this);
    blindModeAction->setCheckable(true);
    connect(blindModeAction, &QAction::toggled, this, &HighlightTool::setBlindMode);
    if (addOnlineFixtureState) {
        // Its entered and exited signals switch the whole tool on and off; the state passed in
        // owns it.
        m_highlightState = new QState(addOnlineFixtureState);
        connect(m_highlightState, &QState::entered, this, &HighlightTool::onHighlightStateEntered);
        connect(m_highlightState, &QState::exited, this, &HighlightTool::onHighlightStateExited);
    }
    m_refreshTimer.setInterval(1000);
    connect(&m_refreshTimer, &QTimer::timeout, this, &HighlightTool::refresh);
    retranslate();
}

HighlightTool::~HighlightTool()
{
    // The action goes with the tool, its parent.
    blindModeAction = nullptr;
}

void HighlightTool::retranslate()
{
    blindModeAction->setText(QCoreApplication::translate("HighlightTool", "Blind mode"));
}

// Batching

void HighlightTool::record(quint64 node, const PID &pid, const QByteArray &value)
{
    // The first value of a batch for a node and PID wins.
    m_pendingWrites[node].emplace(pid, value);
}

// The pattern value depends on the panel's firmware: m_newPatternNodes is filled by
// applyPanelChanges through takesNewPattern, and nodes in it get 6, the others 2.
void HighlightTool::recordHighlightOn(quint64 node)
{
    record(node, TestPatternPid, QByteArray(1, char(m_newPatternNodes.count(node) ? 6 : 2)));
}

// Also puts the gain back to neutral, so no colour is left behind on the node for whatever uses
// the pattern next.
void HighlightTool::recordHighlightOff(quint64 node)
{
    record(node, TestPatternPid, highlightOff);
    record(node, TestPatternGainPid, neutralGain);
}

void HighlightTool::recordGain(quint64 node, const QColor &colour)
{
    // One byte per channel in the order red, green, blue, the layout the two gain constants share.
    const char gain[3] = {char(colour.red()), char(colour.green()), char(colour.blue())};
    record(node, TestPatternGainPid, QByteArray(gain, 3));
}

void HighlightTool::flush()
{
    // While count() is not 0 the values stay pending, so an operation made of several layer
    // changes can go out as one batch. Since record keeps the first value per node and PID, the
    // order of the layer calls within such a batch decides what is sent.
    if (count() != 0 || m_pendingWrites.empty())
        return;
    ParameterWriteList writes;
    for (auto &[node, values] : m_pendingWrites) {
        auto &list = writes[NodeAddress(node)];
        list.reserve(values.size());
        for (auto &[pid, value] : values)
            list.emplace_back(pid, std::move(value));
    }
    // The values have been moved out, so the emptied entries must go; doing it before the call
    // also leaves anything recorded during the call to the next batch.
    m_pendingWrites.clear();
    PanelParameterHooks::instance().writePanelParameterLists(writes, true);
}

// The four layers

void HighlightTool::applyColourLayer(const NodeColours &oldLayer, const NodeColours &newLayer)
{
    if (!recording())
        return;
    // Nodes in m_identifiedNodes are skipped in all three cases, as identification covers their
    // colour. The new colour is not lost: applyIdentifyLayer finds it in the fallback when the
    // identification ends.
    compareLayers(
        oldLayer, newLayer,
        [this](quint64 node, const QColor &colour) {
            if (m_identifiedNodes.count(node))
                return;
            recordHighlightOn(node);
            recordGain(node, colour);
        },
        [this](quint64 node, const QColor &) {
            if (!m_identifiedNodes.count(node))
                recordHighlightOff(node);
        },
        [this](quint64 node, const QColor &colour) {
            // The pattern is already on for a node whose colour merely changed, so the gain alone
            // is enough.
            if (!m_identifiedNodes.count(node))
                recordGain(node, colour);
        });
    flush();
}

// fallback holds the colours to return to when a node is no longer identified. An empty one makes
// every such node go off, which clear and blind mode use.
void HighlightTool::applyIdentifyLayer(const std::set<quint64> &oldLayer, const std::set<quint64> &newLayer,
                                       const NodeColours &fallback)
{
    if (!recording())
        return;
    compareSets(
        oldLayer, newLayer,
        [this](quint64 node) {
            recordHighlightOn(node);
            record(node, TestPatternGainPid, identificationGain);
        },
        [this, &fallback](quint64 node) {
            // The pattern is on while a node is identified, so going back to its colour takes only
            // a gain write.
            const auto colour = fallback.find(node);
            if (colour != fallback.end())
                recordGain(node, colour->second);
            else
                recordHighlightOff(node);
        });
    flush();
}

void HighlightTool::applyStringCodeLayer(const NodeCodes &oldLayer, const NodeCodes &newLayer)
{
    if (!recording())
        return;
    // Read when the layer is applied, so every code of this call carries the topology's current
    // length, the 0 that withdraws a code included.
    const char length = char(m_topology ? m_topology->stringCodeLength() : 0);
    const auto write = [this, length](quint64 node, quint16 code) {
        // High byte, low byte, length: code 291 with length 4 is sent as 1, 35, 4.
        const char value[3] = {char(code >> 8), char(code & 0xFF), length};
        record(node, ChainCodePid, QByteArray(value, 3));
    };
    compareLayers(
        oldLayer, newLayer, write, [write](quint64 node, quint16) { write(node, 0); }, write);
    flush();
}

void HighlightTool::applyPanelCodeLayer(const NodeCodes &oldLayer, const NodeCodes &newLayer)
{
    if (!recording())
        return;
    const auto write = [this](quint64 node, quint16 code) {
        const char value[2] = {char(code >> 8), char(code & 0xFF)};
        record(node, PanelCodePid, QByteArray(value, 2));
    };
    // Positions count from 0, but 0 on the wire means no code, so they are sent one higher: the
    // first panel gets the bytes 0, 1 and position 255 gets 1, 0.
    const auto writePosition = [write](quint64 node, quint16 position) { write(node, quint16(position + 1)); };
    compareLayers(
        oldLayer, newLayer, writePosition, [write](quint64 node, quint16) { write(node, 0); }, writePosition);
    flush();
}

// Identification and codes

void HighlightTool::replaceIdentified(std::set<quint64> nodes)
{
    // The member is replaced before the layer is applied, and the old set kept for the comparison,
    // so a node in both sets is not written again.
    std::set<quint64> oldLayer = std::exchange(m_identifiedNodes, std::move(nodes));
    applyIdentifyLayer(oldLayer, m_identifiedNodes, m_nodeColours);
}

void HighlightTool::identifyChain(qint32 panelId)
{
    std::set<quint64> nodes;
    // -1 identifies nothing: the empty set still goes through replaceIdentified and ends the
    // previous identification.
    if (panelId != -1 && m_topology) {
        for (const PanelTopology::DeviceEntry &entry : m_topology->copyPanelInfo(quint32(panelId)).entries)
            nodes.insert(entry.nodeAddress);
    }
    replaceIdentified(std::move(nodes));
}

void HighlightTool::identifyPanel(qint32 panelId)
{
    std::set<quint64> nodes;
    if (const auto panel = projectPanel(panelId))
        nodes.insert(panel->nodeAddress.value);
    replaceIdentified(std::move(nodes));
}

void HighlightTool::identifyNode(quint64 nodeAddress)
{
    std::set<quint64> nodes;
    // Address 0 stands for no node and ends the identification.
    if (nodeAddress != 0)
        nodes.insert(nodeAddress);
    replaceIdentified(std::move(nodes));
}

// Panel codes and string codes take turns. Choosing a panel withdraws the string codes and numbers
// the panels of its chain; -1 withdraws the panel codes and writes the string codes again, which
// works because m_stringCodes is kept in the meantime.
void HighlightTool::setCodePanel(qint32 panelId)
{
    ScopeLock lock(*this);
    m_codePanelId = panelId;
    if (panelId == -1) {
        applyPanelCodeLayer(m_panelCodes, {});
        m_panelCodes.clear();
        applyStringCodeLayer({}, m_stringCodes);
        return;
    }
    applyStringCodeLayer(m_stringCodes, {});
    NodeCodes oldLayer = std::exchange(m_panelCodes, {});
    if (m_topology) {
        quint16 position = 0;
        for (const PanelTopology::DeviceEntry &entry : m_topology->copyPanelInfo(quint32(panelId)).entries) {
            // Entries that are not counted get no position and leave no gap: with the second of
            // three uncounted, the others get 0 and 1.
            if (entry.counted)
                m_panelCodes[entry.nodeAddress] = position++;
        }
    }
    applyPanelCodeLayer(oldLayer, m_panelCodes);
}

void HighlightTool::updateStringCodes(bool force)
{
    if (!m_topology)
        return;
    // Read before getStringCodes, so that a length changed by that call shows in the comparison
    // below.
    const quint32 lengthBefore = m_topology->stringCodeLength();
    NodeCodes codes;
    for (const auto &[rootId, code] : m_topology->getStringCodes(force)) {
        const PanelTopology::PanelInfo info = m_topology->copyPanelInfo(rootId);
        // A chain's code goes to its first device alone; a chain without counted devices gets
        // none.
        if (info.countedDevices != 0 && !info.entries.isEmpty())
            codes[info.entries.front().nodeAddress] = code;
    }
    NodeCodes oldLayer = std::exchange(m_stringCodes, std::move(codes));
    // With old {A:1, B:2} and new {A:1, C:3}, only B stays in the old layer. A then counts as
    // added and is sent again although its code is the same, C is sent as new and B gets 0.
    if (m_topology->stringCodeLength() != lengthBefore) {
        // Every code goes out again with the new length; a node that lost its code is switched off
        // (it would otherwise keep a stale code that clear could not restore).
        for (auto node = oldLayer.begin(); node != oldLayer.end();)
            node = m_stringCodes.count(node->first) ? oldLayer.erase(node) : std::next(node);
    }
    applyStringCodeLayer(oldLayer, m_stringCodes);
}

void HighlightTool::clear()
{
    ScopeLock lock(*this);
    m_portColours.clear();
    m_chainColours.clear();
    m_subFixtureColours.clear();
    m_subDeviceColours.clear();
    m_lastPortKey = OutputPortKey();
    m_lastIncludeMode = 2;
    m_subFixturePanelId = -1;
    m_subDevicePanelId = -1;
    m_codePanelId = -1;
    // Colours go before identification. Identified nodes are skipped here, and with m_nodeColours
    // emptied next, the identify step finds no colour to fall back to and switches them off as
    // well.
    applyColourLayer(m_nodeColours, {});
    m_nodeColours.clear();
    applyIdentifyLayer(m_identifiedNodes, {}, m_nodeColours);
    m_identifiedNodes.clear();
    applyStringCodeLayer(m_stringCodes, {});
    m_stringCodes.clear();
    applyPanelCodeLayer(m_panelCodes, {});
    m_panelCodes.clear();
}

// True from 2.1.0 upward, except for some suffixed builds of 2.1.0 itself: 2.0.9 fails, 2.1.1 and
// 3.0.0 pass, and 2.1.0 without a suffix passes.
bool HighlightTool::takesNewPattern(const PanelVersionInfo &version)
{
    const SoftwareVersion &firmware = version.firmware;
    if (firmware.major != 2)
        return firmware.major > 2;
    if (firmware.minor != 1)
        return firmware.minor >= 2;
    if (firmware.patch != 0)
        return true;
    const quint8 qualifier = firmware.hasSuffix() ? firmware.suffix : 0;
    // The top two bits of the suffix select the rule. With 0x80 the lower six bits must reach 6,
    // so 0x86 passes and 0x85 does not; 0xC0 always fails, and the other two patterns pass.
    switch (qualifier & 0xC0) {
    case 0x80:
        return (qualifier & 0x3F) >= 6;
    case 0xC0:
        return false;
    default:
        return true;
    }
}

void HighlightTool::applyPanelChanges(const Archive::ArrayChange<Panel> &change)
{
    for (const auto &panel : change.added) {
        if (takesNewPattern(panel->versionInfo()))
            m_newPatternNodes.insert(panel->nodeAddress.value);
    }
    // The entries are dropped without writing to the panel. The first three containers are keyed
    // by node address, the colour maps by panel id.
    for (const auto &panel : change.removed) {
        const quint64 node = panel->nodeAddress.value;
        m_newPatternNodes.erase(node);
        m_identifiedNodes.erase(node);
        m_stringCodes.erase(node);
        m_chainColours.erase(panel->id());
        m_subFixtureColours.erase(panel->id());
        m_subDeviceColours.erase(panel->id());
    }
}

// Blind mode, refresh and the mode's life cycle

void HighlightTool::setBlindMode(bool checked)
{
    if (m_blind == checked)
        return;
    ScopeLock lock(*this);
    if (checked) {
        // Empty new layers withdraw everything from the panels while the members keep their
        // content, which showLayers needs when blind mode ends.
        applyColourLayer(m_nodeColours, {});
        // Hidden panels go dark, coloured or not.
        applyIdentifyLayer(m_identifiedNodes, {}, {});
        applyStringCodeLayer(m_stringCodes, {});
        applyPanelCodeLayer(m_panelCodes, {});
        // Set after the layers have been withdrawn and reset before they are shown again; keep
        // this order, since each layer method asks recording() before it writes.
        m_blind = true;
        return;
    }
    m_blind = false;
    showLayers();
}

void HighlightTool::refresh()
{
    if (m_blind)
        return;
    ScopeLock lock(*this);
    showLayers();
}

void HighlightTool::showLayers()
{
    // An empty old layer makes every entry count as added, so the full state is written and not a
    // difference. Identified nodes are skipped by the colour step and written by the next one.
    applyColourLayer({}, m_nodeColours);
    applyIdentifyLayer({}, m_identifiedNodes, m_nodeColours);
    // Only the kind of code that m_codePanelId selects is shown, the same choice setCodePanel
    // makes.
    if (m_codePanelId == -1)
        applyStringCodeLayer({}, m_stringCodes);
    else
        applyPanelCodeLayer({}, m_panelCodes);
}

void HighlightTool::onHighlightStateEntered()
{
    m_active = true;
    // The queued connection runs updateStringCodes from the event loop and not inside the
    // topology's own signal. It is made on each entry and removed on exit, so that repeated
    // entries do not pile up calls.
    if (m_topology) {
        connect(
            m_topology, &PanelTopology::changed, this, [this] { updateStringCodes(false); }, Qt::QueuedConnection);
    }
    if (!m_blind && m_osdController)
        m_osdController->deactivateAllPanels();
    // Forces the codes once on entry; later updates come from the topology's signal without force.
    updateStringCodes(true);
    m_refreshTimer.start();
}

void HighlightTool::onHighlightStateExited()
{
    m_refreshTimer.stop();
    // The layers are withdrawn while m_active is still true; resetting it comes last.
    clear();
    if (m_topology)
        disconnect(m_topology, nullptr, this, nullptr);
    m_active = false;
}

// Colour assignment

HighlightTool::NodeColours HighlightTool::takeColours()
{
    // Leaves m_nodeColours empty for the caller to refill; the returned layer is then compared
    // with the new one, so unchanged nodes cause no writes.
    return std::exchange(m_nodeColours, {});
}

QColor HighlightTool::colourForPanel(quint32 panelId) const
{
    // The chain's own colour wins, then the colour of the output it hangs from, then red.
    const auto chain = m_chainColours.find(panelId);
    if (chain != m_chainColours.end())
        return chain->second;
    if (m_topology) {
        const PanelTopology::PanelInfo info = m_topology->copyPanelInfo(panelId);
        const auto port = m_portColours.find(OutputPortKey{info.interface.output, 0});
        if (port != m_portColours.end())
            return port->second;
    }
    return QColor(Qt::red);
}

void HighlightTool::colourChain(quint32 panelId, const QColor &colour, bool gradient)
{
    if (m_topology)
        colourChain(m_topology->copyPanelInfo(panelId), colour, gradient);
}

void HighlightTool::colourChain(const PanelTopology::PanelInfo &info, const QColor &colour, bool gradient)
{
    const int n = info.entries.size();
    // Spreads the brightness from 1.0 down to 0.1: four entries give steps of 0.3 and the values
    // 1.0, 0.7, 0.4 and 0.1. A single entry would divide by zero and so gets step 0.
    const qreal step = n < 2 ? 0.0 : 0.9 / qreal(n - 1);
    qreal value = 1.0;
    // Held in a local for the whole loop because tracker is a plain pointer obtained from it.
    const Archive::ConstObjectPtr trackerHolder =
        committed(fixtureUsageTrackerRef.arrayId, fixtureUsageTrackerRef.objectId);
    const auto *tracker = trackerHolder.as<FixtureUsageTracker>();
    for (const PanelTopology::DeviceEntry &entry : info.entries) {
        // Skipped entries do not lower the brightness, though they count in n; the last coloured
        // entry may then stay brighter than 0.1, but none falls below it.
        if (!entry.counted || PanelTopology::isEntryAssociated(tracker, entry))
            continue;
        if (gradient) {
            m_nodeColours[entry.nodeAddress] = QColor::fromHsvF(colour.hsvHueF(), colour.hsvSaturationF(), value, 1.0);
            value -= step;
        } else {
            m_nodeColours[entry.nodeAddress] = colour;
        }
    }
}

void HighlightTool::colourPanelNode(quint32 panelId, const QColor &colour)
{
    if (const auto panel = projectPanel(qint32(panelId)))
        m_nodeColours[panel->nodeAddress.value] = colour;
}

// Needs a topology; assignChainColours returns early without one.
void HighlightTool::colourSubDevices(quint32 panelId, const QColor &colour, PanelColours &map)
{
    for (quint32 id : m_topology->subDevicePanelIds(panelId))
        map[id] = colour;
}

void HighlightTool::setPortColours(const PortColours &colours)
{
    // Passing the stored map itself repeats the colouring with the current port colours.
    if (&colours != &m_portColours)
        m_portColours = colours;
    const NodeColours oldLayer = takeColours();
    if (m_topology) {
        for (const auto &[key, colour] : m_portColours) {
            for (const PanelTopology::PanelInfo &info : m_topology->onlinePanelInfos(quint32(key.output), true))
                colourChain(info, colour, false);
        }
    }
    applyColourLayer(oldLayer, m_nodeColours);
}

void HighlightTool::showPortChains(const OutputPortKey &key, bool include)
{
    m_portColours.clear();
    // Showing the same port again keeps the hues already given and only drops chains that have
    // become fully associated. Of three chains at 0, 120 and 240 degrees, losing the second leaves
    // 0 and 240, where a new assignment would move the last to 180. Include mode 2 matches either
    // value of include.
    if (key == m_lastPortKey && (m_lastIncludeMode == 2 || m_lastIncludeMode == qint32(include)))
        pruneAssociatedChains();
    else
        assignChainColours(key, include);
    const NodeColours oldLayer = takeColours();
    for (const auto &[panelId, colour] : m_chainColours)
        colourChain(panelId, colour, true);
    applyColourLayer(oldLayer, m_nodeColours);
}

void HighlightTool::assignChainColours(const OutputPortKey &key, bool include)
{
    m_chainColours.clear();
    m_lastIncludeMode = include ? 1 : 0;
    m_lastPortKey = key;
    if (!m_topology)
        return;
    QList<PanelTopology::PanelInfo> records = m_topology->onlinePanelInfos(quint32(key.output), include);
    // Removed before the hues are handed out, so the circle is divided among the chains that still
    // matter.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const PanelTopology::PanelInfo &info) { return info.isFullyAssociated(); }),
                  records.end());
    for (int i = 0; i < records.size(); ++i) {
        const QColor colour = spreadHue(i, records.size());
        m_chainColours[records[i].rootId] = colour;
        // The chains below each root node take the colour of the chain they hang from.
        for (quint32 id : records[i].rootNodeIds)
            colourSubDevices(id, colour, m_chainColours);
    }
}

void HighlightTool::pruneAssociatedChains()
{
    if (!m_topology)
        return;
    for (const PanelTopology::PanelInfo &info :
         m_topology->onlinePanelInfos(quint32(m_lastPortKey.output), m_lastIncludeMode == 1)) {
        if (info.isFullyAssociated())
            m_chainColours.erase(info.rootId);
    }
}

void HighlightTool::showSubFixturePanels(qint32 panelId)
{
    // The assignment is kept while the panel stays the same, so repeated calls do not change the
    // colours; forgetSubFixturePanels or clear makes the next call assign anew.
    if (panelId != m_subFixturePanelId)
        assignSubFixtureColours(panelId);
    const NodeColours oldLayer = takeColours();
    for (const auto &[id, colour] : m_subFixtureColours)
        colourPanelNode(id, colour);
    applyColourLayer(oldLayer, m_nodeColours);
}

void HighlightTool::assignSubFixtureColours(qint32 panelId)
{
    m_subFixtureColours.clear();
    m_subFixturePanelId = panelId;
    if (!m_topology)
        return;
    QList<quint32> ids = m_topology->copyPanelInfo(quint32(panelId)).rootNodeIds;
    // Root nodes with no sub-device present take no share of the hue circle.
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [this](quint32 id) { return m_topology->presentSubDeviceCount(id) == 0; }),
              ids.end());
    for (int i = 0; i < ids.size(); ++i)
        m_subFixtureColours[ids[i]] = spreadHue(i, ids.size());
}

void HighlightTool::showSubDevices(qint32 panelId)
{
    if (panelId != m_subDevicePanelId)
        assignSubDeviceColours(panelId);
    const NodeColours oldLayer = takeColours();
    // Colours every unassociated counted entry of the sub-device's chain, unlike
    // showSubFixturePanels, which colours a single node per id.
    for (const auto &[id, colour] : m_subDeviceColours)
        colourChain(id, colour, false);
    applyColourLayer(oldLayer, m_nodeColours);
}

void HighlightTool::assignSubDeviceColours(qint32 panelId)
{
    m_subDeviceColours.clear();
    m_subDevicePanelId = panelId;
    const auto panel = projectPanel(panelId);
    if (!panel || !m_topology)
        return;
    const auto fixtureTemplate = findFixtureTemplate(panel->key, nullptr);
    if (!fixtureTemplate)
        return;
    const int count = int(fixtureTemplate->subDevices.size());
    for (int i = 0; i < count; ++i) {
        // The hue follows the slot in the template and not the devices found: with four slots and
        // the third absent, the last still gets 0.75.
        const quint32 id = m_topology->subDevicePanelId(quint32(panelId), quint8(i), quint8(count));
        if (id != PanelTopology::NoId)
            m_subDeviceColours[id] = spreadHue(i, count);
    }
}

// Drops only the assignment. The panels keep their colours, since m_nodeColours is untouched until
// the next show call or clear.
void HighlightTool::forgetPortChains()
{
    m_chainColours.clear();
    m_lastPortKey = OutputPortKey();
    m_lastIncludeMode = 2;
}

void HighlightTool::forgetSubFixturePanels()
{
    m_subFixtureColours.clear();
    m_subFixturePanelId = -1;
}

void HighlightTool::forgetSubDevices()
{
    m_subDeviceColours.clear();
    m_subDevicePanelId = -1;
}

void HighlightTool::addChain(qint32 panelId, const QColor &colour)
{
    // A copy and not takeColours, because the chain is added to what is already shown; the
    // comparison then writes just the nodes that are new or have another colour.
    const NodeColours oldLayer = m_nodeColours;
    colourChain(quint32(panelId), colour, true);
    applyColourLayer(oldLayer, m_nodeColours);
}
