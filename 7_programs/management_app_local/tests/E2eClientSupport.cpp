#include "management_app_local/tests/E2eClientSupport.h"
#include "management_app_local/tests/E2eSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointF>
#include <QSize>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace e2e_client {

namespace {

const char FrameMagic[4] = {'\x23', '\x05', '\x25', '\x11'};
constexpr int FrameHeaderSize = 8;

// The first and last port that the unit's management server tries.
constexpr uint16_t FirstManagementPort = 37564;
constexpr uint16_t LastManagementPort = 37580;

void configureStream(QDataStream &stream)
{
    stream.setByteOrder(QDataStream::BigEndian);
}

} // namespace

QByteArray encodeFrame(uint16_t type, const QByteArray &payload)
{
    QByteArray frame(FrameMagic, sizeof FrameMagic);
    frame.append(char(type >> 8)).append(char(type & 0xFF));
    const auto length = uint16_t(payload.size());
    frame.append(char(length >> 8)).append(char(length & 0xFF));
    return frame + payload;
}

bool FrameDecoder::next(Frame &frame)
{
    for (;;) {
        if (m_buffer.size() < FrameHeaderSize)
            return false;
        if (!m_buffer.startsWith(QByteArray::fromRawData(FrameMagic, sizeof FrameMagic))) {
            m_buffer.remove(0, 4);
            continue;
        }
        const auto byte = [this](int index) { return uint16_t(uint8_t(m_buffer[index])); };
        const int length = (byte(6) << 8) | byte(7);
        if (m_buffer.size() < FrameHeaderSize + length)
            return false;
        frame.type = uint16_t((byte(4) << 8) | byte(5));
        frame.payload = m_buffer.mid(FrameHeaderSize, length);
        m_buffer.remove(0, FrameHeaderSize + length);
        return true;
    }
}

PayloadWriter::PayloadWriter() : m_stream(&m_bytes, QIODevice::WriteOnly)
{
    configureStream(m_stream);
}

PayloadReader::PayloadReader(const QByteArray &payload) : m_bytes(payload), m_stream(m_bytes)
{
    configureStream(m_stream);
}

QByteArray connectRequest(bool systemOnly, const QByteArray &passwordDigest)
{
    return (PayloadWriter() << systemOnly << passwordDigest).bytes();
}

QByteArray takeControlResponse(bool declined)
{
    return (PayloadWriter() << declined).bytes();
}

QByteArray newProjectRequest(const QString &name)
{
    // Element tags: the new project data, and the canvas capacity inside it.
    constexpr quint16 NewProjectDataTag = 172;
    constexpr quint16 CanvasCapacityTag = 205;
    PayloadWriter payload;
    payload << NewProjectDataTag << quint8(0) << name;
    // Resolution, custom resolution, frame rate (nominal, fractional), ultra-low latency.
    payload << CanvasCapacityTag << QSize(1920, 1080) << false << 60.0 << false << false;
    // Four choices of the form, redundant network loops, failover default state.
    payload << false << false << false << false << quint32(0) << quint8(0);
    return payload.bytes();
}

QByteArray deleteProjectsRequest(const QStringList &names)
{
    constexpr quint16 StringListTag = 7;
    PayloadWriter payload;
    payload << StringListTag << quint32(names.size());
    for (const QString &name : names)
        payload << name;
    return payload.bytes();
}

