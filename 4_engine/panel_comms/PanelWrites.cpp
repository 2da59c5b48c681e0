// Parameter reads and writes, the staging of configured fixtures and their commit, reactions to
// changes of the fixture array, and stopping the controller.

#include "panel_comms/PanelController.h"

#include "hardware/RawInterface.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"

#include <QTimer>

#include <algorithm>

#include <mutex>

bool PanelController::sendParameterWrite(NodeAddress node, const Panel::Interface &port, quint8 transactionNumber,
                                         const ParameterWrites &writes, TransactionCallback callback,
                                         quint8 protocolVersion)
{
    if (writes.size() > size_t(PanelNetwork::MaximumRequestItems))
        return false;
    const QByteArray request =
        PanelNetwork::buildWriteRequest(protocolVersion, transactionNumber, quint8(node.subSlot()), writes);
    if (request.isEmpty())
        return false;
    return sendTransaction(node, port, request, callback);
}

namespace {

QByteArray bigEndianWords(std::initializer_list<quint32> values, int bytesEach)
{
    QByteArray bytes;
    for (quint32 value : values)
        for (int b = bytesEach - 1; b >= 0; --b)
            bytes.append(char(quint8(value >> (8 * b))));
    return bytes;
}

// Four 64-bit little-endian words: bit j of word k is sub slot 64k + j.
QByteArray subDeviceMaskValue(const std::bitset<256> &mask)
{
    QByteArray value(32, '\0');
    for (size_t slot = 0; slot < 256; ++slot)
        if (mask.test(slot))
            value[int(slot / 8)] = char(quint8(value[int(slot / 8)]) | (1u << (slot % 8)));
    return value;
}

// The writes split so that every request stays within the largest payload a port sends.
std::vector<ParameterWrites> requestsOf(const ParameterWrites &writes, int version)
{
    std::vector<ParameterWrites> requests(1);
    size_t size = PanelNetwork::ParameterHeaderSize;
    for (const PanelNetwork::ParameterWrite &write : writes) {
        const size_t item = PanelNetwork::writeItemSize(version, write.second);
        if (size + item > PanelNetwork::MaximumRequestSize && !requests.back().empty()) {
            requests.emplace_back();
            size = PanelNetwork::ParameterHeaderSize;
        }
        requests.back().push_back(write);
        size += item;
    }
    return requests;
}

} // namespace

int PanelController::readParameters(NodeAddress node, const std::set<PID> &pids, TransactionCallback callback)
{
    ReadLocker locked(m_panelsLock);
    const auto found = m_panels.find(node);
    if (found == m_panels.end())
        return -1;
    const std::shared_ptr<const Panel> panel = committedPanel(found->second.panelId);
    if (!panel)
        return -1;
    const quint8 number = PanelNetwork::takeTransactionNumber(found->second.common->readTransactionNumber);
    if (!requestParameters(node, panel->interface, number, pids, callback, found->second.common->protocolVersion))
        return -1;
    return number;
}

int PanelController::readParameter(NodeAddress node, const PID &pid, TransactionCallback callback)
{
    return readParameters(node, {pid}, callback);
}

void PanelController::readAfterWrite(const TransactionResult *result)
{
    if (result->status == TransactionResult::Done)
        static_cast<PanelController *>(result->context)->readParameter(NodeAddress(result->nodeAddress), PID(220, 0));
}

namespace {

bool fitsParameter(const Parameter &parameter, const QByteArray &value)
{
    const int size = int(parameter.size);
    const bool number = parameter.type != Parameter::Type::String && parameter.type != Parameter::Type::ByteArray &&
        (size == 1 || size == 2 || size == 4);
    return number ? value.size() == size : value.size() <= size;
}

} // namespace

