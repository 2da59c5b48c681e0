/*
 * Ends a block transaction that got no reply by handing its callback a TimedOut result; the other
 * handlers here have empty bodies.
 */
#include "panel_comms/PanelController.h"

void PanelController::handleAnnouncement(const MacAddress &, Panel::Interface, const quint8 *, size_t) { }
void PanelController::handleParameterReply(const MacAddress &, const quint8 *, size_t, const QByteArray *,
                                           TransactionCallback, int)
{ }
void PanelController::handleBlockReply(const MacAddress &, const quint8 *, size_t, TransactionCallback) { }
void PanelController::handleBlockTimeout(NodeAddress node, TransactionCallback callback)
{
    // The node's value tells the callback whose request ended. The last field is null, so a
    // callback must look at the result before using it.
    callback.call({node.value, 0, 0, TransactionResult::TimedOut, nullptr});
}
void PanelController::checkPanelsOnline() { }
void PanelController::onBlockProgressChunk() { }
void PanelController::commitConfiguredFixtures() { }
void PanelController::onFixtureArrayChanged(Archive::ArrayChangeSignal) { }
void PanelController::stop() { }
