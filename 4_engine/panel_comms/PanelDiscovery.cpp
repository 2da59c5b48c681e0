// Announcements: new nodes enter the table as pending panels and are read out; known nodes have
// their type, output, firmware status, links, code lists and port statuses brought up to date;
// the card's reported assignment is checked against the controller's.

#include "panel_comms/BlockTransferHandler.h"
#include "panel_comms/PanelController.h"
#include "panel_comms/PanelEdit.h"

#include "zentavo_objects/BuiltInTemplateData.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/PanelMessage.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "vortan_core/Log.h"

#include <QMetaObject>
#include <mutex>

namespace {

// The fixed part of an announcement before its node entries.
size_t announcementFixedSize(int version)
{
    // The caller compares this with the length carried in the frame, so a version 3 announcement
    // needs at least 29 bytes and a version 4 one 32. Both sizes cover bytes 22 to 24, which are
    // read later without a further check.
    return version <= 3 ? 29 : 32;
}

// Bit 7 of a root's port status faces the processor; on the second end of a loop it is seen the
// other way round.
quint8 rootPortStatus(quint8 status, bool onSecondary)
{
    // Bits 0 to 6 pass through unchanged. A status of 0x81 stays 0x81 on the primary end and
    // becomes 0x01 on the secondary one.
    return quint8((status & 0x7F) | ((((status >> 7) & 1) ^ (onSecondary ? 1 : 0)) << 7));
}

// The version order of receiver card firmware: major, minor, patch; then a release above an RC
// above a BETA above a DEBUG build; then the build number.
bool versionLess(const SoftwareVersion &a, const SoftwareVersion &b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    if (a.patch != b.patch)
        return a.patch < b.patch;
    // The top two bits of the suffix hold the kind and the lower six the build number. A smaller
    // kind is the later version, hence the reversed comparison: suffix 0x45 (kind 1, build 5)
    // orders below 0x02 (kind 0, build 2).
    const int kindA = a.suffix >> 6;
    const int kindB = b.suffix >> 6;
    if (kindA != kindB)
        return kindA > kindB;
    return (a.suffix & 0x3F) < (b.suffix & 0x3F);
}

bool hasNumber(const SoftwareVersion &version)
{
    // The suffix is not looked at, so 0.0.0 counts as having no number whatever its kind or build.
    return version.major != 0 || version.minor != 0 || version.patch != 0;
}

bool sameVersion(const SoftwareVersion &a, const SoftwareVersion &b)
{
    return !versionLess(a, b) && !versionLess(b, a);
}

} // namespace

// Packs two independent comparisons into one value. The low bits are 1 when the panel's firmware
// is older than the library's and 2 when it is newer; 0x100 and 0x200 do the same for the
// configuration. A side without a usable version leaves its bits at 0, so 0 means either equal or
// not comparable.
quint32 PanelController::firmwareStatus(const Panel &panel) const
{
    PanelVersionInfo library;
    if (m_fixtureLibrary)
        library = m_fixtureLibrary->firmwareVersion(panel.key);
    const PanelVersionInfo own = panel.versionInfo();
    quint32 status = 0;
    if (hasNumber(library.firmware) && hasNumber(own.firmware) && !sameVersion(library.firmware, own.firmware))
        status = versionLess(own.firmware, library.firmware) ? 1 : 2;
    const bool libraryConfiguration = hasNumber(library.configuration) && library.configurationRevision != 0xFFFF;
    const bool ownConfiguration = hasNumber(own.configuration) && own.configurationRevision != 0xFFFF;
    if (libraryConfiguration && ownConfiguration &&
        (!sameVersion(library.configuration, own.configuration) ||
         library.configurationRevision != own.configurationRevision)) {
        const bool notAbove = !versionLess(library.configuration, own.configuration);
        const bool equal = sameVersion(library.configuration, own.configuration);
        // The revision decides only between equal configuration versions. With 1.2.0 revision 5 in
        // the library, a panel at 1.2.0 revision 3 gives 0x100, one at 1.2.0 revision 7 gives
        // 0x200, and one at 1.3.0 gives 0x200 whatever its revision.
        status |= notAbove && (!equal || own.configurationRevision <= library.configurationRevision) ? 0x100 : 0x200;
    }
    return status;
}

std::shared_ptr<const Panel> PanelController::committedPanel(qint32 panelId) const
{
    if (panelId < 0)
        return nullptr;
    return Archive::getObject(PANEL_ARRAY_ID, Archive::ObjectId(panelId)).shareAs<Panel>();
}