int PanelController::writeParametersLocked(NodeAddress node, const ParameterWrites &writes, bool onlyKnown,
                                           TransactionCallback callback)
{
    const auto found = m_panels.find(node);
    if (found == m_panels.end())
        return -1;
    const PanelEntry &entry = found->second;
    const std::shared_ptr<const Panel> panel = visiblePanel(entry.panelId);
    if (!panel)
        return -1;
    const FixtureTemplate *fixtureTemplate = fixtureTemplateOf(entry.fixtureId);

    // A value too long for its length byte refuses the whole list before anything is kept or sent.
    for (const PanelNetwork::ParameterWrite &write : writes) {
        if (write.second.size() > PanelNetwork::MaximumValueSize) {
            logMessage(LogPriorities::Warning,
                       "Panel %s: value of parameter %u,%u is %d bytes long, more than the %d a panel accepts; "
                       "nothing written",
                       qPrintable(node.toString()), write.first.id, write.first.instance, int(write.second.size()),
                       PanelNetwork::MaximumValueSize);
            return -1;
        }
    }

    const FixtureTemplate *panelType = onlyKnown ? findTemplate(panel->key) : nullptr;
    std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
    ParameterWrites outgoing;
    BaseFixture *fixture = nullptr;
    for (const PanelNetwork::ParameterWrite &write : writes) {
        if (write.first == RebootPid)
            continue;
        if (onlyKnown && !panel->hasParameter(write.first, false))
            continue;
        // A value never exceeds its parameter's size, and a number (1, 2 or 4 bytes) has exactly
        // that size; a text or byte field may hold less.
        const Parameter *known = panelType ? panelType->findParameter(write.first) : nullptr;
        if (known && !fitsParameter(*known, write.second)) {
            logMessage(LogPriorities::Warning,
                       "Panel %s: value of parameter %u,%u is %d bytes long, not the parameter's %d; not written",
                       qPrintable(node.toString()), write.first.id, write.first.instance, int(write.second.size()),
                       int(known->size));
            continue;
        }
        outgoing.push_back(write);
        const Parameter *definition = fixtureTemplate ? fixtureTemplate->findParameter(write.first) : nullptr;
        if (definition && definition->hasFlag(Parameter::Persistent) && !isHighlightParameter(write.first)) {
            if (!fixture)
                fixture = Archive::editObject(FIXTURE_ARRAY_ID, Archive::ObjectId(entry.fixtureId)).as<BaseFixture>();
            if (fixture)
                fixture->setParameterValue(write.first, write.second);
        }
    }
    if (outgoing.empty() || outgoing.size() > size_t(PanelNetwork::MaximumRequestItems))
        return -1;

    const quint8 version = entry.common->protocolVersion;
    int number = -1;
    for (const ParameterWrites &request : requestsOf(outgoing, version)) {
        const quint8 taken = PanelNetwork::takeTransactionNumber(entry.common->writeTransactionNumber);
        if (!sendParameterWrite(node, panel->interface, taken, request, callback, version))
            break;
        number = taken;
    }
    if (number < 0)
        return -1;
    // The panel is edited only when a written value is to be recorded: an edit alone changes the
    // project.
    const auto recorded = [&](const PanelNetwork::ParameterWrite &write) {
        return panel->hasParameter(write.first, false) && !isHighlightParameter(write.first);
    };
    if (std::any_of(outgoing.begin(), outgoing.end(), recorded)) {
        if (auto *editable = Archive::editObject(PANEL_ARRAY_ID, Archive::ObjectId(entry.panelId)).as<Panel>()) {
            for (const PanelNetwork::ParameterWrite &write : outgoing)
                if (recorded(write))
                    editable->setPendingValue(write.first, write.second);
        }
    }
    return number;
}

int PanelController::writeParameters(NodeAddress node, const ParameterWrites &writes, bool onlyKnown,
                                     TransactionCallback callback)
{
    ReadLocker locked(m_panelsLock);
    std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
    try {
        Archive::EditTransaction transaction;
        const int number = writeParametersLocked(node, writes, onlyKnown, callback);
        if (number >= 0)
            transaction.commit();
        return number;
    } catch (const Archive::archive_exception &) {
        return -1;
    }
}

int PanelController::writeParametersToNodes(const std::set<NodeAddress> &nodes, const ParameterWrites &writes,
                                            bool onlyKnown, TransactionCallback callback)
{
    ReadLocker locked(m_panelsLock);
    std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
    int last = -1;
    try {
        Archive::EditTransaction transaction;
        for (const NodeAddress &node : nodes) {
            const int number = writeParametersLocked(node, writes, onlyKnown, callback);
            last = number >= 0 ? number : last;
            kickWatchdog(0);
        }
        transaction.commit();
    } catch (const Archive::archive_exception &) { }
    return last;
}

