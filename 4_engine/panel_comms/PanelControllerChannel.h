#pragma once
// Topology discovery's frame channel over the panel controller: probes leave through the
// controller's raw interfaces and the topology frames it receives reach the discovery. The
// controller is not owned and must outlive the channel. Main thread.

#include "panel_comms/PanelController.h"

#include "../topology/TopologyFrameChannel.h"

class PanelControllerChannel : public TopologyFrameChannel
{
public:
    explicit PanelControllerChannel(PanelController &controller) : m_controller(controller) { }
    bool sendFrame(const MacAddress &destination, const Panel::Interface &through, const quint8 *frame,
                   int length) override
    {
        return m_controller.sendFrame(destination, through, frame, length);
    }
    void setTopologyHandler(TopologyHandler handler, void *context) override
    {
        m_controller.setTopologyHandler(handler, context);
    }

private:
    PanelController &m_controller;
};
