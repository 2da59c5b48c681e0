// The unit's side for the protocol client script: the transport on a loopback management port
// with its heartbeat port, and a scripted application object. It prints "ports <management>
// <heartbeat>" and serves until its standard input closes.
//
// Alert messages from a client are commands: "nested-wait" prompts the sender and waits for the
// answer inside the handler, "busy" blocks the main thread for the text's milliseconds,
// "send-all" and "send-peer" send to every connection and to the peer, and "status" answers with
// what the application has seen ("peer=..;connections=..;types=..;files=..;rss=..;messages=..").
// Every whole replication message from the peer goes back to it through the comm message
// conduit, as the replication would send one.
//
// A list of names is mirrored to the peer as model 0: a library request (216) resets it and is
// answered with 217; the alerts "model-reset" (text: the row count), "model-insert" ("first
// count") and "model-remove" ("first last") change it, and every command that names the model is
// answered with "model-state": the row count and the hex SHA-1 of the rows joined by newlines in
// UTF-8, as "<count> <digest>" (the rows themselves may exceed one alert).

#include "LoopbackUnit.h"

#include "processor_comms/CommMessageConduit.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/PacketFactory.h"
#include "processor_comms/ProcessorComms.h"
#include "processor_comms/ProjectPackets.h"
#include "processor_comms/SharedItemModelServer.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/SystemPackets.h"

#include "comm/MessageReceiver.h"
#include "comm/MessageWriter.h"
#include "comm/ReceivedMessage.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <map>
#include <vector>

namespace {

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Sends each whole message back through the conduit it came from.
class EchoReceiver : public Comm::MessageReceiver
{
public:
    explicit EchoReceiver(CommMessageConduit &conduit) : m_conduit(conduit) { }

    void receiveMessage(Comm::ReceivedMessage &message, const QVariant &) override
    {
        ++messages;
        const QByteArray bytes = message.buffer().data();
        Comm::MessageWriter writer;
        writer.buffer().open(QIODevice::WriteOnly);
        writer.out().setDevice(&writer.buffer());
        writer.out().writeRaw(bytes.constData(), uint32_t(bytes.size()));
        m_conduit.send(QVariant(), writer);
    }

    int messages = 0;

private:
    CommMessageConduit &m_conduit;
};

// A flat list whose rows are inserted whole, as the unit's libraries insert theirs.
class NamesModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_names.size();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_names.size() || role != Qt::DisplayRole)
            return QVariant();
        return m_names.at(index.row());
    }

    static QString name(int number)
    {
        return QStringLiteral("Show %1 of the touring season.zvb").arg(number, 5, 10, QLatin1Char('0'));
    }
    void reset(int count)
    {
        beginResetModel();
        m_names.clear();
        for (int i = 0; i < count; ++i)
            m_names << name(m_next++);
        endResetModel();
    }
    void insert(int first, int count)
    {
        if (first < 0 || first > m_names.size() || count <= 0)
            return;
        beginInsertRows(QModelIndex(), first, first + count - 1);
        for (int i = 0; i < count; ++i)
            m_names.insert(first + i, name(m_next++));
        endInsertRows();
    }
    void remove(int first, int last)
    {
        if (first < 0 || last < first || last >= m_names.size())
            return;
        beginRemoveRows(QModelIndex(), first, last);
        m_names.erase(m_names.begin() + first, m_names.begin() + last + 1);
        endRemoveRows();
    }
    QString state() const
    {
        const QByteArray digest =
            QCryptographicHash::hash(m_names.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex();
        return QString::number(m_names.size()) + QLatin1Char(' ') + QString::fromLatin1(digest);
    }

private:
    QStringList m_names;
    int m_next = 0;
};

class ScriptedApplication : public ProcessorCommsDelegate
{
public:
    void handleProcessorCommsPacket(SocketId sender, const ProcessorCommsPacket &packet) override
    {
        types[sender].push_back(packet.type());
        if (packet.type() == ConnectRequestPacket::PacketType)
            connectRequest(sender, static_cast<const ConnectRequestPacket &>(packet));
        else if (packet.type() == AlertMessagePacket::PacketType)
            command(sender, static_cast<const AlertMessagePacket &>(packet));
        else if (packet.type() == ProjectLibraryRequestPacket::PacketType && mirrored) {
            mirrored->sendModelReset();
            comms->sendPacket(sender, ProjectLibrarySentPacket());
        }
    }
    bool beginFileReceive(uint8_t fileType, const QString &fileName, uint32_t size, const QByteArray &) override
    {
        files << QStringLiteral("begin %1 %2 %3").arg(fileType).arg(fileName).arg(size);
        fileBytes = 0;
        return size != 0;
    }
    bool receiveFileChunk(const char *, uint32_t length) override
    {
        fileBytes += length;
        return true;
    }
    void endFileReceive(bool success) override
    {
        files << (success ? QStringLiteral("end ok %1").arg(fileBytes) : QStringLiteral("end failed"));
    }
    void connectionClosed(SocketId socket) override
    {
        ++closed;
        if (socket == comms->connectedPeer())
            comms->setConnectedPeer(SocketIds::None, false);
    }
    void handlePromptResponse(uint32_t value) override { promptAnswer = value; }
    void interfaceAddressesChanged(uint32_t, uint32_t, uint32_t) override { }