std::shared_ptr<const Panel> PanelController::visiblePanel(qint32 panelId) const
{
    if (panelId < 0)
        return nullptr;
    return Archive::getPendingObject(PANEL_ARRAY_ID, Archive::ObjectId(panelId)).shareAs<Panel>();
}

std::shared_ptr<const Panel> PanelController::nodePanel(NodeAddress node, const PanelEntry &entry) const
{
    // An id of -1 marks a node that is not in the project yet; its panel then lives only in
    // m_pendingPanels. The result can be null on either path, so callers must check it.
    if (entry.panelId != -1)
        return visiblePanel(entry.panelId);
    const auto pending = m_pendingPanels.find(node);
    return pending == m_pendingPanels.end() ? nullptr : pending->second;
}

void PanelController::sendInitialReads(NodeAddress node, const PanelEntry &entry, const Panel::Interface &port,
                                       const std::vector<Parameter> &definitions, quint8 listFlags)
{
    // At least one request goes out, empty when nothing is to be read: its reply makes the node a
    // project panel.
    RequestPacker packer;
    // Parameters that are not cacheable, can only be written or belong to calibration are left out
    // of the first read.
    for (const Parameter &definition : definitions) {
        if ((definition.flags & Parameter::Cacheable) == 0 || definition.access == Parameter::Access::WriteOnly ||
            definition.scope == Parameter::Scope::Calibration)
            continue;
        packer.add(definition.pid, quint32(definition.size) + 4);
    }
    // Bits 0 and 2 tell that a code list has content, which is enough for a node just met. Later
    // announcements go by the change bits 1 and 3 instead.
    if (listFlags & 0x01)
        packer.add(PID(0x800, 0), 5);
    if (listFlags & 0x04)
        packer.add(PID(0x900, 0), 5);
    const quint8 version = entry.common->protocolVersion;
    // The packer may split the reads over several requests, and each takes its own number from the
    // counter that the card's nodes share.
    for (const std::set<PID> &pids : packer.requests())
        requestParameters(node, port, PanelNetwork::takeTransactionNumber(entry.common->readTransactionNumber), pids,
                          {}, version);
}

