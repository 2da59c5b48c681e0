// A management client of its own for the end-to-end tests: it frames and reads the packets of the
// management protocol itself, byte by byte, so that the unit is checked against the wire format
// rather than against its own packet classes. Beside it, the program started as a process.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace e2e_client {

// Type ids of the packets these tests speak.
enum PacketId : uint16_t {
    ConnectRequest = 1,
    ConnectResponse = 2,
    Disconnect = 3,
    FileHeader = 4,
    FileChunk = 5,
    AlertMessage = 8,
    HeartbeatRequest = 15,
    HeartbeatResponse = 16,
    CommMessage = 141,
    NewProject = 128,
    OpenProject = 129,
    ProjectOpened = 130,
    ProjectRequest = 131,
    ProjectSynced = 132,
    SaveProjectAs = 133,
    ProjectSaved = 134,
    ProjectClosed = 135,
    DeleteProjects = 142,
    ProjectClosedAck = 154,
    RemoteTakeControlRequest = 156,
    RemoteTakeControlResponse = 157,
    CancelRemoteTakeControl = 158,
    FilePending = 203,
};

// Results of a project opened answer.
enum ProjectOpenedResult : uint8_t {
    ProjectIsOpen = 0,
    OpenFailed = 1,
    CreateFailed = 2,
};

// Results of a project saved answer.
enum ProjectSavedResult : uint8_t {
    NameExists = 0,
    SaveFailed = 1,
    Saved = 2,
};

// Result codes of a connect response.
enum ConnectResult : uint8_t {
    WaitForController = 0,
    TakeOverAllowed = 5,
    TakeOverDeclined = 6,
    Refused = 7,
    Accepted = 3,
    AcceptedWithHardwareError = 4,
};

// One frame: 4 magic bytes, big-endian type and payload length, then the payload.
struct Frame
{
    uint16_t type = 0;
    QByteArray payload;
};

QByteArray encodeFrame(uint16_t type, const QByteArray &payload = QByteArray());

// Reads frames from a byte stream that arrives in pieces, as the unit's peers must: a wrong magic
// drops its four bytes, a partial frame waits for the rest.
class FrameDecoder
{
public:
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next complete frame, or false when none is complete yet.
    bool next(Frame &frame);

private:
    QByteArray m_buffer;
};

