/*
 * Exchanges framed packets over a table of TCP sockets, one of which may be the connected peer. A
 * socket notifier leads through handleData and readBurst to handlePacket, which deals with
 * heartbeats, file transfer and pairing itself and passes the rest to the delegate. Sending is
 * synchronous under m_lock, and a failed send closes its connection later through the call queue.
 * waitForPacket runs a nested event loop; packets it does not need are kept in m_deferred,
 * connections held back are noted in m_parked, and both follow once the outermost wait is over.
 * The heartbeat manager lives in its own thread and is reached through its call queue.
 */
#include "processor_comms/ProcessorComms.h"

#include "processor_comms/CommMessageConduit.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/HeartbeatManager.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/PacketNames.h"
#include "processor_comms/ThreadCallQueue.h"

#include "comm/PacketFrame.h"
#include "comm/Replication.h"
#include "comm/Synchro.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"
#include "vortan_core/SoftwareWatchdog.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimerEvent>

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// Limits one activation, so that a busy connection returns to the event loop and lets timers and
// other sockets run. Frames still buffered are picked up by the queued call in resumeReading.
constexpr int PacketsPerActivation = 10;
constexpr uint64_t WatchdogKickIntervalMs = 100;
constexpr int ReceiveBufferBytes = 1048576;
constexpr int SendBufferBytes = 4194304;
constexpr int FileChunkBytes = FileChunkPacket::MaxChunkBytes;
// Also the length of the vector given to readv in sendFile, so it must stay within the system
// limit for one vectored read.
constexpr int FileChunksPerSend = 64;
// While m_systemOnly is set, packets to the peer with a type above this are dropped and still
// reported as sent.
constexpr uint16_t HighestSystemPacketType = 19;

} // namespace

// Set by the constructor and cleared by the destructor; the object built last is the one returned.
ProcessorComms *ProcessorComms::s_instance = nullptr;

ProcessorComms::ProcessorComms(ProcessorCommsDelegate *delegate, const ProcessorCommsSettings &settings,
                               QObject *parent)
    : QObject(parent), m_delegate(delegate), m_settings(settings)
{
    // Lets values of these types travel through queued signal and slot connections, which look
    // them up by name.
    qRegisterMetaType<SocketId>("SocketId");
    qRegisterMetaType<TcpConnection>("TcpConnection");
    m_calls = new ThreadCallQueue(this);
    m_heartbeat = new HeartbeatManager(this, settings);
    m_heartbeatThread = new QThread;
    m_heartbeatThread->setObjectName(QStringLiteral("Heartbeat"));
    // Moved before the thread starts, so that the manager's events are handled in the heartbeat
    // thread from the beginning.
    m_heartbeat->moveToThread(m_heartbeatThread);
    m_heartbeatThread->start(QThread::InheritPriority);
    m_conduit = std::make_unique<CommMessageConduit>(*this);
    // The conduit is the receiver of comm messages until setCommMessageReceiver puts another in
    // its place.
    m_commReceiver = m_conduit.get();
    s_instance = this;
}

ProcessorComms::~ProcessorComms()
{
    // Replication must not send through the conduit once it is gone.
    if (Comm::Replication::instance().conduit() == m_conduit.get())
        Comm::detachMessageConduit();
    // Needs the heartbeat thread still running, because stop has the manager close its connections
    // there.
    stop();
    HeartbeatManager *heartbeat = m_heartbeat;
    heartbeat->calls().invoke([heartbeat] { heartbeat->shutdown(); });
    m_heartbeatThread->quit();
    // The manager may be deleted from this thread only after its own thread has ended, when no
    // event of it can be running.
    m_heartbeatThread->wait();
    delete m_heartbeat;
    delete m_heartbeatThread;
    if (s_instance == this)
        s_instance = nullptr;
}

ProcessorComms *ProcessorComms::instance()
{
    return s_instance;
}

// Does nothing without an instance. The destructor calls stop a second time, so stop must bear
// being run on an empty table.
void ProcessorComms::destroyInstance()
{
    ProcessorComms *comms = s_instance;
    if (!comms)
        return;
    comms->stop();
    delete comms;
    s_instance = nullptr;
}

// Empty because the constructor already starts the heartbeat thread and connections come in
// through addConnection.
void ProcessorComms::start() { }

// Closes the connections in one go. Unlike closeConnection it does not call connectionClosed on
// the delegate for each of them, and it does not emit peerChanged.
void ProcessorComms::stop()
{
    HeartbeatManager *heartbeat = m_heartbeat;
    heartbeat->calls().invoke([heartbeat] { heartbeat->closeConnections(); });
    {
        std::lock_guard<RecursiveMutex> lock(m_lock);
        for (auto &[id, connection] : m_connections) {
            if (connection.notifier) {
                connection.notifier->setEnabled(false);
                // Deleted later rather than at once, since stop may be reached from a handler that
                // this very notifier started.
                connection.notifier->deleteLater();
            }
            connection.socket.close();
        }
        m_connections.clear();
        m_peer = SocketIds::None;
        m_systemOnly = false;
    }
    m_conduit->forgetPending();
    // Must come before the flag below is cleared: stopHeartbeatTimer returns at once when
    // m_heartbeatOnConnection is false and would leave the timer running.
    stopHeartbeatTimer();
    m_heartbeatOnConnection = false;
    m_deferred.clear();
    m_deferredBytes = 0;
    m_parked.clear();
}