// Works in three passes: the entries are parsed before any lock is taken, each node is then added
// or updated through processAnnouncedNode, and last the card as a whole is handled through its
// root, with its assignment, queued transfers and vanished sub-devices. An early return in the
// second pass skips the third, so the card's countdown is not renewed by that announcement.
void PanelController::handleAnnouncement(const MacAddress &source, Panel::Interface port, const quint8 *frame,
                                         size_t size)
{
    const int version = PanelNetwork::frameVersion(frame);
    // Shorter than the fixed part, or without a root entry: no card can be made of it.
    if (size_t(PanelNetwork::frameLength(frame)) < announcementFixedSize(version))
        return;
    const int count = announcementEntryCount(frame, size);
    std::vector<AnnouncementEntry> entries;
    bool hasRoot = false;
    for (int i = 0; i < count; ++i) {
        const std::optional<AnnouncementEntry> entry = announcementEntry(frame, size, i);
        // Parsing ends at the first unreadable entry, but the entries before it are still used.
        if (!entry)
            break;
        hasRoot = hasRoot || entry->subSlot == 0;
        entries.push_back(*entry);
    }
    if (!hasRoot)
        return;

    bool onSecondary = false;
    // The bounds keep the shift within 0 to 63. A secondary output is mapped back to its primary,
    // so both ends of a loop give the same interface: in mode 2 output 12 becomes 2, in other
    // modes it becomes 11.
    if (port.output >= 0 && port.output < 64 && (m_redundantSecondaryOutputs >> port.output) & 1) {
        onSecondary = true;
        port.output -= m_redundancyMode == 2 ? 10 : 1;
    }

    // Held until the method ends, because the iterators and entry references below point into the
    // table. The archive mutex is taken inside this lock, so code that needs both must keep that
    // order.
    WriteLocker locked(m_panelsLock);
    try {
        std::bitset<256> seen;
        PanelMap::iterator root = m_panels.end();
        for (const AnnouncementEntry &entry : entries) {
            const NodeAddress node = NodeAddress::fromMacAddress(source, entry.subSlot);
            PanelMap::iterator position = m_panels.find(node);
            if (!processAnnouncedNode(node, port, onSecondary, entry.subSlot, entry.key, frame, size, position))
                return;
            // Looked up again because the call may have added the node or, after a change of type,
            // removed it. If it is gone, the rest of this announcement is dropped.
            position = m_panels.find(node);
            if (position == m_panels.end())
                return;
            if (entry.subSlot != 0)
                seen.set(entry.subSlot);
            else
                root = position;
        }
        if (root == m_panels.end())
            return;

        const std::shared_ptr<CommonData> common = root->second.common;
        // The countdown sits in the data shared by the card's nodes, so one announcement renews it
        // for the root and its sub-devices together.
        common->onlineCountdown = 3;
        const bool controllerAssigned = common->assignment != 0;
        const bool cardAssigned = (frame[23] & 1) != 0;
        const std::shared_ptr<const Panel> rootPanel = nodePanel(root->first, root->second);
        // Compares the controller's view of the assignment with bit 0 of the card's byte 23.
        // Agreement lets work proceed. On a mismatch, a root whose layout state has LayoutAssigned
        // gets its assignment and configuration again; otherwise a card that lost its assignment
        // gets it back, and one that the controller holds as unassigned is sent the assignment
        // with false.
        if (controllerAssigned == cardAssigned) {
            if (controllerAssigned && root->second.panelId != -1) {
                // The card is ours: queued block transfers of its nodes may run.
                std::set<NodeAddress> handOver;
                // Relies on the map's order, in which a card's root comes directly before its
                // sub-devices.
                for (auto each = root; each != m_panels.end() && each->first.getMacAddress() == source; ++each)
                    startBlockTransfers(each, handOver);
                // Queued, so the reboot runs later from the event loop and not inside this call,
                // which still holds the panels lock.
                if (!handOver.empty())
                    QMetaObject::invokeMethod(
                        this, [this, handOver] { rebootPanels(handOver); }, Qt::QueuedConnection);
            }
            if (controllerAssigned && root->second.panelId != -1 && (frame[23] & 2) && rootPanel)
                requestParameters(root->first, rootPanel->interface,
                                  PanelNetwork::takeTransactionNumber(common->readTransactionNumber), {PID(0, 0)}, {},
                                  common->protocolVersion);
        } else if (rootPanel && (root->second.layoutState & LayoutAssigned)) {
            root->second.layoutState = LayoutAssigned;
            const bool layoutSent = sendAssignment(*rootPanel, root, true);
            configurePanel(*rootPanel, root, layoutSent, false);
        } else if (rootPanel && !cardAssigned) {
            if ((common->assignment & 0xFF) != 0) {
                sendAssignment(*rootPanel, root, true);
                bool first = true;
                // Only sub-devices already configured and with a visible panel are configured
                // again. The last argument is false for the first of them and true for those after
                // it.
                for (auto sub = std::next(root); sub != m_panels.end() && !sub->first.isRootNode(); ++sub) {
                    if (sub->second.layoutState != LayoutConfigured || !visiblePanel(sub->second.panelId))
                        continue;
                    configurePanel(*rootPanel, sub, false, !first);
                    first = false;
                }
            }
        } else if (rootPanel) {
            sendAssignment(*rootPanel, root, false);
        }

        // Sub-devices the card no longer lists.
        {
            // The addresses are collected first, since removing entries while walking the map
            // could invalidate the iterator.
            std::vector<NodeAddress> gone;
            for (auto sub = std::next(root); sub != m_panels.end() && !sub->first.isRootNode(); ++sub) {
                if (sub->first.getMacAddress() == source && !seen.test(sub->first.subSlot() & 0xFF))
                    gone.push_back(sub->first);
            }
            if (!gone.empty()) {
                std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
                Archive::EditTransaction transaction;
                std::set<NodeAddress> collected;
                for (const NodeAddress &node : gone) {
                    // Each address is looked up afresh, because an earlier removal may already
                    // have taken this node along. All removals share one transaction, so they are
                    // committed together or not at all.
                    PanelMap::iterator position = m_panels.find(node);
                    if (position != m_panels.end())
                        removePanel(position, collected);
                }
                transaction.commit();
            }
        }
    } catch (const Archive::archive_exception &) {
        // Rolled back; the next announcement tries again.
    }
}