int PanelController::writeParameterList(const ParameterWriteList &list, bool onlyKnown, TransactionCallback callback)
{
    ReadLocker locked(m_panelsLock);
    std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
    int last = -1;
    try {
        Archive::EditTransaction transaction;
        for (const auto &node : list) {
            const int number = writeParametersLocked(node.first, node.second, onlyKnown, callback);
            last = number >= 0 ? number : last;
            kickWatchdog(0);
        }
        transaction.commit();
    } catch (const Archive::archive_exception &) { }
    return last;
}

void PanelController::stageFixture(qint32 fixtureId, qint32 panelId, const Panel::Interface &port,
                                   std::optional<NodeAddress> node)
{
    if (fixtureId == -1)
        return;
    ConfiguredFixtures::Entry &record = m_configuredFixtures[quint32(fixtureId)];
    record.panelId = panelId == -1 ? ConfiguredFixtures::NoPanel : quint32(panelId);
    record.interface = port;
    const Archive::ConstObjectPtr object = Archive::getPendingObject(FIXTURE_ARRAY_ID, Archive::ObjectId(fixtureId));
    if (const auto *fixture = object.as<Fixture>()) {
        if (const auto *fixtureTemplate =
                Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>()) {
            record.fixtureClass = qint32(fixtureTemplate->fixtureClass);
            if (panelId == -1) {
                record.maxFrameRate = 0;
            } else if (const std::shared_ptr<const Panel> panel = visiblePanel(panelId)) {
                const PID ratePid(214, 0);
                const QVariant rate = panel->typedParameterValue(ratePid, fixtureTemplate->findParameter(ratePid));
                record.maxFrameRate = rate.isValid() ? std::max(60.0, rate.toDouble()) : 60.0;
            }
        }
    }
    if (port.output == -1)
        startTimer(m_commitTimer, 0);
    else if (!m_commitTimer->isActive())
        startTimer(m_commitTimer, m_intervals.commitDelayMs);
    if (node && !node->isRootNode())
        m_configuredSubDevices[*node] = port.output != -1;
}

void PanelController::stageClassOneFixture(qint32 fixtureId, qint32 panelId, const Panel::Interface &port)
{
    if (fixtureId == -1)
        return;
    ConfiguredFixtures::Entry &record = m_configuredClassOneFixtures[quint32(fixtureId)];
    record.panelId = panelId == -1 ? ConfiguredFixtures::NoPanel : quint32(panelId);
    record.interface = port;
    record.fixtureClass = 1;
    if (port.output == -1)
        startTimer(m_commitTimer, 0);
    else if (!m_commitTimer->isActive())
        startTimer(m_commitTimer, m_intervals.commitDelayMs);
}

void PanelController::commitConfiguredFixtures()
{
    WriteLocker locked(m_panelsLock);
    if (m_configuredFixtures.empty() && m_configuredClassOneFixtures.empty())
        return;
    std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
    try {
        Archive::EditTransaction transaction;
        auto *configured = Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>();
        if (configured) {
            for (const auto &record : m_configuredFixtures) {
                if (record.second.interface.output == -1)
                    configured->removeFixture(record.first);
                else
                    configured->setFixture(record.first, record.second);
            }
            for (const auto &record : m_configuredClassOneFixtures) {
                if (record.second.interface.output == -1)
                    configured->removeSecondaryFixture(record.first);
                else
                    configured->setSecondaryFixture(record.first, record.second);
            }
            for (auto it = m_configuredSubDevices.begin(); it != m_configuredSubDevices.end(); ++it) {
                const auto node = m_panels.find(it->first);
                if (node == m_panels.end())
                    continue;
                std::optional<std::bitset<256>> &mask = node->second.common->subDeviceMask;
                if (!mask)
                    mask = std::bitset<256>();
                mask->set(it->first.subSlot() & 0xFF, it->second);
                const auto next = std::next(it);
                if (next == m_configuredSubDevices.end() || next->first.getMacAddress() != it->first.getMacAddress())
                    writeParametersLocked(NodeAddress::fromMacAddress(it->first.getMacAddress(), 0),
                                          {{SubDeviceMaskPid, subDeviceMaskValue(*mask)}}, false, {});
            }
            transaction.commit();
        }
    } catch (const Archive::archive_exception &) { }
    m_configuredFixtures.clear();
    m_configuredClassOneFixtures.clear();
    m_configuredSubDevices.clear();
}