// Takes an accepted socket into the table under its descriptor number and begins to watch it for
// data. An invalid socket is ignored.
void ProcessorComms::addConnection(const Socket &accepted)
{
    Socket socket = accepted;
    if (!socket.isValid())
        return;
    // Sending relies on this: sendBytes expects partial sends and does its waiting itself, within
    // a time limit, while it holds m_lock.
    socket.setOptions(SocketOption::NonBlocking, 1);
    const int id = socket.handle();
    // A refused buffer size is only noted; the connection works with the system's default.
    if (setsockopt(id, SOL_SOCKET, SO_RCVBUF, &ReceiveBufferBytes, sizeof ReceiveBufferBytes) != 0)
        qDebug("Failed to set raw socket rcv buf");
    if (setsockopt(id, SOL_SOCKET, SO_SNDBUF, &SendBufferBytes, sizeof SendBufferBytes) != 0)
        qDebug("Failed to set raw socket snd buf");

    auto *notifier = new QSocketNotifier(id, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, id] { handleData(id); });

    std::lock_guard<RecursiveMutex> lock(m_lock);
    TcpConnection &connection = m_connections[id];
    connection = TcpConnection();
    connection.socket = socket;
    connection.notifier = notifier;
    // The system hands out descriptor numbers again after a close. Code that comes back to a
    // connection later compares the serial to tell it from a newer one with the same number.
    connection.serial = m_nextSerial++;
    connection.openedAtMs = monotonicMs();
}

// Switching on goes through resumeReading, so that frames already buffered are not left lying. A
// socket that is no longer in the table is ignored.
void ProcessorComms::setNotifierEnabled(SocketId socketId, bool enabled)
{
    std::lock_guard<RecursiveMutex> lock(m_lock);
    const auto found = m_connections.find(socketId);
    if (found == m_connections.end() || !found->second.notifier)
        return;
    if (enabled)
        resumeReading(socketId, found->second);
    else
        found->second.notifier->setEnabled(false);
}

// The caller must hold m_lock and pass an entry that has a notifier.
void ProcessorComms::resumeReading(SocketId socketId, TcpConnection &connection)
{
    // Switched on before the call is queued, because the queued call gives up when it finds the
    // notifier disabled.
    connection.notifier->setEnabled(true);
    if (!connection.reader.hasBufferedFrame())
        return;
    // Frames read ahead wait in the reader, not in the socket: the notifier would not see them.
    const uint64_t serial = connection.serial;
    // Queued and not called directly: the caller holds m_lock and may itself be inside readBurst
    // for this socket. The serial is checked again when the call runs, since the connection may
    // have closed by then.
    QMetaObject::invokeMethod(
        this,
        [this, socketId, serial] {
            {
                // The lock ends with this block, so handleData starts without it.
                std::lock_guard<RecursiveMutex> lock(m_lock);
                const auto found = m_connections.find(socketId);
                if (found == m_connections.end() || found->second.serial != serial ||
                    !found->second.notifier->isEnabled())
                    return; // closed, or not to be read now
            }
            handleData(socketId);
        },
        Qt::QueuedConnection);
}

// Entry point for a readable socket. m_reading marks that a packet is being handled further up the
// stack, and m_waitLoop that a nested wait is running; together they decide whether to read now,
// park the connection, or read and keep what the wait does not need.
void ProcessorComms::handleData(SocketId socketId)
{
    const bool duringWait = m_waitLoop != nullptr;
    if (m_reading && !duringWait) {
        // A packet is being handled and no wait runs: this connection is read afterwards.
        parkConnection(socketId);
        return;
    }
    // A call made from a wait inside a handler is not the outer one. It leaves the kept packets
    // and parked connections to the call that is.
    const bool outer = !m_reading;
    m_reading = true;
    readBurst(socketId, duringWait);
    if (!outer)
        return;
    m_reading = false;
    // A wait started outside a packet handler also gets here as the outer call. Its kept packets
    // must stay until it ends, and waitForPacket then arranges for them.
    if (!m_waitLoop) {
        dispatchDeferred();
        releaseParkedConnections();
    }
}

// Reads and handles up to PacketsPerActivation frames of one connection. m_lock is held while the
// table and the reader are used and released around each handler, so the entry must be looked up
// anew after every packet.
void ProcessorComms::readBurst(SocketId socketId, bool duringWait)
{
    std::unique_lock<RecursiveMutex> lock(m_lock);
    auto found = m_connections.find(socketId);
    if (found == m_connections.end())
        return;
    const uint64_t serial = found->second.serial;
    // Off for the whole burst, so that an event loop run by a handler does not enter this socket
    // again. waitForPacket switches it on deliberately when it needs to.
    found->second.notifier->setEnabled(false);
    const SocketId previousBurst = m_burstSocket;
    // Tells waitForPacket which connection's handler is running, so that it can switch that
    // notifier off again afterwards. A burst inside a wait leaves the outer burst's value in
    // place.
    if (!duringWait)
        m_burstSocket = socketId;
    uint64_t notedMs = monotonicMs();
    bool enableAgain = true;

    for (int count = 0; count < PacketsPerActivation; ++count) {
        TcpConnection &connection = found->second;
        std::unique_ptr<ProcessorCommsPacket> packet;
        // False means that the connection failed. True with no packet means that no complete frame
        // has arrived yet, which ends the burst normally.
        if (!connection.reader.readPacket(connection.socket, packet)) {
            lock.unlock();
            m_burstSocket = previousBurst;
            onSocketError(socketId, connection.reader.lastError(),
                          QString::asprintf("[Local]Error while reading a packet on socket %d\n", socketId));
            return;
        }
        if (!packet)
            break;
        // This packet marks the connection as one for the heartbeat manager. The burst ends here
        // without switching the notifier on, since the entry leaves the table.
        if (packet->type() == HeartbeatCommsIdPacket::PacketType) {
            lock.unlock();
            m_burstSocket = previousBurst;
            handOverToHeartbeatManager(socketId);
            return;
        }
        // Noted while the lock is still held and before another burst can move the reader on to a
        // further frame.
        const uint32_t frameBytes = connection.reader.lastFrameBytes();
        // Handlers may take long or run a nested event loop; other threads can use the table in
        // the meantime.
        lock.unlock();

        // Packets the wait does not need keep their order in m_deferred, and their frame sizes add
        // up towards maxDeferredBytes.
        if (duringWait && !handledDuringWait(*packet)) {
            deferPacket(socketId, serial, std::move(packet));
            m_deferred.back().bytes = frameBytes;
            m_deferredBytes += frameBytes;
        } else {
            if (packetDebugLevel >= 2)
                logTrace(0, "[Local]Processing %s\n", packetName(unsigned(packet->type())));
            handlePacket(socketId, *packet);
            packet.reset();
            // Packets kept while this packet's handler waited follow it now.
            if (!duringWait)
                dispatchDeferred();
        }
        // A burst of slow handlers could otherwise keep the watchdog unserved until the event loop
        // is reached again.
        if (monotonicMs() - notedMs > WatchdogKickIntervalMs) {
            kickWatchdog(0);
            notedMs = monotonicMs();
        }

        lock.lock();
        found = m_connections.find(socketId);
        // The handler may have closed this connection, and a new one may already have the same
        // number. Either way the old iterator must not be used and the new connection is not this
        // burst's to continue.
        if (found == m_connections.end() || found->second.serial != serial) {
            if (packetDebugLevel >= 1)
                logTrace(0, "[Local]Socket was closed while processing a packet\n");
            m_burstSocket = previousBurst;
            return;
        }
        // Whatever the packet was, it shows that the peer is alive, so the count of missed
        // heartbeats begins again.
        if (socketId == m_peer)
            restartHeartbeatTimer();
        if (duringWait && m_deferredBytes > m_settings.maxDeferredBytes) {
            // Enough is kept: this connection waits in the socket until the wait ends.
            enableAgain = false;
            m_parked.insert(socketId);
            break;
        }
    }
    m_burstSocket = previousBurst;
    // A connection that was parked stays off; releaseParkedConnections switches it on again.
    if (enableAgain && !m_parked.count(socketId))
        resumeReading(socketId, found->second);
}

