// Parameter replies (values and write acknowledgements), the promotion of a pending panel to a
// project panel, and the assignment and configuration of fixtures on nodes.

#include "panel_comms/BlockTransferHandler.h"
#include "panel_comms/PanelController.h"
#include "panel_comms/PanelEdit.h"

#include "notifications_system/NotificationEvent.h"
#include "zentavo_objects/BaseFixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/PanelMessage.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"

#include <mutex>

namespace {

constexpr PID FirmwarePid{2, 0};

quint32 pidItem(const PID &pid)
{
    return quint32(pid.id) << 16 | pid.instance;
}

// Firmware from 1.2.0 (or a 1.1.255 pre-release build) up to 1.2.5 reports wrong values.
bool isFaultyFirmware(const SoftwareVersion &v)
{
    const bool checked = v.major > 1 || (v.major == 1 && v.minor > 1) ||
        (v.major == 1 && v.minor == 1 && v.patch == 0xFF && (v.suffix >> 6) == 0 && v.suffix != 0);
    if (!checked)
        return false;
    const SoftwareVersion minimum(1, 2, 5, 0xC0);
    if (v.major != minimum.major)
        return v.major < minimum.major;
    if (v.minor != minimum.minor)
        return v.minor < minimum.minor;
    if (v.patch != minimum.patch)
        return v.patch < minimum.patch;
    if ((v.suffix >> 6) != (minimum.suffix >> 6))
        return (v.suffix >> 6) > (minimum.suffix >> 6);
    return (v.suffix & 0x3F) < (minimum.suffix & 0x3F);
}

} // namespace

void RequestPacker::add(const PID &pid, quint32 cost)
{
    if (m_budget < cost) {
        m_requests.emplace_back();
        m_budget = Budget;
    }
    m_budget -= cost;
    m_requests.back().insert(pid);
}

void PanelController::raiseConnectivity(const Panel &panel, bool online) const
{
    const MacAddress mac = panel.nodeAddress.getMacAddress();
    PanelIdentity identity;
    identity.templateKey = panel.key;
    identity.serialNumber = panel.serialNumber();
    identity.macAddress =
        QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    if (online)
        postNotificationEvent(PanelOnlineEventPayload(identity));
    else
        postNotificationEvent(PanelOfflineEventPayload(identity));
}

const FixtureTemplate *PanelController::fixtureTemplateOf(qint32 fixtureId) const
{
    if (fixtureId < 0)
        return nullptr;
    const Archive::ConstObjectPtr fixture = Archive::getPendingObject(FIXTURE_ARRAY_ID, Archive::ObjectId(fixtureId));
    const auto *base = fixture.as<BaseFixture>();
    if (!base)
        return nullptr;
    // The template object stays alive in the committed array while the project is open.
    return Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, base->templateId).as<FixtureTemplate>();
}

