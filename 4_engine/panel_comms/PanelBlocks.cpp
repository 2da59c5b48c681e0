// Block transfers: the per-node queues of BlockTransferHandler, the assignment they take on an
// unassigned card, the sending of chunks, reply and time-out dispatch, the end of a transfer
// (reload group, layout bits, the release of the card) and the publishing of the progress words.

#include "panel_comms/BlockTransferHandler.h"

#include "zentavo_objects/PanelMessage.h"
#include "zentavo_objects/PanelProgress.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "vortan_core/Log.h"

#include <QMetaObject>
#include <QTimer>

#include <mutex>

namespace {

constexpr const char *MissingReloadNode =
    "Logic error: 'reloadTracker.nodeAddresses.find(iPanel->first) != reloadTracker.nodeAddresses.end()' is FALSE";

} // namespace

std::shared_ptr<BlockTransferHandler> PanelController::makeHandler(NodeAddress node, const PanelEntry &entry,
                                                                   TransactionCallback callback)
{
    quint16 *slot = entry.panelId >= 0 && size_t(entry.panelId) < m_blockProgress.size()
        ? &m_blockProgress[size_t(entry.panelId)]
        : nullptr;
    return std::make_shared<BlockTransferHandler>(this, node, slot, callback);
}

bool PanelController::queueBlock(std::shared_ptr<BlockTransferHandler> handler, PanelMap::iterator node, bool readFirst)
{
    PanelEntry &entry = node->second;
    entry.blockTransfers.push_back(std::move(handler));
    CommonData &common = *entry.common;
    if (common.assignment == 0) {
        // The card is not ours yet: the transfer starts when it announces itself assigned.
        const std::shared_ptr<const Panel> panel = nodePanel(node->first, entry);
        if (readFirst || panel)
            common.assignment = qint32(BlockTransferAssignment);
        if (panel)
            sendAssignment(*panel, node, true);
        waitForAssignment(entry);
        return false;
    }
    return entry.blockTransfers.size() == 1;
}

bool PanelController::writeBlock(std::unique_ptr<QIODevice> &device, NodeAddress node, quint8 blockId, quint8 extraByte,
                                 TransactionCallback callback)
{
    std::set<NodeAddress> handOver;
    {
        ReadLocker locked(m_panelsLock);
        const PanelMap::iterator found = m_panels.find(node);
        if (found == m_panels.end() || found->second.panelId == -1)
            return false;
        std::shared_ptr<BlockTransferHandler> handler = makeHandler(node, found->second, callback);
        handler->startWrite(blockId, extraByte, std::move(device));
        if (queueBlock(std::move(handler), found, false))
            startBlockTransfers(found, handOver);
    }
    if (!handOver.empty())
        rebootPanels(handOver);
    return true;
}

bool PanelController::readBlock(std::unique_ptr<QIODevice> &device, quint32 size, NodeAddress node, quint8 blockId,
                                TransactionCallback callback)
{
    std::set<NodeAddress> handOver;
    {
        ReadLocker locked(m_panelsLock);
        const PanelMap::iterator found = m_panels.find(node);
        if (found == m_panels.end() || found->second.panelId == -1)
            return false;
        std::shared_ptr<BlockTransferHandler> handler = makeHandler(node, found->second, callback);
        handler->startRead(blockId, size, std::move(device));
        if (queueBlock(std::move(handler), found, true))
            startBlockTransfers(found, handOver);
    }
    if (!handOver.empty())
        rebootPanels(handOver);
    return true;
}

size_t PanelController::queuedBlockTransfers(NodeAddress node) const
{
    auto &lock = const_cast<ReentrantReadWriteLock &>(m_panelsLock);
    ReadLocker locked(lock);
    const auto found = m_panels.find(node);
    return found == m_panels.end() ? 0 : found->second.blockTransfers.size();
}

void PanelController::waitForAssignment(PanelEntry &entry)
{
    if (!entry.transferWaitSince)
        entry.transferWaitSince = std::chrono::steady_clock::now();
    if (!m_assignmentWaitTimer->isActive())
        startTimer(m_assignmentWaitTimer, m_intervals.assignmentWaitMs);
}

