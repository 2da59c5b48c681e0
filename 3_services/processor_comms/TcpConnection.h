#pragma once
// One TCP connection of the management protocol: its socket, read notifier, reading state and
// pairing id. A value: copies share the socket (Socket is a shared handle) and the notifier
// pointer (owned by the object that serves the connection). Passed between the transport and
// the heartbeat manager as the meta type "TcpConnection".

#include "processor_comms/PacketReader.h"

#include "os/net/Socket.h"

#include <QMetaType>
#include <QUuid>

#include <cstdint>

class QSocketNotifier;

// The descriptor of a connection's socket, used as its id. Reserved values in the operations
// that take one: SocketIds::None, All and Peer.
using SocketId = int;

namespace SocketIds {
constexpr SocketId None = -1;
constexpr SocketId All = -2;
constexpr SocketId Peer = -3; // the connected peer
} // namespace SocketIds

struct TcpConnection
{
    Socket socket;
    QSocketNotifier *notifier = nullptr;
    PacketReader reader;
    QUuid pairingId; // null until the peer announces one
    // Told apart from a later connection that reuses the descriptor.
    uint64_t serial = 0;
    // When the connection came (monotonic ms); unpaired heartbeat connections expire from it.
    uint64_t openedAtMs = 0;
};

Q_DECLARE_METATYPE(TcpConnection)