// A payload in the protocol's field encoding (Qt's data stream, big-endian, newest version).
class PayloadWriter
{
public:
    PayloadWriter();
    template<typename T> PayloadWriter &operator<<(const T &value)
    {
        m_stream << value;
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_stream;
};

class PayloadReader
{
public:
    explicit PayloadReader(const QByteArray &payload);
    template<typename T> T read()
    {
        T value{};
        m_stream >> value;
        return value;
    }

private:
    QByteArray m_bytes;
    QDataStream m_stream;
};

QByteArray connectRequest(bool systemOnly = false, const QByteArray &passwordDigest = QByteArray());
QByteArray takeControlResponse(bool declined);
// A new project of the given library name: a full HD canvas at 60 frames per second, every other
// choice at the new-project form's default.
QByteArray newProjectRequest(const QString &name);
// The names of library projects to delete, in a string list element.
QByteArray deleteProjectsRequest(const QStringList &names);
// A payload of one string: the project name of an open, save as or project file request.
QByteArray nameRequest(const QString &name);

// The whole content of a file; empty when it cannot be read.
QByteArray contentOf(const QString &path);

// Replication of the project database, as the client's replica speaks it.
namespace replication {

// Message kinds.
enum Kind : quint32 {
    Commit = 0,
    IdAllocated = 1,
    StateRequest = 3,
    StateReply = 4,
    ObjectExchange = 5,
    ObjectExchangeReply = 6,
    SyncComplete = 7,
    SyncCompleteReply = 8,
};

// Operations of a commit record.
enum Operation : quint8 {
    Modified = 1,
    Added = 2,
};

constexpr quint32 EndOfList = 0xFFFFFFFF;
constexpr quint32 FixtureArray = 2;

// The key of an object: its array in the upper 16 bits, its id in the lower.
constexpr quint32 key(quint32 array, quint32 object)
{
    return (array << 16) | (object & 0xFFFF);
}

// A message of the database: its id, the kind, then the kind's fields.
QByteArray message(const QUuid &database, Kind kind, const QByteArray &fields);
// The fields of a commit of one record that adds or modifies an object.
QByteArray commitOf(quint32 key, Operation operation, quint32 sequence, const QByteArray &objectElement);
// The object element of a fixture of the given panel type at a place on the canvas: not
// associated, unlinked, in no layer or group.
QByteArray fixtureElement(quint32 templateId, double x, double y);

} // namespace replication

// A file that the unit sent: its header's fields, the data of its chunks, and how many pending
// notices came before it.
struct ReceivedFile
{
    uint8_t type = 0;
    QString name;
    quint32 size = 0;
    QByteArray data;
    int pendingNotices = 0;
};

// One blocking client connection over loopback TCP.
class ManagementClient
{
public:
    explicit ManagementClient(uint16_t port);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool sendRaw(const QByteArray &bytes);
    bool send(uint16_t type, const QByteArray &payload = QByteArray()) { return sendRaw(encodeFrame(type, payload)); }
    // The next frame of the given type, skipping others (heartbeats, replication, status); false
    // when none comes within the time or the unit closes the connection.
    bool waitFor(uint16_t type, Frame &frame, int timeoutMs = 15000);
    // The next frame other than a heartbeat request (which is answered); false when none comes.
    bool nextFrame(Frame &frame, int timeoutMs = 15000);
    // Receives a file the unit sends: its header, then its chunks in order up to the announced
    // size. False when the transfer does not come whole or a chunk is out of order.
    bool receiveFile(ReceivedFile &file, int timeoutMs = 30000);
    // Sends one replication message, in one chunk.
    bool sendReplication(const QByteArray &message);
    // Waits for the unit's replication message of the kind that answers the request id, putting
    // the chunks of its messages together; false when none comes within the time. received, when
    // given, gets the whole message.
    bool waitForReplicationReply(replication::Kind kind, quint32 requestId, int timeoutMs = 15000,
                                 QByteArray *received = nullptr);
    // Whether a frame of the given type comes within the time (for checks that one does not).
    bool receives(uint16_t type, int timeoutMs);
    // Connect request and its answer: the result code (-1 when no answer came).
    int connect();
    // Connects right after another client has left: the unit may still see the other one, and then
    // lets this one through once the departure has come in.
    int connectAfterOtherLeft();
    // The result code of the next connect response (-1 when none came).
    int nextConnectResult(int timeoutMs = 15000);
    // Ends the session as a client does: a disconnect packet, then the socket is closed.
    void disconnect();

private:
    bool readSome(int timeoutMs);

    QTcpSocket m_socket;
    FrameDecoder m_decoder;
    // Replication messages of the unit of which some chunks came, by message id.
    std::map<QUuid, QByteArray> m_partialMessages;
};

// A synchronisation round with the unit's replication: the unit answers it after every message
// that came before it, so once it has, those are applied (or dropped).
bool synchronised(ManagementClient &client, const QUuid &database, quint32 request);

// A process that dies with the one that started it, so that no program outlives a test that
// failed or was killed.
class ChildProcess : public QProcess
{
protected:
    void setupChildProcess() override;
};

// corvane-app on the simulated unit under a root of its own, offscreen.
class UnitProcess
{
public:
    // The auto-load countdown the unit's properties hold from before its first start.
    static constexpr quint32 ShortAutoLoadSecs = 1;

    explicit UnitProcess(const QString &product = QStringLiteral("7"),
                         const std::function<void(QProcessEnvironment &)> &adjust = {});
    ~UnitProcess();
    // Starts the program (again, on the same root) and waits for its management port.
    bool start(int timeoutMs = 90000);
    uint16_t port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Everything the program printed so far, over all its starts.
    QString output();
    // Waits until the output holds the text; false when the program ends first or time runs out.
    bool waitForOutput(const QString &text, int timeoutMs = 60000);
    void kill(int signal);
    bool waitForExit(int timeoutMs = 30000);
    QString root() const { return m_folder.filePath(QStringLiteral("unit")); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
    ChildProcess m_process;
    uint16_t m_port = 0;
};

// Puts the copper PHYs' firmware onto the unit: without it the hardware reports an initialisation
// error, and the unit serves neither its project library nor auto-load.
void provideCopperPhyFirmware(const UnitProcess &unit);

} // namespace e2e_client
