// Transactions: one request in flight per receiver card (MAC address), matched with its reply by
// transaction number, resent three times at its time-out and then given up.

#include "panel_comms/BlockTransferHandler.h"
#include "panel_comms/PanelController.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "vortan_core/Check.h"
#include "vortan_core/Log.h"

#include <QTimer>

#include <mutex>

namespace {

quint32 itemOfTimedOutRequest(const QByteArray &request)
{
    if (PanelNetwork::requestItemCount(request) != 1)
        return 0;
    const PID pid = PanelNetwork::requestItemPid(request, 0);
    return quint32(pid.id) << 16 | pid.instance;
}

} // namespace

quint32 PanelController::transactionTimeout(const QByteArray &request)
{
    if (request.size() < int(PanelNetwork::ParameterHeaderSize) ||
        PanelNetwork::frameType(reinterpret_cast<const quint8 *>(request.constData())) != PanelNetwork::ParameterFrame)
        return 28;
    quint32 ticks = 2;
    if (quint8(request[6]) == PanelNetwork::WriteOperation)
        ticks += 1;
    if (quint8(request[5]) != 0)
        ticks *= 2;
    return ticks;
}

void PanelController::armDeadline(const MacAddress &destination, TransactionQueue &queue, quint32 tick)
{
    queue.deadline = tick + transactionTimeout(queue.pending.front().request);
    m_transactionTimeouts[queue.deadline].insert(destination);
}

void PanelController::sendFront(const MacAddress &destination, TransactionQueue &queue)
{
    const QByteArray &request = queue.pending.front().request;
    sendFrame(destination, queue.portKey, reinterpret_cast<const quint8 *>(request.constData()), request.size());
}

bool PanelController::sendTransaction(NodeAddress destination, const Panel::Interface &port, const QByteArray &request,
                                      TransactionCallback callback, int repeats)
{
    const MacAddress mac = destination.getMacAddress();
    const auto *bytes = reinterpret_cast<const quint8 *>(request.constData());
    const QByteArray stored = request.left(PanelNetwork::frameLength(bytes));
    {
        std::lock_guard<RecursiveMutex> locked(m_transactionMutex);
        auto found = m_transactionQueues.find(mac);
        if (found == m_transactionQueues.end()) {
            TransactionQueue &queue = m_transactionQueues[mac];
            queue.portKey = port;
            queue.pending.push_back({stored, callback, repeats});
            if (m_transactionTick == 0) {
                m_transactionTick = 1;
                startTransactionTimer();
            }
            armDeadline(mac, queue, m_transactionTick);
            return sendFrame(mac, port, reinterpret_cast<const quint8 *>(stored.constData()), stored.size());
        }
        TransactionQueue &queue = found->second;
        if (queue.pending.size() <= MaximumQueuedRequests) {
            queue.pending.push_back({stored, callback, repeats});
            return true;
        }
        // A card that announces but never answers would otherwise collect every batch sent to it.
        if (!queue.refusing) {
            logMessage(LogPriorities::Warning, "Panel %s is not answering: requests to it are refused",
                       qPrintable(destination.toString()));
            queue.refusing = true;
        }
    }
    const quint32 number = stored.size() > 4 ? quint8(stored[4]) : 0;
    const quint32 item = PanelNetwork::frameType(bytes) == PanelNetwork::ParameterFrame
        ? itemOfTimedOutRequest(stored)
        : (stored.size() > 7 ? quint8(stored[7]) : 0);
    callback.call({destination.value, number, item, TransactionResult::Failed, nullptr});
    return false;
}

bool PanelController::matchTransaction(NodeAddress node, quint8 transactionNumber, bool final, MatchedRequest *holder,
                                       bool blockReply)
{
    const MacAddress mac = node.getMacAddress();
    std::lock_guard<RecursiveMutex> locked(m_transactionMutex);
    const auto found = m_transactionQueues.find(mac);
    if (found == m_transactionQueues.end())
        return false;
    TransactionQueue &queue = found->second;
    const PendingTransaction &inFlight = queue.pending.front();
    if (inFlight.request.size() < 6 || quint8(inFlight.request[4]) != transactionNumber)
        return false;
    const bool isBlock = PanelNetwork::frameType(reinterpret_cast<const quint8 *>(inFlight.request.constData())) ==
        PanelNetwork::BlockFrame;
    if (isBlock != blockReply)
        return false;

    auto timeout = m_transactionTimeouts.find(queue.deadline);
    if (timeout == m_transactionTimeouts.end()) {
        reportInternalError("Logic error: 'iTimeout != transactionTimeouts.end()' is FALSE", __LINE__, __FILE__);
        return false;
    }
    timeout->second.erase(mac);
    if (timeout->second.empty())
        m_transactionTimeouts.erase(timeout);

    if (!final) {
        // A progress reply of a block transfer restarts its attempt.
        queue.retries = 0;
        armDeadline(mac, queue, m_transactionTick);
        return true;
    }
    if (holder) {
        holder->request = inFlight.request;
        holder->callback = inFlight.callback;
        holder->repeats = inFlight.repeats;
    }
    queue.pending.pop_front();
    if (!queue.pending.empty()) {
        queue.retries = 0;
        if (queue.pending.size() <= MaximumQueuedRequests)
            queue.refusing = false;
        armDeadline(mac, queue, m_transactionTick);
        sendFront(mac, queue);
    } else {
        m_transactionQueues.erase(found);
    }
    if (m_transactionTimeouts.empty()) {
        m_transactionTick = 0;
        m_transactionTimer->stop();
    }
    return true;
}