// Chooses what a wait lets through: the awaited packet, heartbeats, pairing ids and comm messages.
// File chunks are not among them, so a file arriving during a wait is kept and counts against the
// limit on deferred bytes.
bool ProcessorComms::handledDuringWait(const ProcessorCommsPacket &packet) const
{
    const int type = packet.type();
    return type == m_awaitedType || type == HeartbeatRequestPacket::PacketType ||
        type == HeartbeatResponsePacket::PacketType || type == RemoteIdPacket::PacketType ||
        type == CommMessagePacket::PacketType;
}

// Stores a size of 0; readBurst fills in the frame size right after, and dispatchDeferred
// subtracts it from the total again.
void ProcessorComms::deferPacket(SocketId socket, uint64_t serial, std::unique_ptr<ProcessorCommsPacket> packet)
{
    m_deferred.push_back(DeferredPacket{socket, serial, 0, std::move(packet)});
}

// Hands the kept packets on in the order they arrived. A handler called from here may wait and so
// add more to the end of the queue, which the same loop then reaches.
void ProcessorComms::dispatchDeferred()
{
    if (m_dispatching)
        return; // the dispatch under way goes on with the packets kept meanwhile
    m_dispatching = true;
    const bool wasReading = m_reading;
    // Makes handleData park other connections while a kept packet is handled, also when this runs
    // from the event loop and not from a burst.
    m_reading = true;
    while (!m_deferred.empty() && !m_waitLoop) {
        // Taken out of the queue before handling, because the handler may wait and change the
        // queue.
        DeferredPacket entry = std::move(m_deferred.front());
        m_deferred.pop_front();
        m_deferredBytes -= entry.bytes;
        {
            std::lock_guard<RecursiveMutex> lock(m_lock);
            const auto found = m_connections.find(entry.socket);
            if (found == m_connections.end() || found->second.serial != entry.serial)
                continue; // its connection closed meanwhile
        }
        handlePacket(entry.socket, *entry.packet);
    }
    m_reading = wasReading;
    m_dispatching = false;
}

// Holds a connection back until releaseParkedConnections. Its data stays in the socket or the
// reader meanwhile.
void ProcessorComms::parkConnection(SocketId socketId)
{
    setNotifierEnabled(socketId, false);
    m_parked.insert(socketId);
}

void ProcessorComms::releaseParkedConnections()
{
    const std::set<SocketId> parked = std::move(m_parked);
    // The content of a set that was moved from is unspecified, so it is emptied explicitly.
    m_parked.clear();
    for (SocketId socketId : parked)
        setNotifierEnabled(socketId, true);
}

// Takes the connection out of the table without closing its socket and gives it to the heartbeat
// thread. The delegate is not told, since nothing was closed.
void ProcessorComms::handOverToHeartbeatManager(SocketId socketId)
{
    TcpConnection connection;
    {
        std::lock_guard<RecursiveMutex> lock(m_lock);
        const auto found = m_connections.find(socketId);
        if (found == m_connections.end())
            return;
        connection = found->second;
        m_connections.erase(found);
    }
    m_parked.erase(socketId);
    connection.notifier->setEnabled(false);
    // The notifier belongs to this object and its thread, so it does not travel along. The pointer
    // is cleared before the connection is passed on.
    connection.notifier->deleteLater();
    connection.notifier = nullptr;
    HeartbeatManager *heartbeat = m_heartbeat;
    heartbeat->calls().invoke([heartbeat, connection] { heartbeat->transferTcpConnection(connection); });
}

// Ends a transfer under way as failed, or does nothing when there is none. The state is reset
// before the delegate is told, so a nested call finds nothing left to end.
void ProcessorComms::abandonFileReceive()
{
    if (m_fileRemaining == 0 && m_fileSocket == SocketIds::None)
        return;
    m_fileSocket = SocketIds::None;
    m_fileRemaining = 0;
    m_delegate->endFileReceive(false);
}

