/*
 * Routes device requests through one replaceable object: callers ask current() and get the
 * installed operations or a built-in default, whose parameter requests are forwarded to the panel
 * hooks.
 */
#include "property_models/PanelOperations.h"

#include "mirel/PanelParameterHooks.h"

namespace {

PanelOperations defaultOperations;
PanelOperations *installedOperations = nullptr;

} // namespace

PanelOperations::~PanelOperations() = default;

void PanelOperations::readPanelParameter(quint64 nodeAddress, const PID &pid)
{
    // The callback is empty, so the caller gets no completion notice.
    PanelParameterHooks::instance().readPanelParameters(nodeAddress, {pid}, ParameterReadCallback());
}

void PanelOperations::writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                                          bool onlyKnown)
{
    PanelParameterHooks::instance().writePanelParameter(nodes, pid, value, onlyKnown);
}

void PanelOperations::writePanelParameters(const ParameterWriteList &writes, bool onlyKnown)
{
    PanelParameterHooks::instance().writePanelParameterLists(writes, onlyKnown);
}

void PanelOperations::resetPanels(const std::set<quint64> &) { }

void PanelOperations::sendRootNodeConfiguration(const std::set<quint64> &, const QByteArray &) { }

// False tells the caller that no reload was started.
bool PanelOperations::reloadFirmware(const Bitvector &)
{
    return false;
}

PanelOperations &PanelOperations::current()
{
    // Chosen on each call, so a reference kept across install() may address the previous object.
    return installedOperations ? *installedOperations : defaultOperations;
}

void PanelOperations::install(PanelOperations *operations)
{
    // Only the pointer is stored; the object must stay alive until it is replaced or null is
    // installed.
    installedOperations = operations;
}