    ProcessorComms *comms = nullptr;
    const EchoReceiver *echo = nullptr;
    NamesModel *names = nullptr;
    SharedItemModelServer *mirrored = nullptr;

private:
    void reply(SocketId target, const QString &title, const QString &text)
    {
        AlertMessagePacket alert;
        alert.title = title;
        alert.text = text;
        comms->sendPacket(target, alert);
    }

    void connectRequest(SocketId sender, const ConnectRequestPacket &request)
    {
        ConnectResponsePacket response;
        if (!comms->pairingId(sender).isNull() && !comms->checkHeartbeatConnectionExists(sender)) {
            response.result = 7;
            comms->sendPacket(sender, response);
            comms->closeConnection(sender);
            return;
        }
        comms->setConnectedPeer(sender, request.systemOnly);
        response.result = ConnectResponsePacket::NoProjectResult;
        comms->sendPacket(sender, response);
    }

    void command(SocketId sender, const AlertMessagePacket &alert)
    {
        if (alert.title == QLatin1String("nested-wait")) {
            PromptMessagePacket prompt;
            prompt.title = QStringLiteral("Question");
            comms->sendPacket(sender, prompt);
            promptAnswer = 0;
            const bool answered = comms->waitForPacket(PromptMessageResponsePacket::PacketType, 5000);
            reply(sender, QStringLiteral("wait-result"), QStringLiteral("%1:%2").arg(answered).arg(promptAnswer));
        } else if (alert.title == QLatin1String("busy")) {
            QThread::msleep(alert.text.toULong());
            reply(sender, QStringLiteral("busy-done"), QString());
        } else if (alert.title == QLatin1String("send-all")) {
            reply(SocketIds::All, QStringLiteral("all"), QString());
        } else if (alert.title == QLatin1String("send-peer")) {
            comms->sendPacket(SocketIds::Peer, CancelShutdownPacket());
            comms->sendPacket(SocketIds::Peer, DateTimePacket());
            reply(sender, QStringLiteral("sent"), QString());
        } else if (alert.title.startsWith(QLatin1String("model-")) && names) {
            const QStringList numbers = alert.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const int first = numbers.value(0).toInt();
            const int second = numbers.value(1).toInt();
            if (alert.title == QLatin1String("model-reset"))
                names->reset(first);
            else if (alert.title == QLatin1String("model-insert"))
                names->insert(first, second);
            else if (alert.title == QLatin1String("model-remove"))
                names->remove(first, second);
            reply(sender, QStringLiteral("model-state"), names->state());
        } else if (alert.title == QLatin1String("status")) {
            QStringList typeList;
            for (int type : types[sender])
                typeList << QString::number(type);
            reply(sender, QStringLiteral("status"),
                  QStringLiteral("peer=%1;connections=%2;types=%3;files=%4;rss=%5;closed=%6;messages=%7")
                      .arg(comms->connectedPeer() == sender)
                      .arg(comms->connections().size())
                      .arg(typeList.join(QLatin1Char(',')))
                      .arg(files.join(QLatin1Char('|')))
                      .arg(residentKilobytes())
                      .arg(closed)
                      .arg(echo ? echo->messages : 0));
        }
    }

    std::map<SocketId, std::vector<int>> types;
    QStringList files;
    uint64_t fileBytes = 0;
    uint32_t promptAnswer = 0;
    int closed = 0;
};

int intArgument(const QStringList &arguments, const QString &name, int fallback)
{
    const int index = arguments.indexOf(name);
    return index >= 0 && index + 1 < arguments.size() ? arguments.at(index + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    ProcessorCommsSettings settings;
    settings.heartbeatIntervalMs = intArgument(arguments, QStringLiteral("--interval-ms"), 1000);
    settings.heartbeatPairingTimeoutMs = intArgument(arguments, QStringLiteral("--pairing-timeout-ms"), 10000);

    ScriptedApplication scripted;
    ProcessorComms comms(&scripted, settings);
    scripted.comms = &comms;
    // Attached before any packet is handled: delivery holds the conduit's receiver lock.
    EchoReceiver echo(comms.commMessageConduit());
    scripted.echo = &echo;
    comms.commMessageConduit().setReceiver(&echo);
    NamesModel names;
    SharedItemModelServer mirrored(&names, 0);
    scripted.names = &names;
    scripted.mirrored = &mirrored;

    comms_test::LoopbackUnit unit(application, comms);
    if (!unit.isListening())
        return 1;
    const uint16_t port = unit.port();
    const uint16_t heartbeatPort = comms.startHeartbeatListening(uint16_t(port + 1), uint16_t(port + 200));
    std::printf("ports %u %u\n", unsigned(port), unsigned(heartbeatPort));
    std::fflush(stdout);
    const int result = application.exec();
    comms.commMessageConduit().setReceiver(nullptr);
    return result;
}