// Sorts a packet in stages: first the one a wait is for, then those handled here, then the rest,
// which go to the delegate.
void ProcessorComms::handlePacket(SocketId sender, const ProcessorCommsPacket &packet)
{
    const int type = packet.type();
    // The awaited packet ends the wait and goes no further; only a prompt response has its answer
    // passed on. Type 0 stands for no wait.
    if (type == m_awaitedType && m_awaitedType != 0) {
        m_awaitedReceived = true;
        if (packetDebugLevel >= 2)
            logTrace(0, "[Local]%s was acknowledged\n", packetName(unsigned(type)));
        if (type == PromptMessageResponsePacket::PacketType)
            m_delegate->handlePromptResponse(static_cast<const PromptMessageResponsePacket &>(packet).answer);
        if (m_waitLoop)
            m_waitLoop->exit(0);
        return;
    }
    switch (type) {
    case HeartbeatResponsePacket::PacketType:
        return; // every packet from the peer restarts the heartbeat timer anyway
    case FileChunkPacket::PacketType: {
        // Chunks left over from a refused or abandoned transfer, or sent on another connection,
        // are ignored.
        if (m_fileRemaining == 0 || sender != m_fileSocket)
            return;
        const auto &chunk = static_cast<const FileChunkPacket &>(packet);
        const uint32_t length = uint32_t(chunk.data.size());
        if (chunk.chunkIndex == m_fileChunkIndex) {
            ++m_fileChunkIndex;
            // Checked before the subtraction, which would wrap round below zero: with 100 bytes
            // remaining, a chunk of 150 ends the transfer as failed. So does a chunk out of
            // sequence or one the delegate refuses.
            if (length <= m_fileRemaining && m_delegate->receiveFileChunk(chunk.data.constData(), length)) {
                m_fileRemaining -= length;
                if (m_fileRemaining == 0) {
                    // Cleared first, so that abandonFileReceive called during endFileReceive does
                    // not report the finished file as failed.
                    m_fileSocket = SocketIds::None;
                    m_delegate->endFileReceive(true);
                }
                return;
            }
        }
        abandonFileReceive();
        return;
    }
    case HeartbeatRequestPacket::PacketType:
        if (heartbeatDebugLevel >= 2)
            logTrace(0, "[Local]Got heartbeat request\n");
        if (sender == connectedPeer())
            sendPacket(sender, HeartbeatResponsePacket(), PacketTimeoutMs);
        return;
    case FileHeaderPacket::PacketType: {
        // An unfinished transfer is reported as failed before the state of the next one replaces
        // its own.
        abandonFileReceive();
        if (sender != connectedPeer())
            return;
        const auto &header = static_cast<const FileHeaderPacket &>(packet);
        m_fileSocket = sender;
        m_fileChunkIndex = 0;
        m_fileRemaining = header.fileSize;
        // The state is already set when the delegate is asked. If it refuses, the remainder goes
        // back to 0 and the chunks that follow are ignored.
        if (!m_delegate->beginFileReceive(header.fileType, header.fileName, header.fileSize, header.extraData)) {
            m_fileSocket = SocketIds::None;
            m_fileRemaining = 0;
        }
        return;
    }
    case CommMessagePacket::PacketType: {
        const auto &message = static_cast<const CommMessagePacket &>(packet);
        bool fromPeer = false;
        {
            std::lock_guard<RecursiveMutex> lock(m_lock);
            // Comm messages count only from the peer, and not while it is limited to system
            // packets. The lock is released before the receiver is called.
            fromPeer = m_peer != SocketIds::None && sender == m_peer && !m_systemOnly;
        }
        if (m_commReceiver && fromPeer)
            m_commReceiver->receive(message.messageId, message.totalLength, message.data);
        return;
    }
    case RemoteIdPacket::PacketType: {
        std::lock_guard<RecursiveMutex> lock(m_lock);
        const auto found = m_connections.find(sender);
        // Read by setConnectedPeer to choose the kind of heartbeat, so it has to be known by the
        // time the connection becomes the peer.
        if (found != m_connections.end())
            found->second.pairingId = static_cast<const RemoteIdPacket &>(packet).pairingId;
        return;
    }
    default:
        break;
    }
    // Other packets from the file's sender must not come between its chunks unless they are
    // expressly allowed. The transfer ends, but the packet itself still reaches the delegate.
    if (m_fileRemaining != 0 && sender == m_fileSocket && !allowedDuringFileTransfer(packet)) {
        logMessage(LogPriorities::Critical, "Interleaved comms detected (%s) - aborting current file receive\n",
                   packetName(unsigned(type)));
        abandonFileReceive();
    }
    m_delegate->handleProcessorCommsPacket(sender, packet);
}

// Frames the packet and sends it to one connection, the peer or all connections. Sending to the
// peer when there is none counts as success; an unknown socket or a packet that gives no frame
// counts as failure.
bool ProcessorComms::sendPacket(SocketId target, const ProcessorCommsPacket &packet, int timeoutMs)
{
    const QByteArray frame = packetToByteArray(packet);
    if (frame.isEmpty())
        return false;
    if (packetDebugLevel >= packetLogClass(unsigned(packet.type())))
        logTrace(0, "[Local]Sending packet %s size %d\n", packetName(unsigned(packet.type())), int(frame.size()));

    // Held until the whole frame is out, so that frames sent from different threads do not mix in
    // one stream.
    std::lock_guard<RecursiveMutex> lock(m_lock);
    if (target == SocketIds::All) {
        for (auto &entry : m_connections)
            sendBytes(entry.second, frame, timeoutMs);
        // Single failures do not show in the result; sendBytes posts the closing of each
        // connection that failed.
        return true;
    }
    if (target == SocketIds::None)
        return false;
    if (target == SocketIds::Peer) {
        // With a system-only peer, type 19 is sent, while type 144 is dropped and reported as
        // sent.
        if (m_peer == SocketIds::None || (m_systemOnly && packet.type() > HighestSystemPacketType))
            return true;
        target = m_peer;
    }
    const auto found = m_connections.find(target);
    if (found == m_connections.end())
        return false;
    return sendBytes(found->second, frame, timeoutMs);
}