void PanelController::onTransactionTimeout()
{
    WriteLocker panelsLocked(m_panelsLock);
    // Given up requests are reported after the transaction tables are released: their callbacks
    // and the project edits that follow take other locks, which are never taken under
    // transactionMutex.
    std::vector<std::pair<NodeAddress, PendingTransaction>> givenUp;
    {
        std::lock_guard<RecursiveMutex> locked(m_transactionMutex);
        const quint32 tick = ++m_transactionTick;
        while (!m_transactionTimeouts.empty() && m_transactionTimeouts.begin()->first < tick) {
            // Taken out first: resends and new fronts go into later entries of the table.
            const std::set<MacAddress> destinations = std::move(m_transactionTimeouts.begin()->second);
            m_transactionTimeouts.erase(m_transactionTimeouts.begin());
            for (const MacAddress &mac : destinations) {
                const auto found = m_transactionQueues.find(mac);
                if (found == m_transactionQueues.end())
                    continue;
                TransactionQueue &queue = found->second;
                if (queue.retries <= 2) {
                    ++queue.retries;
                    armDeadline(mac, queue, tick);
                    sendFront(mac, queue);
                    continue;
                }
                // The fourth attempt went unanswered.
                const PendingTransaction given = queue.pending.front();
                queue.pending.pop_front();
                const quint8 subSlot = given.request.size() > 5 ? quint8(given.request[5]) : 0;
                givenUp.emplace_back(NodeAddress::fromMacAddress(mac, subSlot), given);
                if (!queue.pending.empty()) {
                    queue.retries = 0;
                    if (queue.pending.size() <= MaximumQueuedRequests)
                        queue.refusing = false;
                    armDeadline(mac, queue, tick);
                    sendFront(mac, queue);
                } else {
                    m_transactionQueues.erase(found);
                }
            }
        }
        if (m_transactionTimeouts.empty()) {
            m_transactionTick = 0;
            m_transactionTimer->stop();
        }
    }
    for (const auto &each : givenUp) {
        const NodeAddress node = each.first;
        const QByteArray &request = each.second.request;
        const auto *bytes = reinterpret_cast<const quint8 *>(request.constData());
        const quint8 type = request.size() > 1 ? PanelNetwork::frameType(bytes) : 0;
        if (type == PanelNetwork::ParameterFrame) {
            each.second.callback.call({node.value, request.size() > 4 ? quint32(bytes[4]) : 0,
                                       itemOfTimedOutRequest(request), TransactionResult::TimedOut, nullptr});
            forgetUnansweredNode(node, request);
        } else if (type == PanelNetwork::BlockFrame) {
            handleBlockTimeout(node, each.second.callback);
        }
    }
}

void PanelController::forgetUnansweredNode(NodeAddress node, const QByteArray &request)
{
    const auto found = m_panels.find(node);
    if (found == m_panels.end())
        return;
    if (found->second.panelId == -1) {
        // Never identified: it is discovered again by its next announcement.
        m_pendingPanels.erase(node);
        m_panels.erase(found);
        return;
    }
    if (request.size() <= 6 || quint8(request[6]) != PanelNetwork::WriteOperation)
        return;
    // A write that was never acknowledged: its values are not on the card.
    std::lock_guard<RecursiveMutex> archiveLocked(m_archiveMutex);
    try {
        Archive::EditTransaction transaction;
        auto *panel = Archive::editObject(PANEL_ARRAY_ID, Archive::ObjectId(found->second.panelId)).as<Panel>();
        if (panel) {
            panel->pendingValues.clear();
            transaction.commit();
        }
    } catch (const Archive::archive_exception &) { }
}

void PanelController::dropNodeTransactions(NodeAddress node)
{
    std::lock_guard<RecursiveMutex> locked(m_transactionMutex);
    VORTAN_LOGIC_CHECK(m_pendingPanels.count(node) == 0);
    const auto found = m_transactionQueues.find(node.getMacAddress());
    if (found == m_transactionQueues.end())
        return;
    auto &pending = found->second.pending;
    for (auto it = std::next(pending.begin()); it != pending.end();) {
        if (it->request.size() > 5 && quint8(it->request[5]) == quint8(node.subSlot()))
            it = pending.erase(it);
        else
            ++it;
    }
}

bool PanelController::sendParameterRequest(NodeAddress node, const Panel::Interface &port, quint8 transactionNumber,
                                           const std::set<PID> &pids, TransactionCallback callback,
                                           quint8 protocolVersion, int repeats)
{
    const QByteArray request =
        PanelNetwork::buildReadRequest(protocolVersion, transactionNumber, quint8(node.subSlot()), pids);
    if (request.isEmpty())
        return false;
    return sendTransaction(node, port, request, callback, repeats);
}

bool PanelController::requestParameters(NodeAddress node, const Panel::Interface &port, quint8 transactionNumber,
                                        const std::set<PID> &pids, TransactionCallback callback, quint8 protocolVersion,
                                        int repeats)
{
    if (pids.size() > size_t(PanelNetwork::MaximumRequestItems))
        return false;
    return sendParameterRequest(node, port, transactionNumber, pids, callback, protocolVersion, repeats);
}

quint32 PanelController::transactionTick() const
{
    std::lock_guard<RecursiveMutex> locked(m_transactionMutex);
    return m_transactionTick;
}

size_t PanelController::outstandingDestinations() const
{
    std::lock_guard<RecursiveMutex> locked(m_transactionMutex);
    return m_transactionQueues.size();
}
