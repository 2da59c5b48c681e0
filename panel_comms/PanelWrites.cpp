// Parameter reads and writes, the staging of configured fixtures and their commit, reactions to
// changes of the fixture array, and stopping the controller.

#include "panel_comms/PanelController.h"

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