void PanelController::handleParameterReply(const MacAddress &source, const quint8 *frame, size_t size,
                                           const QByteArray *request, TransactionCallback callback, int repeats)
{
    const NodeAddress node = NodeAddress::fromMacAddress(source, frame[5]);
    const int version = PanelNetwork::frameVersion(frame);
    const quint8 operation = frame[6];
    std::vector<TransactionResult> results;
    const auto result = [&](const PID &pid, quint32 status) {
        if (callback)
            results.push_back({node.value, frame[4], pidItem(pid), status, nullptr});
    };

    if (operation == PanelNetwork::ValuesOperation) {
        ReadLocker locked(m_panelsLock);
        const auto found = m_panels.find(node);
        if (found == m_panels.end())
            return;
        PanelEntry &entry = found->second;
        std::shared_ptr<Panel> pending;
        if (entry.panelId == -1) {
            const auto it = m_pendingPanels.find(node);
            if (it == m_pendingPanels.end()) {
                reportInternalError("Logic error: 'it != pendingPanels.end()' is FALSE", __LINE__, __FILE__);
                return;
            }
            pending = it->second;
        }
        try {
            PanelEdit edit(m_archiveMutex, entry.panelId, pending);
            if (!edit.panel()) {
                reportInternalError("Logic error: 'oPanel' is FALSE", __LINE__, __FILE__);
                return;
            }
            const int count = frame[PanelFrame::ItemCountByte];
            const quint8 errorMarker = version >= 2 ? 0xFF : 0x00;
            std::bitset<2> listsCleared;
            // Items are walked only as far as the length field and the received bytes hold them.
            for (int i = 0; i < count && panelMessageItemOffset(frame, size, i) >= 0; ++i) {
                const PID pid(panelMessageItemId(frame, size, i), panelMessageItemSubIndex(frame, size, i));
                const quint8 length = panelMessageItemLength(frame, size, i);
                if (pid.id == 0x7FF0) {
                    result(pid, TransactionResult::Done);
                    continue;
                }
                if (length == errorMarker) {
                    const quint8 code = panelMessageItemByte(frame, size, i);
                    if (!request || code != 1) {
                        result(pid, TransactionResult::Failed);
                        continue;
                    }
                    // The reply was full: the rest is asked for again, a bounded number of times
                    // when the card makes no progress.
                    const int requested = PanelNetwork::requestItemCount(*request);
                    std::set<PID> again;
                    int nextRepeats = 0;
                    if (i < requested) {
                        for (int k = i; k < requested; ++k)
                            again.insert(PanelNetwork::requestItemPid(*request, k));
                        nextRepeats = i == 0 ? repeats + 1 : 0;
                    } else if (PanelNetwork::requestItemPid(*request, 0).id == 0) {
                        again.insert(PID(0, 0));
                        nextRepeats = repeats + 1;
                    } else {
                        result(pid, TransactionResult::Failed);
                        continue;
                    }
                    if (nextRepeats > MaximumErrorRepeats) {
                        logMessage(LogPriorities::Warning, "Panel %s keeps answering parameter reads with errors",
                                   qPrintable(node.toString()));
                        for (const PID &failed : again)
                            result(failed, TransactionResult::Failed);
                        continue;
                    }
                    requestParameters(node, edit.panel()->interface,
                                      PanelNetwork::takeTransactionNumber(entry.common->readTransactionNumber), again,
                                      callback, entry.common->protocolVersion, nextRepeats);
                    continue;
                }
                QByteArray data(length, '\0');
                panelMessageItemData(frame, size, i, reinterpret_cast<quint8 *>(data.data()), size_t(data.size()));
                if (pid.id >= 0x800 && pid.id <= 0xFFF) {
                    const unsigned list = unsigned(pid.id - 0x800) / 256;
                    if (list < 2) {
                        Panel *panel = edit.edit();
                        if (!listsCleared.test(list)) {
                            panel->clearErrorStatus(list);
                            listsCleared.set(list);
                        }
                        panel->addErrorStatus(list, pid, data);
                    }
                    continue;
                }
                QByteArray value = edit.panel()->parameterValue(pid, true);
                // Cards before version 3 send the firmware version without its last two bytes; a
                // value defined shorter (the built-in 6 bytes) takes their answer as it is.
                const bool shortFirmware = pid == FirmwarePid && version <= 2 && value.size() == 8;
                if (shortFirmware)
                    value.chop(2);
                if (data.size() > value.size()) {
                    result(pid, TransactionResult::Failed);
                    continue;
                }
                value.replace(0, data.size(), data);
                if (shortFirmware)
                    value.append(2, '\0');
                Panel *panel = edit.edit();
                if (!panel->setReportedValue(pid, value)) {
                    result(pid, TransactionResult::Failed);
                    continue;
                }
                result(pid, TransactionResult::Done);
                if (pid == FirmwarePid && isFaultyFirmware(panel->versionInfo().firmware))
                    panel->flags |= Panel::FaultyFirmwareFlag;
            }

            if (entry.panelId == -1) {
                // The first answer makes the node a project panel.
                std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
                Archive::EditTransaction transaction;
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(PANEL_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Panel>(*pending)));
                transaction.commit();
                m_pendingPanels.erase(node);
                entry.panelId = qint32(id);
                const auto remembered = m_fixtureNodes.find(node);
                if (remembered != m_fixtureNodes.end()) {
                    const qint32 fixtureId = qint32(remembered->second);
                    if (const FixtureTemplate *fixtureTemplate = fixtureTemplateOf(fixtureId)) {
                        if (fixtureTemplate->key == pending->key) {
                            if (assignFixture(found, fixtureId, true))
                                m_fixtureNodes.erase(node);
                        } else {
                            logMessage(LogPriorities::Warning, "Panel %s(%s) is of incorrect type",
                                       qPrintable(node.toString()), qPrintable(pending->serialNumber()));
                        }
                    }
                }
            } else {
                edit.finish();
            }
        } catch (const Archive::archive_exception &) {
            return;
        }
    } else if (operation == PanelNetwork::AcknowledgeOperation) {
        ReadLocker locked(m_panelsLock);
        const auto found = m_panels.find(node);
        if (found == m_panels.end() || found->second.panelId == -1)
            return;
        try {
            PanelEdit edit(m_archiveMutex, found->second.panelId, nullptr);
            if (!edit.panel())
                return;
            const int count = frame[PanelFrame::ItemCountByte];
            for (int i = 0; i < count && panelMessageItemOffset(frame, size, i) >= 0; ++i) {
                const PID pid(panelMessageItemId(frame, size, i), panelMessageItemSubIndex(frame, size, i));
                const quint8 status = panelMessageItemByte(frame, size, i);
                const auto written = edit.panel()->pendingValues.find(pid);
                const QByteArray value = written == edit.panel()->pendingValues.end() ? QByteArray() : written->second;
                if (status == 0) {
                    if (!value.isNull())
                        edit.edit()->setReportedValue(pid, value);
                    result(pid, TransactionResult::Done);
                } else {
                    result(pid, TransactionResult::Failed);
                }
                if (!value.isNull())
                    edit.edit()->setPendingValue(pid, QByteArray());
            }
            edit.finish();
        } catch (const Archive::archive_exception &) {
            return;
        }
    } else {
        return;
    }
    for (const TransactionResult &each : results)
        callback.call(each);
}