namespace replication {

QByteArray message(const QUuid &database, Kind kind, const QByteArray &fields)
{
    return (PayloadWriter() << database << quint32(kind)).bytes() + fields;
}

QByteArray commitOf(quint32 key, Operation operation, quint32 sequence, const QByteArray &objectElement)
{
    const auto commitTime = quint32(QDateTime::currentSecsSinceEpoch());
    PayloadWriter fields;
    fields << commitTime << key << quint8(operation) << sequence;
    return fields.bytes() + objectElement + (PayloadWriter() << EndOfList).bytes();
}

QByteArray fixtureElement(quint32 templateId, double x, double y)
{
    constexpr quint16 FixtureType = 100;
    constexpr quint16 MapTag = 8;
    constexpr quint32 None = 0xFFFFFFFF;
    PayloadWriter element;
    // Type, panel type, empty link map, node address, empty parameter map.
    element << FixtureType << templateId << MapTag << quint32(0) << quint64(0) << MapTag << quint32(0);
    // Position, rotation, stacking order, group, layer, locked.
    element << QPointF(x, y) << 0.0 << qint32(0) << None << None << false;
    return element.bytes();
}

} // namespace replication

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray nameRequest(const QString &name)
{
    return (PayloadWriter() << name).bytes();
}

ManagementClient::ManagementClient(uint16_t port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    m_socket.waitForConnected(10000);
}

bool ManagementClient::sendRaw(const QByteArray &bytes)
{
    if (!isConnected() || m_socket.write(bytes) != bytes.size())
        return false;
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(5000))
            return false;
    }
    return true;
}

bool ManagementClient::readSome(int timeoutMs)
{
    if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(timeoutMs))
        return false;
    m_decoder.append(m_socket.readAll());
    return true;
}

bool ManagementClient::nextFrame(Frame &frame, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        while (m_decoder.next(frame)) {
            // A client answers the unit's heartbeats, or the unit drops it.
            if (frame.type != HeartbeatRequest)
                return true;
            send(HeartbeatResponse);
        }
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !readSome(int(left)))
            return false;
    }
}

bool ManagementClient::waitFor(uint16_t type, Frame &frame, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (nextFrame(frame, int(std::max<qint64>(0, timeoutMs - timer.elapsed())))) {
        if (frame.type == type)
            return true;
    }
    return false;
}

bool ManagementClient::receiveFile(ReceivedFile &file, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const auto left = [&] { return int(std::max<qint64>(0, timeoutMs - timer.elapsed())); };
    file = ReceivedFile();
    Frame frame;
    for (;;) {
        if (!nextFrame(frame, left()))
            return false;
        if (frame.type == FilePending)
            ++file.pendingNotices;
        if (frame.type == FileHeader)
            break;
    }
    PayloadReader header(frame.payload);
    file.type = header.read<quint8>();
    file.name = header.read<QString>();
    file.size = header.read<quint32>();
    uint16_t expectedIndex = 0;
    while (quint32(file.data.size()) < file.size) {
        if (!waitFor(FileChunk, frame, left()) || frame.payload.size() < 4)
            return false;
        PayloadReader chunk(frame.payload);
        const auto index = chunk.read<quint16>();
        const auto length = chunk.read<quint16>();
        if (index != expectedIndex++ || length > 1024 || frame.payload.size() != 4 + length)
            return false;
        file.data.append(frame.payload.mid(4));
    }
    return quint32(file.data.size()) == file.size;
}

bool ManagementClient::receives(uint16_t type, int timeoutMs)
{
    Frame frame;
    return waitFor(type, frame, timeoutMs);
}

int ManagementClient::nextConnectResult(int timeoutMs)
{
    Frame frame;
    if (!waitFor(ConnectResponse, frame, timeoutMs) || frame.payload.isEmpty())
        return -1;
    return PayloadReader(frame.payload).read<quint8>();
}

int ManagementClient::connect()
{
    if (!send(ConnectRequest, connectRequest()))
        return -1;
    return nextConnectResult();
}

int ManagementClient::connectAfterOtherLeft()
{
    const int result = connect();
    if (result != WaitForController)
        return result;
    const int answer = nextConnectResult();
    return answer == TakeOverAllowed ? connect() : answer;
}

bool ManagementClient::sendReplication(const QByteArray &message)
{
    return send(CommMessage, (PayloadWriter() << QUuid::createUuid() << quint32(message.size()) << message).bytes());
}