bool PanelController::sendBlockTransfer(NodeAddress node, BlockTransferHandler &handler)
{
    ReadLocker locked(m_panelsLock);
    const PanelMap::iterator found = m_panels.find(node);
    if (found == m_panels.end())
        return false;
    const std::shared_ptr<const Panel> panel = nodePanel(node, found->second);
    if (!panel)
        return false;
    CommonData &common = *found->second.common;
    quint8 *message = handler.message();
    message[4] = PanelNetwork::takeTransactionNumber(common.writeTransactionNumber);
    message[5] = quint8(node.subSlot());
    if ((message[1] >> 4) != common.protocolVersion)
        blockFrameSetVersion(message, BlockTransferHandler::MessageSize, common.protocolVersion);
    const QByteArray request(reinterpret_cast<const char *>(message), handler.messageLength());
    // The transaction layer tells nobody: the handler's own callback is called once, when the
    // transfer ends.
    return sendTransaction(node, panel->interface, request, {});
}

void PanelController::startBlockTransfers(PanelMap::iterator node, std::set<NodeAddress> &handOver)
{
    auto &transfers = node->second.blockTransfers;
    while (!transfers.empty() && !transfers.front()->isRunning()) {
        const std::shared_ptr<BlockTransferHandler> front = transfers.front();
        node->second.transferWaitSince.reset();
        if (front->start(m_blockProgressTimer))
            return;
        // No Panel object to send through: the transfer cannot go on, so it ends now rather than
        // holding the queue until the node goes.
        logMessage(LogPriorities::Critical, "Block %s panel %s failed: nothing could be sent",
                   front->isWrite() ? "write to" : "read from", qPrintable(node->first.toString()));
        front->finish(m_blockProgressTimer, false);
        blockTransferComplete(node, false, handOver);
        front->callback().call({node->first.value, 0, front->blockId(), TransactionResult::Failed, nullptr});
    }
}

void PanelController::endFrontTransfer(PanelMap::iterator node, bool ok, quint32 status,
                                       std::set<NodeAddress> &handOver)
{
    // Held until the callback has run: a caller's record travels with the handler.
    const std::shared_ptr<BlockTransferHandler> front = node->second.blockTransfers.front();
    blockTransferComplete(node, ok, handOver);
    front->callback().call({node->first.value, 0, front->blockId(), status, nullptr});
    startBlockTransfers(node, handOver);
}

void PanelController::handleBlockReply(const MacAddress &source, const quint8 *frame, size_t size, TransactionCallback)
{
    const NodeAddress node = PanelNetwork::replyNodeAddress(source, frame[5]);
    std::set<NodeAddress> handOver;
    {
        ReadLocker locked(m_panelsLock);
        const PanelMap::iterator found = m_panels.find(node);
        if (found == m_panels.end() || found->second.blockTransfers.empty() ||
            !found->second.blockTransfers.front()->isRunning())
            return;
        const std::shared_ptr<BlockTransferHandler> front = found->second.blockTransfers.front();
        const int result = front->onReply(node, frame, size, m_blockProgressTimer);
        if (result != BlockTransferHandler::Continues)
            endFrontTransfer(found, result > 0, result > 0 ? TransactionResult::Done : TransactionResult::Failed,
                             handOver);
    }
    if (!handOver.empty())
        rebootPanels(handOver);
}

void PanelController::handleBlockTimeout(NodeAddress node, TransactionCallback)
{
    std::set<NodeAddress> handOver;
    {
        ReadLocker locked(m_panelsLock);
        const PanelMap::iterator found = m_panels.find(node);
        if (found == m_panels.end() || found->second.blockTransfers.empty() ||
            !found->second.blockTransfers.front()->isRunning())
            return;
        found->second.blockTransfers.front()->onTimeout(node, m_blockProgressTimer);
        endFrontTransfer(found, false, TransactionResult::TimedOut, handOver);
    }
    // Called with panelsLock held for writing: the reboot runs once the time-out handling is done.
    if (!handOver.empty())
        QMetaObject::invokeMethod(
            this, [this, handOver] { rebootPanels(handOver); }, Qt::QueuedConnection);
}

