#pragma once
// A remote-control protocol server as the controller owns it: started and stopped by kind, and
// handed the changes that subscribed connections of it receive. The controller destroys a server
// through this base; a server that must stop first does so in its own destructor.
//
// Main thread.

#include "remote_api/controller/PathElement.h"
#include "zentavo_objects/StackingTypes.h"

#include <QJsonObject>

class ProtocolServer
{
public:
    virtual ~ProtocolServer() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() = 0;
    // Sends the change document of path to the connection with that id, when the server holds
    // such a connection.
    virtual void publish(quint16 connectionId, const RemoteApi::PathElementList &path, const QJsonObject &json) = 0;
};

// The server of kind 4, the link to the other processors of a stack: what the controller asks of
// it beyond the other servers.
class StackingServerInterface : public ProtocolServer
{
public:
    // True when the endpoint belongs to a stack group that this member follows.
    virtual bool isEndPointStacked(quint16 endPointId) = 0;
    // Stores the enabled stack groups, sends all current values and restarts the send timer.
    virtual void setEnabledGroups(const StackGroupSet &groups) = 0;
    // While leader: sends the values that changed since the last packet.
    virtual void sendChangedValues() = 0;
};
