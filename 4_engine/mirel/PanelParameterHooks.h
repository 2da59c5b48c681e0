#pragma once
// The application object's panel parameter hooks as the engine objects call them: write lists of
// parameters, write one parameter to a set of nodes, read parameters from one node. On the unit
// the application object forwards them to the panel controller; where none is installed (no
// processor application, or a tool without panels) every call does nothing. The application
// object installs itself at start-up and removes itself before it is destroyed. Main thread.

#include "zentavo_objects/ParameterWriteList.h"

#include <QByteArray>

#include <set>

// Called once per parameter reply of a read: the node, the PID packed as id << 16 | instance and
// the status (0 when the value was received and is held by the node's Panel object).
struct ParameterReadCallback
{
    void (*function)(void *context, quint64 nodeAddress, quint32 packedPid, quint32 status) = nullptr;
    void *context = nullptr;
};

class PanelParameterHooks
{
public:
    virtual ~PanelParameterHooks() = default;

    // The installed hooks, else the built-in ones that do nothing.
    static PanelParameterHooks &instance()
    {
        static PanelParameterHooks none;
        return installed() ? *installed() : none;
    }
    // Not owned; null restores the built-in ones.
    static void install(PanelParameterHooks *hooks) { installed() = hooks; }

    virtual void writePanelParameterLists(const ParameterWriteList &list, bool checkValid)
    {
        Q_UNUSED(list);
        Q_UNUSED(checkValid);
    }
    virtual void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                                     bool checkValid)
    {
        Q_UNUSED(nodes);
        Q_UNUSED(pid);
        Q_UNUSED(value);
        Q_UNUSED(checkValid);
    }
    // The read's transaction number, -1 when nothing was sent.
    virtual int readPanelParameters(quint64 nodeAddress, const std::set<PID> &pids, ParameterReadCallback callback)
    {
        Q_UNUSED(nodeAddress);
        Q_UNUSED(pids);
        Q_UNUSED(callback);
        return -1;
    }

private:
    static PanelParameterHooks *&installed()
    {
        static PanelParameterHooks *hooks = nullptr;
        return hooks;
    }
};