void PanelController::blockTransferComplete(PanelMap::iterator node, bool ok, std::set<NodeAddress> &handOver)
{
    PanelEntry &entry = node->second;
    if (entry.blockTransfers.empty())
        return;
    const quint8 blockId = entry.blockTransfers.front()->blockId();
    entry.blockTransfers.pop_front();

    if (entry.blockTransfers.empty()) {
        entry.transferWaitSince.reset();
        // The transfers' own reason for the assignment ends with the queue; the card is released
        // only when no other reason (fixtures, a connection) came meanwhile.
        CommonData &common = *entry.common;
        if (quint32(common.assignment) & BlockTransferAssignment) {
            common.assignment = qint32(quint32(common.assignment) & ~BlockTransferAssignment);
            if (common.assignment == 0)
                if (const std::shared_ptr<const Panel> panel = nodePanel(node->first, entry))
                    sendAssignment(*panel, node, false);
        }
    }

    if (blockId == FirmwareBlock) {
        if (!entry.doingReload) {
            reportInternalError("Logic error: 'iPanel->second.doingReload' is FALSE", __LINE__, __FILE__);
            return;
        }
        std::lock_guard<RecursiveMutex> reloadLocked(m_reloadTracker.mutex);
        if (m_reloadTracker.nodeAddresses.count(node->first) == 0)
            reportInternalError(MissingReloadNode, __LINE__, __FILE__);
        entry.doingReload = false;
        if (m_reloadTracker.pendingReloads > 0 && --m_reloadTracker.pendingReloads == 0) {
            m_reloadTracker.firmwareImages.clear();
            handOver.insert(m_reloadTracker.nodeAddresses.begin(), m_reloadTracker.nodeAddresses.end());
            m_reloadTracker.nodeAddresses.clear();
        }
        return;
    }

    if (blockId != LayoutBlock && blockId != LayoutBlock + 1)
        return;
    const quint32 bit = blockId == LayoutBlock ? 2 : 4;
    const auto stageIfConfigured = [this](PanelMap::iterator configured) {
        if (configured->second.layoutState != LayoutConfigured)
            return;
        if (const std::shared_ptr<const Panel> panel = nodePanel(configured->first, configured->second))
            stageFixture(configured->second.fixtureId, configured->second.panelId, panel->interface, std::nullopt);
    };
    if (entry.layoutState & LayoutAssigned) {
        if (ok) {
            entry.layoutState |= bit;
            stageIfConfigured(node);
        }
    } else if ((entry.layoutState & LayoutCombinedQueued) && ok) {
        const MacAddress mac = node->first.getMacAddress();
        for (PanelMap::iterator sub = std::next(node); sub != m_panels.end() && sub->first.getMacAddress() == mac;
             ++sub) {
            sub->second.layoutState |= bit;
            stageIfConfigured(sub);
        }
    }
}

void PanelController::failUnconfirmedTransfers()
{
    const auto now = std::chrono::steady_clock::now();
    const auto bound = std::chrono::milliseconds(m_intervals.assignmentWaitMs);
    std::optional<std::chrono::steady_clock::time_point> nextDue;
    std::set<NodeAddress> handOver;
    {
        ReadLocker locked(m_panelsLock);
        for (PanelMap::iterator node = m_panels.begin(); node != m_panels.end(); ++node) {
            PanelEntry &entry = node->second;
            if (entry.blockTransfers.empty() || entry.blockTransfers.front()->isRunning() || !entry.transferWaitSince)
                continue;
            const auto due = *entry.transferWaitSince + bound;
            if (due > now) {
                nextDue = nextDue ? std::min(*nextDue, due) : due;
                continue;
            }
            const std::shared_ptr<BlockTransferHandler> front = entry.blockTransfers.front();
            logMessage(LogPriorities::Critical, "Block %s panel %s timed out waiting for the assignment",
                       front->isWrite() ? "write to" : "read from", qPrintable(node->first.toString()));
            front->markFailed(m_blockProgressTimer);
            endFrontTransfer(node, false, TransactionResult::TimedOut, handOver);
        }
    }
    if (nextDue)
        startTimer(m_assignmentWaitTimer,
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(*nextDue - now).count()) + 1);
    if (!handOver.empty())
        rebootPanels(handOver);
}

void PanelController::finishPanelTransfers(PanelMap::iterator node, std::set<NodeAddress> &handOver)
{
    PanelEntry &entry = node->second;
    if (!entry.blockTransfers.empty())
        entry.blockTransfers.front()->finish(m_blockProgressTimer, true);
    if (!entry.doingReload)
        return;
    std::lock_guard<RecursiveMutex> reloadLocked(m_reloadTracker.mutex);
    if (m_reloadTracker.nodeAddresses.erase(node->first) == 0)
        reportInternalError(MissingReloadNode, __LINE__, __FILE__);
    entry.doingReload = false;
    if (m_reloadTracker.pendingReloads > 0 && --m_reloadTracker.pendingReloads == 0) {
        m_reloadTracker.firmwareImages.clear();
        handOver.insert(m_reloadTracker.nodeAddresses.begin(), m_reloadTracker.nodeAddresses.end());
        m_reloadTracker.nodeAddresses.clear();
    }
}

void PanelController::onBlockProgressChunk()
{
    std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
    try {
        Archive::EditTransaction transaction;
        auto *progress = Archive::editObject(panelProgressRef).as<PanelProgress>();
        if (!progress)
            return;
        progress->setValues(m_blockProgress);
        transaction.commit();
    } catch (const Archive::archive_exception &) {
        // Skipped: the next change publishes the whole vector again.
    }
}
