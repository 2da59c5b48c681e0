#pragma once
// Where hidden-marker images leave for the panels: the panel controller's block transfer of block
// type 208 (0xD0) to one panel. The controller sends nothing for an empty payload, node address 0
// or a panel it does not know. Main thread.

#include <QByteArray>
#include <QtGlobal>

class MarkerImageSender
{
public:
    virtual ~MarkerImageSender() = default;

    virtual void sendMarkerImage(quint64 nodeAddress, const QByteArray &bytes) = 0;
};