bool ManagementClient::waitForReplicationReply(replication::Kind kind, quint32 requestId, int timeoutMs,
                                               QByteArray *received)
{
    QElapsedTimer timer;
    timer.start();
    Frame frame;
    while (waitFor(CommMessage, frame, int(std::max<qint64>(0, timeoutMs - timer.elapsed())))) {
        PayloadReader chunk(frame.payload);
        const auto id = chunk.read<QUuid>();
        const auto total = chunk.read<quint32>();
        QByteArray &bytes = m_partialMessages[id];
        bytes.append(chunk.read<QByteArray>());
        if (quint32(bytes.size()) < total)
            continue;
        PayloadReader message(bytes);
        message.read<QUuid>();
        const auto receivedKind = message.read<quint32>();
        const auto receivedRequest = message.read<quint32>();
        if (receivedKind == kind && receivedRequest == requestId) {
            if (received)
                *received = bytes;
            m_partialMessages.erase(id);
            return true;
        }
        m_partialMessages.erase(id);
    }
    return false;
}

void ManagementClient::disconnect()
{
    send(Disconnect);
    m_socket.disconnectFromHost();
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.waitForDisconnected(5000);
}

void ChildProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

UnitProcess::UnitProcess(const QString &product, const std::function<void(QProcessEnvironment &)> &adjust)
{
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), product);
    m_environment.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), root());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (adjust)
        adjust(m_environment);
    m_process.setProcessEnvironment(m_environment);
    m_process.setWorkingDirectory(m_folder.path());
    // Into a file, so that a full pipe never holds the program up while a test looks elsewhere.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(filePath(QStringLiteral("output.log")), QIODevice::Append);
    // A start with a recent project auto-loads it after a countdown of a second.
    e2e::seedAutoLoadCountdown(root(), ShortAutoLoadSecs);
}

UnitProcess::~UnitProcess()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool UnitProcess::start(int timeoutMs)
{
    m_port = 0;
    m_process.start(QStringLiteral(CORVANE_APP), QStringList());
    if (!m_process.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // The management interface may come up and change its address right after the launch, and
    // each change restarts the server: a client is served for sure once the boot notification,
    // posted 2 s after the launch, has been logged.
    const int bootLinesBefore = output().count(QStringLiteral("Processor Boot."));
    while (timer.elapsed() < timeoutMs && isRunning()) {
        if (output().count(QStringLiteral("Processor Boot.")) > bootLinesBefore) {
            for (uint16_t candidate : e2e::listeningPorts(pid())) {
                if (candidate >= FirstManagementPort && candidate <= LastManagementPort) {
                    m_port = candidate;
                    return true;
                }
            }
        }
        m_process.waitForFinished(100);
    }
    return false;
}

QString UnitProcess::output()
{
    QFile log(filePath(QStringLiteral("output.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

bool UnitProcess::waitForOutput(const QString &text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!output().contains(text)) {
        if (!isRunning() || timer.elapsed() > timeoutMs)
            return false;
        m_process.waitForFinished(200);
    }
    return true;
}

void UnitProcess::kill(int signal)
{
    if (isRunning())
        ::kill(pid_t(pid()), signal);
}

bool UnitProcess::waitForExit(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

void provideCopperPhyFirmware(const UnitProcess &unit)
{
    const QString phyFirmware = unit.root() + QStringLiteral("/usr/local/fw/88X3220-FW.hdr");
    QDir().mkpath(QFileInfo(phyFirmware).absolutePath());
    QFile phy(phyFirmware);
    if (phy.open(QIODevice::WriteOnly))
        phy.write(QByteArray(64, '\x5A'));
}

bool synchronised(ManagementClient &client, const QUuid &database, quint32 request)
{
    using namespace replication;
    return client.sendReplication(message(database, StateRequest, (PayloadWriter() << request << EndOfList).bytes())) &&
        client.waitForReplicationReply(StateReply, request) &&
        client.sendReplication(message(database, SyncComplete, (PayloadWriter() << request).bytes())) &&
        client.waitForReplicationReply(SyncCompleteReply, request);
}

} // namespace e2e_client