void PanelController::writeSubDeviceMask(NodeAddress node)
{
    ReadLocker locked(m_panelsLock);
    const auto found = m_panels.find(node);
    if (found == m_panels.end() || !found->second.common->subDeviceMask)
        return;
    const NodeAddress root = NodeAddress::fromMacAddress(node.getMacAddress(), 0);
    const ParameterWrites writes{{SubDeviceMaskPid, subDeviceMaskValue(*found->second.common->subDeviceMask)}};
    if (Archive::inTransaction())
        writeParametersLocked(root, writes, false, {});
    else
        writeParameters(root, writes, false, {});
}

void PanelController::onRootNodeConfigured(const TransactionResult *result)
{
    auto *controller = static_cast<PanelController *>(result->context);
    if (result->status == TransactionResult::Done)
        controller->writeSubDeviceMask(NodeAddress(result->nodeAddress));
}

void PanelController::colourParameterWrites(PanelMap::iterator node, ParameterWrites &writes)
{
    const auto *preset = Archive::getObject(editPresetRef).as<Preset>();
    if (!preset || !preset->colourPreset) {
        // Projects come from sticks and peers: a missing preset costs the colour writes, not the unit.
        logMessage(LogPriorities::Warning, "Panel %s: no edit preset, colour parameters not written",
                   qPrintable(node->first.toString()));
        return;
    }
    const ColourParameters &colour = preset->colourPreset->parametersFor(
        Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, Archive::ObjectId(node->second.fixtureId)));
    const ColourSpace &space = colour.colourSpace;
    writes.push_back({PID(5, 0), bigEndianWords({colour.applyLimitOverride(4000, 0xFFFF)}, 4)});
    writes.push_back(
        {PID(201, 0),
         bigEndianWords({space.redX, space.redY, space.greenX, space.greenY, space.blueX, space.blueY}, 2)});
    writes.push_back({PID(202, 0), bigEndianWords({space.whiteX, space.whiteY}, 2)});
    if (node->first.isRootNode()) {
        const std::array<qint16, 5> curve = gammaCurveParameters(space.kind, space.gamma);
        writes.push_back(
            {PID(203, 0),
             bigEndianWords(
                 {quint16(curve[0]), quint16(curve[1]), quint16(curve[2]), quint16(curve[3]), quint16(curve[4])}, 2)});
    }
}