// Frames the packet once for all targets. These must be real socket ids, since Peer and All are
// not resolved here, and targets no longer connected are skipped.
void ProcessorComms::broadcastPacket(const std::set<SocketId> &targets, const ProcessorCommsPacket &packet,
                                     int timeoutMs)
{
    const QByteArray frame = packetToByteArray(packet);
    if (frame.isEmpty())
        return;
    if (packetDebugLevel >= packetLogClass(unsigned(packet.type())))
        logTrace(0, "[Local]Sending broadcast packet %s size %d\n", packetName(unsigned(packet.type())),
                 int(frame.size()));
    std::lock_guard<RecursiveMutex> lock(m_lock);
    for (SocketId target : targets) {
        const auto found = m_connections.find(target);
        if (found != m_connections.end())
            sendBytes(found->second, frame, timeoutMs);
    }
}

// Takes bytes that are already framed; packetType serves only the system-only check. The time
// limit applies to each wait for the socket and not to the sum of them.
bool ProcessorComms::sendFramesToPeer(int packetType, const QByteArray &frames, int timeoutMs)
{
    std::lock_guard<RecursiveMutex> lock(m_lock);
    if (m_peer == SocketIds::None || (m_systemOnly && packetType > HighestSystemPacketType))
        return true;
    const auto found = m_connections.find(m_peer);
    if (found == m_connections.end())
        return false;
    return sendBytes(found->second, frames, timeoutMs, SendBudget::PerWait);
}

bool ProcessorComms::sendFileFrames(SocketId target, const QByteArray &frames)
{
    std::lock_guard<RecursiveMutex> lock(m_lock);
    const auto found = m_connections.find(target);
    if (found == m_connections.end())
        return false;
    return sendBytes(found->second, frames, FileSendReadyTimeoutMs, SendBudget::PerWait);
}

// The caller must hold m_lock. Sends what the socket accepts and waits for room for the rest. With
// SendBudget::PerWait each wait gets the full timeoutMs; otherwise all waits share it.
bool ProcessorComms::sendBytes(TcpConnection &connection, const QByteArray &frame, int timeoutMs, SendBudget budget)
{
    const SocketAddress peer = connection.socket.peerAddress();
    if (peer.address() == 0 || peer.port() == 0)
        return false;
    const size_t total = size_t(frame.size());
    size_t sent = 0;
    ssize_t result = connection.socket.send(frame.constData(), total);
    bool failed = result < 0;
    // The error of the call that failed; a wait that ran out is a time-out.
    int error = failed ? errno : 0;
    if (!failed) {
        sent = size_t(result);
        int budgetMs = timeoutMs;
        uint64_t notedMs = monotonicMs();
        while (sent < total) {
            if (packetDebugLevel >= 2)
                logTrace(0, "[Local]Only sent %d of %d bytes - waiting for %dms\n", int(sent), int(total), budgetMs);
            // A used-up budget is treated as a wait that ran out, without asking the socket again.
            const int writable = budgetMs <= 0 ? 0 : connection.socket.waitWritable(budgetMs);
            if (writable <= 0) {
                failed = true;
                error = writable < 0 ? errno : ETIMEDOUT;
                break;
            }
            result = connection.socket.send(frame.constData() + sent, total - sent);
            if (result < 0) {
                failed = true;
                error = errno;
                break;
            }
            sent += size_t(result);
            if (budget == SendBudget::PerWait)
                continue;
            const uint64_t nowMs = monotonicMs();
            // With a budget of 500 ms and 200 ms gone, 300 ms are left. If the next round takes
            // 800 ms, only 300 are subtracted, so the budget ends at 0 and not below.
            budgetMs -= int(std::min<uint64_t>(nowMs - notedMs, uint64_t(budgetMs)));
            notedMs = nowMs;
        }
    }
    if (!failed)
        return true;
    const SocketId id = connection.socket.handle();
    const quint64 serial = connection.serial;
    const QString message = QString::asprintf(
        "[Local]Failed to send all of the data on socket %d - sent %d of %d bytes\n", id, int(sent), int(total));
    // The connection has to be closed, as part of a frame may be out and the stream cannot be
    // continued. It is posted because callers hold m_lock and may be walking through
    // m_connections, from which closing removes the entry.
    m_calls->post([this, id, serial, error, message] { onSendFailed(id, serial, error, message); });
    return false;
}

void ProcessorComms::onSendFailed(SocketId socketId, quint64 serial, int error, const QString &extra)
{
    {
        std::lock_guard<RecursiveMutex> lock(m_lock);
        const auto found = m_connections.find(socketId);
        if (found == m_connections.end() || found->second.serial != serial)
            return; // that connection is gone already; the descriptor may name a new one
    }
    // Called without the lock, since closing the connection calls the delegate.
    onSocketError(socketId, error, extra);
}

// Holds m_lock for the whole wait, so other threads that need the table wait too. Without a
// matching connection it returns false at once.
bool ProcessorComms::waitForSendReady(SocketId target, int timeoutMs)
{
    std::lock_guard<RecursiveMutex> lock(m_lock);
    if (target == SocketIds::Peer)
        target = m_peer;
    const auto found = m_connections.find(target);
    if (found == m_connections.end())
        return false;
    if (found->second.socket.waitWritable(timeoutMs) > 0)
        return true;
    if (packetDebugLevel >= 2)
        logTrace(0, "Timed out while waiting until ready to send - timeout: %d\n", timeoutMs);
    return false;
}

