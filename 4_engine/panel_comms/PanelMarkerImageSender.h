#pragma once
// The hidden-marker image cache's way to the panels: each image goes out as a panel image block
// (208) through the panel controller. Holds the controller weakly: once it is gone, images are
// dropped. Main thread.

#include "panel_comms/PanelController.h"
#include "video_engine/MarkerImageSender.h"

#include <QPointer>

class PanelMarkerImageSender : public MarkerImageSender
{
public:
    explicit PanelMarkerImageSender(PanelController *controller) : m_controller(controller) { }

    void sendMarkerImage(quint64 nodeAddress, const QByteArray &bytes) override
    {
        if (m_controller)
            m_controller->writePanelImage(NodeAddress(nodeAddress), bytes);
    }

private:
    QPointer<PanelController> m_controller;
};
