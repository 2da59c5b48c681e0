/*
 * Links the installed panel-parameter hooks to a controller for as long as one object lives.
 * Writes go straight through on the caller's thread, while a read's reply passes through a static
 * function that queues the callback on the application object, so it runs only once that thread's
 * event loop processes events.
 */
#pragma once
// The unit's application object as far as the seam engine's panel parameters go: the hooks
// forwarded to the panel controller, its replies handed to the main thread as panel control
// must deliver them there.

#include "mirel/PanelParameterHooks.h"
#include "panel_comms/PanelController.h"

#include <QCoreApplication>

#include <deque>
#include <set>

namespace mirel_test {

class ControllerHooks : public PanelParameterHooks
{
public:
    explicit ControllerHooks(PanelController &controller) : m_controller(controller)
    {
        PanelParameterHooks::install(this);
    }
    ~ControllerHooks() override { PanelParameterHooks::install(nullptr); }

    void writePanelParameterLists(const ParameterWriteList &list, bool checkValid) override
    {
        m_controller.writeParameterList(list, checkValid);
    }
    void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                             bool checkValid) override
    {
        std::set<NodeAddress> addresses;
        for (quint64 node : nodes)
            addresses.insert(NodeAddress(node));
        m_controller.writeParametersToNodes(addresses, {{pid, value}}, checkValid);
    }
    int readPanelParameters(quint64 node, const std::set<PID> &pids, ParameterReadCallback callback) override
    {
        // The controller gets a pointer to this stored copy as its context. A deque keeps
        // references to its elements valid as more are appended, so overlapping reads cannot
        // invalidate each other's.
        m_reads.push_back(callback);
        return m_controller.readParameters(NodeAddress(node), pids,
                                           TransactionCallback{&ControllerHooks::replied, &m_reads.back()});
    }

private:
    static void replied(const TransactionResult *result)
    {
        // The callback and reply fields are copied here, so the queued call depends on neither
        // result nor m_reads.
        const ParameterReadCallback callback = *static_cast<const ParameterReadCallback *>(result->context);
        const quint64 node = result->nodeAddress;
        const quint32 item = result->item;
        const quint32 status = result->status;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [=] { callback.function(callback.context, node, item, status); },
            Qt::QueuedConnection);
    }

    PanelController &m_controller;
    std::deque<ParameterReadCallback> m_reads;
};

} // namespace mirel_test