// Returns false to abandon the whole announcement and true to go on to the next entry, even if
// this node was skipped or removed. An unknown node is inserted and its first reads are sent; a
// known one is compared field by field, and only differences are written. The caller must hold the
// panels lock for writing.
bool PanelController::processAnnouncedNode(NodeAddress node, const Panel::Interface &port, bool onSecondary,
                                           quint8 subSlot, const FixTemplateKey &key, const quint8 *frame, size_t size,
                                           PanelMap::iterator &position)
{
    const int version = PanelNetwork::frameVersion(frame);
    const quint64 reportedA = PanelNetwork::readBigEndian64(frame + 4);
    const quint64 reportedB = PanelNetwork::readBigEndian64(frame + 12);
    const quint8 statusA = announcementFlags(frame, size, false).value_or(0);
    const quint8 statusB = announcementFlags(frame, size, true).value_or(0);
    const quint8 listFlags = frame[22];
    const NodeAddress rootAddress = NodeAddress::fromMacAddress(node.getMacAddress(), 0);

    if (position == m_panels.end()) {
        if (m_panels.size() >= MaximumNodes)
            return false;
        const auto rootEntry = m_panels.find(rootAddress);
        // A sub-device takes its protocol version and shared data from the root's entry, so for a
        // new card the root has to be listed before its sub-devices.
        if (subSlot != 0 && rootEntry == m_panels.end()) {
            debugPrintf("Error: detected subdevice with no root node\n");
            return false;
        }
        auto panel = std::make_shared<Panel>(node, key);
        panel->interface = port;
        panel->portANeighbour = NodeAddress(PanelNetwork::linkAddress(node, reportedA, 0));
        panel->portBNeighbour = NodeAddress(PanelNetwork::linkAddress(node, reportedB, 1));
        if (subSlot == 0) {
            panel->portAState = rootPortStatus(statusA, onSecondary);
            panel->portBState = rootPortStatus(statusB, onSecondary);
            panel->viaRedundantOutput = onSecondary;
        } else {
            // The frame's port statuses describe the root only, so a sub-device gets these fixed
            // values, and later announcements leave them alone.
            panel->portAState = 0x80;
            panel->portBState = 0;
        }
        qint32 builtInClass = subSlot == 0 ? 0 : 2;
        if (PanelNetwork::templateKeyValue(key) == DistributionUnitKey) {
            builtInClass = 3;
            panel->flags &= ~quint32(0x08);
        }
        std::vector<Parameter> definitions = builtInParameters(builtInClass);
        bool classOne = false;
        const quint8 protocolVersion = subSlot == 0 ? quint8(version) : rootEntry->second.common->protocolVersion;
        // An unknown type is flagged from the start, whatever the protocol, as every later
        // announcement keeps it.
        const FixtureTemplate *found = findTemplate(key);
        if (!found)
            panel->flags |= Panel::NoTemplateFlag;
        // Below protocol 4 at most the first three built-in parameters are used, even when the
        // type has a template. From 4 on the template's parameters replace the built-in ones, and
        // an unknown type keeps the full built-in list.
        if (protocolVersion < 4) {
            panel->flags |= Panel::OldProtocolFlag;
            if (definitions.size() > 3)
                definitions.resize(3);
        } else if (found) {
            definitions.assign(found->parameters.begin(), found->parameters.end());
            classOne = found->fixtureClass == FixtureClass::RootNode;
        }
        panel->setParameterDefinitions(definitions);
        // Stored before the table entry is made, because an entry without a panel id must have its
        // panel here; the known-node path below reports an internal error otherwise.
        m_pendingPanels[node] = panel;

        PanelEntry entry;
        entry.templateKey = PanelNetwork::templateKeyValue(key);
        entry.classOne = classOne;
        if (subSlot == 0) {
            // The root creates the shared data and sub-devices hold the same pointer, so version,
            // transaction numbers, assignment and countdown exist once per card. The write counter
            // starts from the number the card reports.
            entry.common = std::make_shared<CommonData>();
            entry.common->protocolVersion = quint8(version);
            entry.common->writeTransactionNumber = frame[24];
        } else {
            entry.common = rootEntry->second.common;
        }
        position = m_panels.emplace(node, entry).first;

        if (listFlags != 0)
            position->second.listFlags = listFlags;
        sendInitialReads(node, position->second, port, definitions, listFlags);
        return true;
    }

    PanelEntry &entry = position->second;
    const std::shared_ptr<CommonData> common = entry.common;
    if (entry.panelId == -1 && m_pendingPanels.count(node) == 0)
        reportInternalError("Logic error: 'iPending != pendingPanels.end()' is FALSE", __LINE__, __FILE__);
    const auto pending = m_pendingPanels.find(node);
    PanelEdit edit(m_archiveMutex, entry.panelId, pending == m_pendingPanels.end() ? nullptr : pending->second);

    if (subSlot == 0 && common->protocolVersion >= 2 && frame[24] != common->writeTransactionNumber.load()) {
        std::lock_guard<RecursiveMutex> transactionsLocked(m_transactionMutex);
        // A number taken for a request in flight must not be reused: only while the card is idle.
        if (m_transactionQueues.count(node.getMacAddress()) == 0)
            common->writeTransactionNumber = frame[24];
    }
    const Panel *panel = edit.panel();
    if (!panel)
        return true;
    // Every change goes to the object opened for editing, which is then also the one read.
    const auto changed = [&]() {
        // Repointing panel makes the later comparisons see the values just written instead of the
        // old view. An announcement that changes nothing never gets here and so opens no
        // transaction.
        Panel *editable = edit.edit();
        panel = editable;
        return editable;
    };

    if (panel->key != key) {
        logMessage(LogPriorities::Warning, "Panel %s(%s) has changed type", qPrintable(node.toString()),
                   qPrintable(panel->serialNumber()));
        // The fixture id is saved under the node address before removePanel, as the entry it is
        // read from may not outlive that call.
        if (entry.fixtureId != -1)
            m_fixtureNodes[node] = quint32(entry.fixtureId);
        std::set<NodeAddress> collected;
        if (entry.panelId != -1) {
            std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
            Archive::EditTransaction transaction;
            removePanel(position, collected);
            transaction.commit();
        } else {
            removePanel(position, collected);
        }
        return true;
    }

    if (panel->interface != port) {
        logMessage(LogPriorities::Notice, "Panel %s(%s) moved to output %d", qPrintable(node.toString()),
                   qPrintable(panel->serialNumber()), port.output + 1);
        // The change comes before the staging, so for a project panel the fixture is staged within
        // the transaction that the edit is part of.
        changed()->interface = port;
        if (entry.fixtureId != -1) {
            if (entry.classOne)
                stageClassOneFixture(entry.fixtureId, entry.panelId, port);
            else
                stageFixture(entry.fixtureId, entry.panelId, port, std::nullopt);
        }
    }

    if (entry.panelId != -1) {
        // The mask 0x303 covers the four bits firmwareStatus can set. Flags 0x10A with a new
        // status of 1 become 0x009: the old result goes and bit 0x08 stays.
        const quint32 status = firmwareStatus(*panel);
        if (status != (panel->flags & 0x303))
            changed()->flags = (panel->flags & ~quint32(0x303)) | status;
    }
    const bool unknown = findTemplate(panel->key) == nullptr;
    // The toggle is right only because the condition has shown that the flag differs from what it
    // should be.
    if (((panel->flags & Panel::NoTemplateFlag) != 0) != unknown)
        changed()->flags ^= Panel::NoTemplateFlag;

    const NodeAddress linkA(PanelNetwork::linkAddress(node, reportedA, 0));
    const NodeAddress linkB(PanelNetwork::linkAddress(node, reportedB, 1));
    if (panel->portANeighbour != linkA)
        changed()->portANeighbour = linkA;
    if (panel->portBNeighbour != linkB)
        changed()->portBNeighbour = linkB;

    // Each list has a pair of bits, content below and change above. With 0x06, list 0 has changed
    // and is empty, so its error status is cleared and 0x800 is read; list 1 has content but no
    // change and is not read. Bits 5 and 7 also get in here but ask for no read, hence the check
    // for an empty set.
    if (listFlags & 0xAA) {
        std::set<PID> reads;
        for (unsigned list = 0; list < 2; ++list) {
            if (listFlags & (2u << (2 * list))) {
                reads.insert(PID(quint16(0x800 + 0x100 * list), 0));
                if ((listFlags & (1u << (2 * list))) == 0)
                    changed()->clearErrorStatus(list);
            }
        }
        entry.listFlags = listFlags;
        if (!reads.empty())
            requestParameters(node, panel->interface,
                              PanelNetwork::takeTransactionNumber(common->readTransactionNumber), reads, {},
                              common->protocolVersion);
    }

    if (subSlot == 0) {
        const quint8 a = rootPortStatus(statusA, onSecondary);
        const quint8 b = rootPortStatus(statusB, onSecondary);
        if (panel->portAState != a)
            changed()->portAState = a;
        if (panel->portBState != b)
            changed()->portBState = b;
        if (panel->viaRedundantOutput != onSecondary)
            changed()->viaRedundantOutput = onSecondary;
    }
    // Commits what changed() opened. The returns above come before any edit, and an exception
    // leaves the rollback to the destructor of edit and the catch to handleAnnouncement.
    edit.finish();
    return true;
}
