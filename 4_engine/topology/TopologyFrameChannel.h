#pragma once
// What topology discovery needs of the panel controller: sending one frame through a panel
// interface and receiving the topology frames (type 7) that come in on the panel ports. The panel
// controller implements it; tests put raw interfaces or a recorder behind it.
//
// Frames are plain byte buffers as the panel network protocol lays them out. On sending, the first
// byte of the destination address is replaced by the interface's sub-port. A received frame comes
// with its source address (first byte cleared) and the interface it came in on {receiving port,
// first byte of its source address}; it has been checked to hold at least the bytes its length
// field names. Main thread: frames are sent and delivered on the event loop of the owner.

#include "zentavo_objects/Panel.h"

#include "os/net/MacAddress.h"

#include <QtGlobal>

class TopologyFrameChannel
{
public:
    // (source address, receiving interface, frame, context)
    using TopologyHandler = void (*)(const MacAddress &source, const Panel::Interface &receivedOn, const quint8 *frame,
                                     void *context);

    virtual ~TopologyFrameChannel() = default;

    // False when the interface's port has no raw interface or the send failed.
    virtual bool sendFrame(const MacAddress &destination, const Panel::Interface &through, const quint8 *frame,
                           int length) = 0;
    // Installs the receiver of type 7 frames; a null handler drops them.
    virtual void setTopologyHandler(TopologyHandler handler, void *context) = 0;
};