void PanelController::onFixtureArrayChanged(Archive::ArrayChangeSignal signal)
{
    if (!signal.changes)
        return;
    std::map<NodeAddress, std::shared_ptr<const BaseFixture>> moved;
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        const auto newFixture = change.newObject.shareAs<BaseFixture>();
        const auto oldFixture = change.oldObject.shareAs<BaseFixture>();
        if ((change.newObject && !newFixture) || (change.oldObject && !oldFixture))
            continue;
        const quint64 newAddress = newFixture ? newFixture->nodeAddress : 0;
        const quint64 oldAddress = oldFixture ? oldFixture->nodeAddress : 0;
        if (newAddress == oldAddress)
            continue;
        if (newAddress != 0) {
            auto &slot = moved[NodeAddress(newAddress)];
            // One node address named for two fixtures: the later one wins.
            if (slot)
                reportInternalError("Logic error: '!it->second' is FALSE", __LINE__, __FILE__);
            slot = newFixture;
        }
        if (oldAddress != 0)
            moved.emplace(NodeAddress(oldAddress), nullptr);
    }

    std::vector<bool> stagedNow(2200, false);
    ReadLocker locked(m_panelsLock);
    try {
        for (const auto &change : moved) {
            const NodeAddress address = change.first;
            const std::shared_ptr<const BaseFixture> &fixture = change.second;
            const auto node = m_panels.find(address);
            if (node == m_panels.end() || node->second.panelId == -1) {
                if (fixture)
                    m_fixtureNodes[address] = fixture->id();
                else
                    m_fixtureNodes.erase(address);
                continue;
            }
            PanelEntry &entry = node->second;
            if (!fixture) {
                assignFixture(node, -1, false);
                m_fixtureNodes.erase(address);
                continue;
            }
            const auto *fixtureTemplate =
                Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).as<FixtureTemplate>();
            if (!fixtureTemplate || PanelNetwork::templateKeyValue(fixtureTemplate->key) != entry.templateKey) {
                assignFixture(node, -1, false);
                if (address.isRootNode())
                    m_fixtureNodes.erase(address);
                else
                    m_fixtureNodes[address] = fixture->id();
                continue;
            }
            const qint32 fixtureId = qint32(fixture->id());
            const std::optional<NodeAddress> staged =
                entry.common->protocolVersion >= 3 ? std::optional<NodeAddress>(address) : std::nullopt;
            if (entry.fixtureId == -1) {
                assignFixture(node, fixtureId, true);
            } else if (entry.fixtureId != fixtureId) {
                const qint32 previous = entry.fixtureId;
                if (previous < 0 || size_t(previous) >= stagedNow.size() || !stagedNow[size_t(previous)]) {
                    if (entry.classOne)
                        stageClassOneFixture(previous, -1, Panel::Interface());
                    else
                        stageFixture(previous, -1, Panel::Interface(), staged);
                }
                entry.fixtureId = fixtureId;
                ParameterWrites colour;
                colourParameterWrites(node, colour);
                if (!colour.empty())
                    writeParameters(address, colour, false);
                const std::shared_ptr<const Panel> panel = committedPanel(entry.panelId);
                if (panel && entry.layoutState == LayoutConfigured) {
                    stageFixture(fixtureId, entry.panelId, panel->interface, staged);
                    if (size_t(fixtureId) < stagedNow.size())
                        stagedNow[size_t(fixtureId)] = true;
                } else if (panel && (entry.layoutState & LayoutClassOneAssigned)) {
                    stageClassOneFixture(fixtureId, entry.panelId, panel->interface);
                    if (size_t(fixtureId) < stagedNow.size())
                        stagedNow[size_t(fixtureId)] = true;
                }
            }
            m_fixtureNodes.erase(address);
        }
    } catch (const Archive::archive_exception &) { }
}

void PanelController::stop()
{
    if (!m_started)
        return;
    m_onlineTimer->stop();
    for (Hardware::RawInterface *raw : m_rawInterfaces) {
        if (raw) {
            raw->callback = nullptr;
            raw->userValue = nullptr;
        }
    }
    m_redundantPrimaryOutputs = 0;
    m_redundantSecondaryOutputs = 0;
    m_fixtureTransponder.reset();
    m_fixtureNodes.clear();
    m_transactionTimer->stop();
    {
        std::lock_guard<RecursiveMutex> transactionsLocked(m_transactionMutex);
        m_transactionTick = 0;
    }
    WriteLocker locked(m_panelsLock);
    m_panels.clear();
    m_pendingPanels.clear();
    m_configuredFixtures.clear();
    m_configuredClassOneFixtures.clear();
    m_configuredSubDevices.clear();
    {
        std::lock_guard<RecursiveMutex> transactionsLocked(m_transactionMutex);
        m_transactionQueues.clear();
        m_transactionTimeouts.clear();
    }
    m_commitTimer->stop();
    std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
    try {
        Archive::EditTransaction transaction;
        Archive::ConstArrayIterator panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        std::vector<Archive::ConstObjectPtr> removed;
        while (panels.next())
            if (panels.object().as<Panel>())
                removed.push_back(panels.object());
        for (const Archive::ConstObjectPtr &panel : removed)
            Archive::removeObject(PANEL_ARRAY_ID, panel);
        if (auto *configured = Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>()) {
            std::vector<quint32> ids;
            for (const auto &entry : configured->fixtures())
                ids.push_back(entry.first);
            for (quint32 id : ids)
                configured->removeFixture(id);
            ids.clear();
            for (const auto &entry : configured->secondaryFixtures())
                ids.push_back(entry.first);
            for (quint32 id : ids)
                configured->removeSecondaryFixture(id);
        }
        transaction.commit();
    } catch (const Archive::archive_exception &) { }
    m_started = false;
}