bool PanelController::assignFixture(PanelMap::iterator node, qint32 fixtureId, bool assign)
{
    PanelEntry &entry = node->second;
    const std::shared_ptr<CommonData> common = entry.common;
    const bool current =
        entry.classOne ? (entry.layoutState & LayoutClassOneAssigned) != 0 : (entry.layoutState & LayoutAssigned) != 0;
    if (current == assign)
        return false;
    const quint8 version = common->protocolVersion;
    const Panel::Interface nowhere;
    if (node->first.isRootNode() || version >= 3) {
        if (entry.layoutState == LayoutConfigured)
            stageFixture(entry.fixtureId, -1, nowhere,
                         version >= 3 ? std::optional<NodeAddress>(node->first) : std::nullopt);
        else if (entry.layoutState & LayoutClassOneAssigned)
            stageClassOneFixture(entry.fixtureId, -1, nowhere);
    } else {
        // Old cards take one combined layout: every configured sub-device of the card is unstaged.
        PanelMap::iterator root = node;
        while (root != m_panels.begin() && !root->first.isRootNode())
            --root;
        if (root->first.getMacAddress() != node->first.getMacAddress())
            reportFatalError("Assert: 'iSub->first.getMacAddress() == iPanel->first.getMacAddress()' is FALSE",
                             __LINE__, __FILE__);
        for (auto sub = std::next(root); sub != m_panels.end() && !sub->first.isRootNode(); ++sub)
            if (sub->second.layoutState == LayoutConfigured)
                stageFixture(sub->second.fixtureId, -1, nowhere, std::nullopt);
    }

    const std::shared_ptr<const Panel> panel = visiblePanel(entry.panelId);
    if (!panel || (panel->flags & Panel::DoNotConnectMask))
        return false;

    if (assign && !entry.classOne) {
        entry.fixtureId = fixtureId;
        const qint32 before = common->assignment;
        common->assignment += 1;
        entry.layoutState = LayoutAssigned;
        bool layoutSent = false;
        if (node->first.isRootNode() || (before == 0 && common->assignment != 0)) {
            raiseConnectivity(*panel, true);
            layoutSent = sendAssignment(*panel, node, true);
        }
        configurePanel(*panel, node, layoutSent, false);
    } else if (assign) {
        entry.fixtureId = fixtureId;
        entry.layoutState |= LayoutClassOneAssigned;
        stageClassOneFixture(fixtureId, entry.panelId, panel->interface);
    } else if (!entry.classOne) {
        entry.fixtureId = -1;
        const qint32 before = common->assignment;
        common->assignment -= 1;
        entry.layoutState = 0;
        if (node->first.isRootNode() || (before != 0 && common->assignment == 0)) {
            raiseConnectivity(*panel, false);
            sendAssignment(*panel, node, false);
        }
        if (!node->first.isRootNode() && version <= 2) {
            if (common->assignment == 0) {
                const auto root = m_panels.find(NodeAddress::fromMacAddress(node->first.getMacAddress(), 0));
                if (root != m_panels.end())
                    root->second.layoutState &= ~LayoutCombinedQueued;
            } else {
                queueLayoutTransfer(node, 0);
                queueLayoutTransfer(node, 1);
            }
        }
    } else {
        entry.fixtureId = -1;
        entry.layoutState &= ~LayoutClassOneAssigned;
    }
    return true;
}

void PanelController::configurePanel(const Panel &panel, PanelMap::iterator node, bool layoutSent, bool skipFinalStep)
{
    kickWatchdog(0);
    PanelEntry &entry = node->second;
    ParameterWrites writes;
    if (!node->first.isRootNode())
        colourParameterWrites(node, writes);
    if (entry.fixtureId != -1) {
        const Archive::ConstObjectPtr fixture =
            Archive::getPendingObject(FIXTURE_ARRAY_ID, Archive::ObjectId(entry.fixtureId));
        if (const auto *base = fixture.as<BaseFixture>())
            for (const auto &value : base->parameterValues)
                writes.push_back(value);
    }
    if (!writes.empty()) {
        if (Archive::inTransaction())
            writeParametersLocked(node->first, writes, false, {});
        else
            writeParameters(node->first, writes, false, {});
    }
    if (skipFinalStep)
        return;
    const quint8 version = entry.common->protocolVersion;
    const std::optional<NodeAddress> address = version >= 3 ? std::optional<NodeAddress>(node->first) : std::nullopt;
    if (layoutSent) {
        entry.layoutState = LayoutConfigured;
        stageFixture(entry.fixtureId, entry.panelId, panel.interface, address);
    } else if (version < 3) {
        // The fixture is staged once both layouts have been written.
        queueLayoutTransfer(node, 0);
        queueLayoutTransfer(node, 1);
    } else {
        entry.layoutState = LayoutConfigured;
        stageFixture(entry.fixtureId, entry.panelId, panel.interface, address);
    }
}
