#pragma once
// One remote-control request as a protocol server hands it to RemoteIoController::handleOperation:
// the operation, the endpoint path, the values of a set, who subscribes, which kind of server
// received it and the client's address as that server names it (for the logs and the lock-out of
// wrong passwords). A fresh input holds no operation (255), an empty path and body, the subscriber
// {255, 65535}, no source (255) and no address.
//
// Value code, any thread; the operations run on the main thread.

#include "remote_api/controller/PathElement.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariantMap>

namespace RemoteApi {

// The operation codes; the text syntax's verbs are their names in lower case.
namespace Operation {
constexpr quint8 Get = 0;
constexpr quint8 Set = 1;
constexpr quint8 Subscribe = 2;
constexpr quint8 Unsubscribe = 3;
constexpr quint8 List = 4;
constexpr quint8 Help = 5;
constexpr quint8 None = 255;
} // namespace Operation

// The kinds of protocol server: the source of a request, the server of a subscriber and the key
// of the controller's server table. Kind 3 is not used.
namespace ServerKind {
constexpr quint8 LocalConsole = 0;
constexpr quint8 Web = 1;
constexpr quint8 Telnet = 2;
constexpr quint8 Stacking = 4; // requests of this kind come from a stacked peer
constexpr quint8 None = 255;
} // namespace ServerKind

// A client connection of one server: ordered by server kind, then by connection id.
struct Subscriber
{
    quint8 serverKind = ServerKind::None;
    quint16 connectionId = 65535;

    bool operator<(const Subscriber &other) const
    {
        return serverKind != other.serverKind ? serverKind < other.serverKind : connectionId < other.connectionId;
    }
    bool operator==(const Subscriber &other) const
    {
        return serverKind == other.serverKind && connectionId == other.connectionId;
    }
};

} // namespace RemoteApi

struct OperationInput
{
    quint8 operation = RemoteApi::Operation::None;
    RemoteApi::PathElementList path;
    QVariantMap body;
    RemoteApi::Subscriber subscriber;
    quint8 source = RemoteApi::ServerKind::None;
    QByteArray clientAddress;
};

Q_DECLARE_METATYPE(OperationInput)

namespace RemoteApi {

// Lower-cases every element and makes a braced parameter a plain element; flattens the body.
void normaliseInput(OperationInput &input);
// The body with lower-case keys; a nested map is flattened first and its entries filed under
// "key/inner key". When two entries give the same key, the later one in key order wins.
QVariantMap flattenBody(const QVariantMap &body);

} // namespace RemoteApi