// Runs a nested event loop until a packet of this type arrives or the time is up, and returns
// whether it arrived. A timeoutMs of 0 or less sets no time limit.
bool ProcessorComms::waitForPacket(int type, int timeoutMs)
{
    // Waits can nest, because a handler run by this loop may wait as well. The state of the outer
    // wait is put back at the end.
    const int previousType = m_awaitedType;
    QEventLoop *previousLoop = m_waitLoop;
    const int previousTimer = m_waitTimer;
    const bool previousReceived = m_awaitedReceived;

    m_awaitedType = type;
    m_awaitedReceived = false;
    QEventLoop loop;
    m_waitLoop = &loop;
    m_waitTimer = timeoutMs > 0 ? startTimer(timeoutMs, Qt::CoarseTimer) : 0;
    if (packetDebugLevel >= 2)
        logTrace(0, "[Local]Waiting for %s\n", packetName(unsigned(type)));

    // Every connection may be read while the wait runs, the one whose packet is being handled too.
    if (m_deferredBytes <= m_settings.maxDeferredBytes)
        m_parked.clear();
    {
        std::lock_guard<RecursiveMutex> lock(m_lock);
        for (auto &entry : m_connections) {
            if (!m_parked.count(entry.first) && entry.second.notifier)
                resumeReading(entry.first, entry.second);
        }
    }

    // User input stays queued until the wait is over, so the user cannot start another action in
    // the middle of this one.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (m_waitTimer)
        killTimer(m_waitTimer);
    const bool received = m_awaitedReceived;
    if (!received && packetDebugLevel >= 2)
        logTrace(0, "[Local]Timed out while waiting for %s\n", packetName(unsigned(type)));
    m_awaitedType = previousType;
    m_waitLoop = previousLoop;
    m_waitTimer = previousTimer;
    m_awaitedReceived = previousReceived;

    if (!m_waitLoop) {
        // The wait had switched on the connection whose handler is still running. It goes off
        // again until its burst finishes and resumes reading itself.
        if (m_burstSocket != SocketIds::None)
            setNotifierEnabled(m_burstSocket, false);
        if (!m_reading && !m_dispatchQueued && (!m_deferred.empty() || !m_parked.empty())) {
            // The wait ran outside any packet handler: what it kept follows from the event loop.
            m_dispatchQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_dispatchQueued = false;
                    // Whatever is running by then sees to the kept packets itself: handleData when
                    // its burst ends, or the wait by queueing this call again.
                    if (m_reading || m_waitLoop)
                        return;
                    dispatchDeferred();
                    releaseParkedConnections();
                },
                Qt::QueuedConnection);
        }
    }
    return received;
}

// Makes a connection the peer, or leaves none with SocketIds::None. If the socket is the peer
// already, nothing changes, systemOnly included.
void ProcessorComms::setConnectedPeer(SocketId socket, bool systemOnly)
{
    if (socket == connectedPeer())
        return;
    HeartbeatManager *heartbeat = m_heartbeat;
    heartbeat->calls().post([heartbeat] { heartbeat->setConnectedPeer(QUuid()); });
    // Has to run while m_heartbeatOnConnection still describes the old peer, for the same reason
    // as in stop.
    stopHeartbeatTimer();
    {
        std::lock_guard<RecursiveMutex> lock(m_lock);
        m_peer = socket;
        m_systemOnly = systemOnly;
    }
    m_conduit->forgetPending();
    if (socket == SocketIds::None) {
        m_heartbeatOnConnection = false;
    } else {
        const QUuid id = pairingId(socket);
        // Without a pairing id the heartbeat runs on this connection, driven by the timer here.
        // With one, the heartbeat manager looks after the connection paired with it.
        if (id.isNull()) {
            m_heartbeatOnConnection = true;
            startHeartbeatTimer();
        } else {
            m_heartbeatOnConnection = false;
            heartbeat->calls().post([heartbeat, id] { heartbeat->setConnectedPeer(id); });
        }
    }
    handlePeerChange();
    emit peerChanged();
}

bool ProcessorComms::isPeerConnected() const
{
    return connectedPeer() != SocketIds::None;
}

SocketId ProcessorComms::connectedPeer() const
{
    std::lock_guard<RecursiveMutex> lock(m_lock);
    return m_peer;
}

void ProcessorComms::handlePeerChange()
{
    abandonFileReceive();
}

// Null both for an unknown socket and for a connection that has not announced an id.
QUuid ProcessorComms::pairingId(SocketId socket) const
{
    std::lock_guard<RecursiveMutex> lock(m_lock);
    const auto found = m_connections.find(socket);
    return found == m_connections.end() ? QUuid() : found->second.pairingId;
}

SocketId ProcessorComms::socketForPairingId(const QUuid &pairingId) const
{
    // Connections without an announced id hold a null one, so a search for null would match the
    // first of them.
    if (pairingId.isNull())
        return SocketIds::None;
    std::lock_guard<RecursiveMutex> lock(m_lock);
    for (const auto &[id, connection] : m_connections) {
        if (connection.pairingId == pairingId)
            return id;
    }
    return SocketIds::None;
}

bool ProcessorComms::checkHeartbeatConnectionExists(SocketId socket)
{
    const QUuid id = pairingId(socket);
    bool exists = false;
    HeartbeatManager *heartbeat = m_heartbeat;
    // The result is written through a reference to a local variable, which works because invoke
    // returns only after the call has run.
    heartbeat->calls().invoke([heartbeat, id, &exists] { exists = heartbeat->checkHeartbeatConnectionExists(id); });
    return exists;
}

// Closes one connection and what hangs on it: its parking, a file being received on it and its
// paired heartbeat connection. m_peer is left as it is; setConnectedPeer and stop change it.
void ProcessorComms::closeConnection(SocketId socket)
{
    if (socket == SocketIds::Peer)
        socket = connectedPeer();
    if (socket < 0)
        return;
    {
        std::lock_guard<RecursiveMutex> lock(m_lock);
        if (!m_connections.count(socket))
            return;
    }
    // Told while the connection is still in the table, so that the delegate can look it up, and
    // without the lock. The delegate may close the connection itself, hence the second search
    // below.
    m_delegate->connectionClosed(socket);
    QUuid pairing;
    {
        std::lock_guard<RecursiveMutex> lock(m_lock);
        const auto found = m_connections.find(socket);
        if (found == m_connections.end())
            return;
        // The notifier may be the one whose activation is running: it goes later.
        found->second.notifier->setEnabled(false);
        found->second.notifier->deleteLater();
        found->second.socket.close();
        pairing = found->second.pairingId;
        m_connections.erase(found);
    }
    // Otherwise a later connection with the same descriptor number would count as parked from its
    // start.
    m_parked.erase(socket);
    if (socket == m_fileSocket)
        abandonFileReceive();
    if (!pairing.isNull()) {
        HeartbeatManager *heartbeat = m_heartbeat;
        heartbeat->calls().post([heartbeat, pairing] { heartbeat->cleanupConnectionUsingPairingId(pairing); });
    }
}

void ProcessorComms::cleanupConnectionUsingPairingId(const QUuid &pairingId)
{
    if (pairingId.isNull())
        return; // a pairing that was never announced pairs nothing
    closeConnection(socketForPairingId(pairingId));
}

// Error 0 stands for an orderly close by the other end. The connection is closed in either case;
// only the log differs.
void ProcessorComms::onSocketError(SocketId socketId, int error, const QString &extra)
{
    if (error == 0) {
        logQString(LogPriorities::Debug, tr("The connection on socket %1 was closed by the other end").arg(socketId));
    } else {
        logQString(
            LogPriorities::Debug,
            tr("A network error occurred: %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error))));
        logQString(LogPriorities::Debug, extra);
    }
    if (packetDebugLevel >= 1)
        logTrace(0, "[Local]Error %d on socket %d - cleaning up\n", error, socketId);
    closeConnection(socketId);
}

Socket ProcessorComms::connectionSocket(SocketId socket) const
{
    std::lock_guard<RecursiveMutex> lock(m_lock);
    const auto found = m_connections.find(socket);
    return found == m_connections.end() ? Socket() : found->second.socket;
}

SocketId ProcessorComms::socketForAddress(const SocketAddress &address) const
{
    std::lock_guard<RecursiveMutex> lock(m_lock);
    for (const auto &[id, connection] : m_connections) {
        if (connection.socket.peerAddress() == address)
            return id;
    }
    return SocketIds::None;
}

// Returns a copy, so the caller can close connections while going through it.
std::set<SocketId> ProcessorComms::connections() const
{
    std::lock_guard<RecursiveMutex> lock(m_lock);
    std::set<SocketId> ids;
    for (const auto &entry : m_connections)
        ids.insert(entry.first);
    return ids;
}

// Replaces the conduit as receiver. The pointer is not owned, and with null incoming comm messages
// are dropped.
void ProcessorComms::setCommMessageReceiver(CommMessageReceiver *receiver)
{
    m_commReceiver = receiver;
}

uint16_t ProcessorComms::startHeartbeatListening(uint16_t startPort, uint16_t endPort)
{
    uint16_t port = 0;
    HeartbeatManager *heartbeat = m_heartbeat;
    heartbeat->calls().invoke(
        [heartbeat, startPort, endPort, &port] { port = heartbeat->startListening(startPort, endPort); });
    return port;
}

void ProcessorComms::stopHeartbeatListening()
{
    HeartbeatManager *heartbeat = m_heartbeat;
    heartbeat->calls().invoke([heartbeat] { heartbeat->stopListening(); });
}

// Sends a header and then the file in batches of chunks, blocking until it is done, fails or is
// cancelled. Returns true only when the announced size has been sent in full.
bool ProcessorComms::sendFile(SocketId target, uint8_t fileType, const QString &path, const QByteArray &extra,
                              ProgressReporter *progress)
{
    QFile file(path);
    // An empty file is refused: the receiving side in handlePacket finishes a transfer only when a
    // chunk brings the remainder to 0.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() == 0)
        return false;
    if (file.size() > qint64(0xFFFFFFFFu)) {
        // The header announces the size in 32 bits.
        logMessage(LogPriorities::Error, "File %s not sent: %lld bytes do not fit the file header\n",
                   qPrintable(QFileInfo(path).fileName()), static_cast<long long>(file.size()));
        return false;
    }
    // Resolved once, so that header and chunks go to the same connection even if the peer changes
    // meanwhile.
    if (target == SocketIds::Peer)
        target = connectedPeer();

    FileHeaderPacket header;
    header.fileType = fileType;
    header.fileName = QFileInfo(path).fileName();
    header.fileSize = quint32(file.size());
    header.extraData = extra;
    if (!sendPacket(target, header, PacketTimeoutMs))
        return false;

    if (progress) {
        progress->resetCancel();
        progress->beginStage(uint64_t(file.size()));
    }
    // Missed heartbeats must not count while the chunks go out. The timer starts again after the
    // loop, whichever way that ends.
    stopHeartbeatTimer();
    // The file's chunks are framed behind each other and sent in one call; the peer reads the same
    // frames as from one send per chunk. One vectored read puts each chunk's data straight behind
    // its header, so the data is not copied on the way. A peer that takes nothing for the
    // send-ready time fails the transfer.
    constexpr int ChunkFrameBytes = FileChunkHeaderBytes + FileChunkBytes;
    bool ok = true;
    QByteArray frames(FileChunksPerSend * ChunkFrameBytes, Qt::Uninitialized);
    iovec chunkData[FileChunksPerSend];
    // Each entry points past the gap for its chunk's header. The pointers hold only as long as
    // frames is neither resized nor shared.
    for (int chunk = 0; chunk < FileChunksPerSend; ++chunk)
        chunkData[chunk] = {frames.data() + chunk * ChunkFrameBytes + FileChunkHeaderBytes, size_t(FileChunkBytes)};
    uint16_t chunkIndex = 0;
    uint64_t sentBytes = 0;
    const uint64_t announced = header.fileSize;
    while (sentBytes < announced) {
        // Never more than the header announced, should the file grow meanwhile.
        const uint64_t left = announced - sentBytes;
        // Rounds up. With C for FileChunkBytes, 2C + 10 bytes left give 3 chunks, the last of 10
        // bytes; 100C bytes left give 64 chunks, the last a full C.
        const int chunks = int(std::min<uint64_t>(FileChunksPerSend, (left + FileChunkBytes - 1) / FileChunkBytes));
        const size_t last = size_t(std::min<uint64_t>(FileChunkBytes, left - uint64_t(chunks - 1) * FileChunkBytes));
        chunkData[chunks - 1].iov_len = last;
        ssize_t got = 0;
        do
            got = ::readv(file.handle(), chunkData, chunks);
        while (got < 0 && errno == EINTR);
        // Back to full length, since the next batch may use this entry for a whole chunk.
        chunkData[chunks - 1].iov_len = size_t(FileChunkBytes);
        if (got <= 0) {
            // The file shrank or could not be read: the peer would wait for the rest.
            logMessage(LogPriorities::Error, "File %s not sent: %s after %llu of %llu bytes\n",
                       qPrintable(header.fileName), got < 0 ? strerror(errno) : "it ended",
                       static_cast<unsigned long long>(sentBytes), static_cast<unsigned long long>(announced));
            ok = false;
            break;
        }
        // Whole chunks in place; the last one may be short, and a short read ends early.
        int framed = 0;
        // readv fills the entries in order, so only the last one can be short and the frames lie
        // without gaps. For 2C + 10 bytes read this writes headers for C, C and 10 bytes. After a
        // short read the next batch goes on from where the file stands.
        for (ssize_t left = got; left > 0; left -= FileChunkBytes) {
            const auto length = uint16_t(std::min<ssize_t>(left, FileChunkBytes));
            writeFileChunkHeader(frames.data() + framed, chunkIndex++, length);
            framed += FileChunkHeaderBytes + length;
        }
        if (framed == 0)
            break;
        // Wraps the buffer without copying it. That works because the send is finished with the
        // bytes when it returns, before the next batch overwrites them.
        if (!sendFileFrames(target, QByteArray::fromRawData(frames.constData(), framed))) {
            ok = false;
            break;
        }
        sentBytes += uint64_t(got);
        if (progress) {
            progress->setPosition(sentBytes);
            // Looked at only between batches, so a cancel takes effect after the current one. If
            // it is seen after the last batch, the result is still false.
            if (progress->isCancelled()) {
                ok = false;
                break;
            }
        }
    }
    startHeartbeatTimer();
    if (progress)
        progress->endStage();
    return ok;
}

// Does nothing when the heartbeat does not run on this connection or the timer is already running,
// in which case the count of missed heartbeats stays.
void ProcessorComms::startHeartbeatTimer()
{
    if (!m_heartbeatOnConnection || m_heartbeatTimer)
        return;
    if (heartbeatDebugLevel >= 1)
        logTrace(0, "[Local]Heartbeat timer start\n");
    m_missedHeartbeats = 0;
    m_heartbeatTimer = startTimer(m_settings.heartbeatIntervalMs, Qt::CoarseTimer);
}

// Begins a new interval with no misses, and also starts a timer that was stopped. readBurst calls
// it after packets from the peer.
void ProcessorComms::restartHeartbeatTimer()
{
    if (!m_heartbeatOnConnection)
        return;
    if (heartbeatDebugLevel >= 2)
        logTrace(0, "Heartbeat timer restart\n");
    if (m_heartbeatTimer)
        killTimer(m_heartbeatTimer);
    m_missedHeartbeats = 0;
    m_heartbeatTimer = startTimer(m_settings.heartbeatIntervalMs, Qt::CoarseTimer);
}

// Has an effect only while m_heartbeatOnConnection is set, so callers must use it before they
// clear that flag.
void ProcessorComms::stopHeartbeatTimer()
{
    if (!m_heartbeatOnConnection)
        return;
    if (m_heartbeatTimer) {
        if (heartbeatDebugLevel >= 1)
            logTrace(0, "[Local]Heartbeat timer stop\n");
        killTimer(m_heartbeatTimer);
    }
    m_heartbeatTimer = 0;
    m_missedHeartbeats = 0;
}

void ProcessorComms::timerEvent(QTimerEvent *event)
{
    // Only the innermost wait's timer matches. The timer of an outer wait is ignored meanwhile,
    // but it repeats and so ends its wait at a later expiry.
    if (event->timerId() == m_waitTimer && m_waitLoop) {
        m_waitLoop->exit(0);
        return;
    }
    if (event->timerId() != m_heartbeatTimer || !m_heartbeatTimer)
        return;
    ++m_missedHeartbeats;
    // Each expiry below the limit sends a request. The expiry that reaches MissedHeartbeatLimit
    // closes the connection, so the peer may be silent for about that many intervals.
    if (m_missedHeartbeats < MissedHeartbeatLimit) {
        if (heartbeatDebugLevel >= (m_missedHeartbeats <= 1 ? 2 : 1))
            logTrace(0, "[Local]Sending heartbeat request (missed %d)\n", m_missedHeartbeats);
        sendPacket(SocketIds::Peer, HeartbeatRequestPacket(), PacketTimeoutMs);
        return;
    }
    if (heartbeatDebugLevel >= 1)
        logTrace(0, "[Local]Failed to get a timely response to the heartbeat request\n");
    logMessage(LogPriorities::Critical, "[Local]Closing socket due to heartbeat timeout");
    const SocketId peer = connectedPeer();
    // Stopped before closing, so that the repeating timer does not expire again for a connection
    // that is gone.
    stopHeartbeatTimer();
    closeConnection(peer);
}
