// Targets of replication: one replication message as a peer sends it, and the message packets
// that carry messages in pieces, reassembled and then read as messages.

#include "FuzzTarget.h"
#include "StoredObjects.h"

#include "comm/LocalMessageConduit.h"
#include "comm/MessagePacket.h"
#include "comm/MessageReassembler.h"
#include "comm/MessageWriter.h"
#include "comm/NetController.h"
#include "comm/ReceivedMessage.h"
#include "comm/Replication.h"
#include "comm/ReplicationCodec.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/VideoInputState.h"

#include "archive/Archive.h"
#include "archive/ArrayDefinition.h"
#include "archive/DatabaseSettings.h"
#include "archive/ObjectBase.h"

#include <stdexcept>

namespace fuzz {
namespace {

using namespace Comm::ReplicationCodec;

// Reads a message field by field as the receiving handlers do.
void readMessage(const QByteArray &bytes)
{
    // The message owns the stream that in refers to, so it has to outlive every read below.
    Comm::ReceivedMessage message;
    Comm::loadReceivedData(message, bytes);
    InStream &in = message.in();
    // A malformed or short message may end in a std::runtime_error from a read, which the catch
    // below takes as a normal end. An exception of another type leaves this function.
    try {
        QUuid uuid;
        uint32_t kind = 0;
        in >> uuid >> kind;
        // Each loop below reads at least four bytes a turn.
        const auto forEachUntilEnd = [&in](const auto &body) {
            // The word that starts an entry is consumed here, before the body runs. That is why
            // the bodies call readers named AfterKey and AfterIndex. The isOpen test comes after
            // the read, so a word from a stream that has closed is not handed to the body, and the
            // loop ends even if EndOfList does not come.
            for (;;) {
                const uint32_t word = readWord(in);
                if (!in.isOpen() || word == EndOfList)
                    return;
                body(word);
            }
        };
        // Each case reads what the matching seed in messageSeeds writes after the uuid and the
        // kind. A change of a message's layout has to be made in both places.
        switch (kind) {
        case Comm::CommitMessage:
            readWord(in);
            forEachUntilEnd([&](uint32_t) { readRecordAfterKey(in); });
            break;
        case Comm::IdAllocatedMessage:
        case Comm::IdReleasedMessage:
            readWord(in);
            break;
        case Comm::StateRequest:
            readWord(in);
            forEachUntilEnd([&](uint32_t) { readWord(in); });
            break;
        case Comm::StateReply:
            readWord(in);
            // The outer word is an array id and the inner one a slot index. The first EndOfList
            // ends the slots of one array, the next one in place of an array id ends the message,
            // so a reply with one array closes with two of them.
            forEachUntilEnd([&](uint32_t) { forEachUntilEnd([&](uint32_t) { readSlotStateAfterIndex(in); }); });
            break;
        case Comm::ObjectExchange:
            readWord(in);
            forEachUntilEnd([&](uint32_t) {
                forEachUntilEnd([&](uint32_t) {
                    // An object follows just those entries whose localNewer flag is set. Reading
                    // one after an entry without it would take the next index for the start of an
                    // object.
                    if (readExchangeEntryAfterIndex(in).localNewer)
                        readExchangedObject(in);
                });
            });
            break;
        case Comm::ObjectExchangeReply:
            readWord(in);
            // Unlike in the exchange itself, an object is read for each entry without asking a
            // flag, and one status word follows the outer end of the list.
            forEachUntilEnd([&](uint32_t) { forEachUntilEnd([&](uint32_t) { readExchangedObject(in); }); });
            readWord(in);
            break;
        case Comm::SyncComplete:
            readWord(in);
            break;
        case Comm::SyncCompleteReply:
            readWord(in);
            readWord(in);
            break;
        default:
            break;
        }
    } catch (const std::runtime_error &) { }
}

// The database of Replica and the seed messages share this id. Replica::apply reads the uuid of a
// message but does not compare it, so a message with a changed uuid is still applied.
const QUuid databaseUuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));

// A replica of a project-like database, replicated with one peer, to which received commits and
// id changes are applied as the replication thread applies them.
class Replica
{
public:
    static Replica &instance()
    {
        // Built on the first call and kept for the whole process, so the inputs share one database
        // and one controller. This is why apply clears the database after its work.
        static Replica replica;
        return replica;
    }

    // Applies a commit or an id change; other kinds are only read (readMessage).
    void apply(const QByteArray &bytes)
    {
        // The bytes are loaded a second time because readMessage has used up its own stream. After
        // the uuid and the kind are read, this stream stands at the message's body, where the
        // controller goes on reading.
        Comm::ReceivedMessage message;
        Comm::loadReceivedData(message, bytes);
        QUuid uuid;
        uint32_t kind = 0;
        // The try covers the uuid and the kind alone. A message too short for them is dropped
        // here, while an exception from the controller's calls below is not caught in this method.
        try {
            message.in() >> uuid >> kind;
        } catch (const std::runtime_error &) {
            return;
        }
        if (kind == Comm::CommitMessage)
            m_controller->applyRemoteCommit(message, m_peer);
        else if (kind == Comm::IdAllocatedMessage || kind == Comm::IdReleasedMessage)
            m_controller->applyRemoteIdChange(kind == Comm::IdAllocatedMessage, message);
        else
            return;
        // What one input stored must not be met by the next, or a failure would depend on the
        // inputs before it and not repeat from its own bytes. The kinds that return above have
        // changed nothing.
        Archive::clearDatabase(m_databaseId);
    }

private:
    Replica()
    {
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("fuzz");
        settings.binary = true;
        settings.binarySuffix = QStringLiteral("bin");
        settings.textSuffix = QStringLiteral("txt");
        settings.streamVersion = ProjectStreamVersion;
        // Arrays 0 to 15 as a project has them: saved arrays, run-time state, a small one.
        std::vector<Archive::ArrayDefinition> table;
        // Ids 3, 7, 11 and 15 get 0x3FFFFFFF and the other twelve 0x80000000. Id 15 also ends in 3
        // where the rest have 70000, so a small array's bound is soon reached.
        for (Archive::ArrayId id = 0; id < 16; ++id)
            table.push_back({id, id % 4 == 3 ? 0x3FFFFFFFu : 0x80000000u, QStringLiteral("array%1").arg(id),
                             id == 15 ? 3u : 70000u});
        // The table is closed by an entry with the id EndOfTable, which has to stay the last one
        // pushed.
        table.push_back({Archive::ArrayDefinition::EndOfTable, 0, QString(), 0});
        m_databaseId = Archive::createDatabase(settings, table);
        Archive::setDatabaseUuid(databaseUuid, m_databaseId);
        // The steps build on each other: the database must exist before it is registered, and be
        // registered before it is enabled for the peer. The callback is empty because nobody here
        // needs to hear of received changes.
        m_replication.registerDatabase(m_databaseId);
        m_replication.enable(m_databaseId, m_peer,
                             [](uint32_t, const Comm::ChangeMap &, Comm::RemoteEvent, const QVariant &) {});
        m_replication.setSending(m_databaseId, true);
        // Controllers exist while a conduit is attached; this one is joined to nothing.
        m_replication.attachConduit(&m_conduit);
        // Asked for after attachConduit, since there is no controller before that. A null result
        // is reported at once instead of being dereferenced by the next line.
        m_controller = m_replication.controllerOf(m_databaseId);
        if (!m_controller)
            fail("no replication controller");
        m_controller->setActive(true);
    }

    // The same value names the peer in enable and in applyRemoteCommit, so commits arrive as from
    // the peer the database is replicated with.
    const QVariant m_peer = QVariant(QStringLiteral("peer"));
    // Declared before m_replication and therefore destroyed after it, so the conduit whose address
    // was attached outlives the replication. Keep this order.
    Comm::LocalMessageConduit m_conduit{QStringLiteral("fuzz")};
    Comm::Replication m_replication;
    Archive::DatabaseId m_databaseId = Archive::INVALID_ID;
    std::shared_ptr<Comm::NetController> m_controller;
};

// A message as the replication endpoint receives it.
void receiveMessage(const QByteArray &bytes)
{
    // Every kind is first read through to its end, and then the commits and id changes among them
    // are applied to the replica.
    readMessage(bytes);
    Replica::instance().apply(bytes);
}

void runReplicationMessage(const uint8_t *data, size_t size)
{
    // Registered before the first message is read and before the Replica is built on first use, as
    // reading a record has to create objects by their type.
    ZentavoObjects::registerTypes();
    receiveMessage(bytesOf(data, size));
}

QByteArray finished(Comm::MessageWriter &writer)
{
    // The seeds share one writer, so a message has to be taken out here before the next
    // beginMessage starts another in it.
    return Comm::joinedMessage(writer.buffer());
}

std::vector<NamedInput> messageSeeds()
{
    ZentavoObjects::registerTypes();
    std::vector<NamedInput> seeds;
    Comm::MessageWriter writer;
    const std::vector<StoredObject> &objects = storedObjects();
    // One commit per handful of objects, with a removal in each.
    for (size_t first = 0; first < objects.size(); first += 8) {
        Comm::beginMessage(writer, databaseUuid);
        writeCommitHead(writer.out(), 1700000000);
        for (size_t i = first; i < objects.size() && i < first + 8; ++i) {
            // A trial write into a throwaway writer comes first. If the object throws halfway, the
            // partial record is lost with the probe, and the commit being built in the shared
            // writer stays whole.
            try {
                Comm::MessageWriter probe;
                Comm::beginMessage(probe, databaseUuid);
                writeObjectRecord(probe.out(), 0, RecordAdded, 1, objects[i].object.get());
            } catch (const std::runtime_error &) {
                continue; // a stand-in class that refuses to be written
            }
            // The index fills the low half of the key, so object 9 gets 0x00010009. Keys stay
            // distinct across the commits, and a skipped object leaves a gap.
            writeObjectRecord(writer.out(), uint32_t(0x00010000 | i), RecordAdded, 1, objects[i].object.get());
        }
        writeEndOfList(writer.out());
        seeds.push_back({QStringLiteral("commit-%1").arg(first / 8), finished(writer)});
    }
    // An object added, changed and removed in one commit.
    Comm::beginMessage(writer, databaseUuid);
    writeCommitHead(writer.out(), 1700000000);
    // The three records carry the same key, so applying the second and third depends on what the
    // one before left in the replica.
    writeObjectRecord(writer.out(), 0x00020003, RecordAdded, 1, objects.front().object.get());
    writeObjectRecord(writer.out(), 0x00020003, RecordModified, 2, objects.front().object.get());
    writeRemovedRecord(writer.out(), 0x00020003, 2);
    writeEndOfList(writer.out());
    seeds.push_back({QStringLiteral("commit-add-modify-remove"), finished(writer)});

    Comm::beginMessage(writer, databaseUuid);
    writeIdChange(writer.out(), Comm::IdAllocatedMessage, 0x00030004);
    seeds.push_back({QStringLiteral("id-allocated"), finished(writer)});

    Comm::beginMessage(writer, databaseUuid);
    // The state request and its reply carry the same number 5, as the exchange and its replies
    // below carry 6.
    writeRequestHead(writer.out(), Comm::StateRequest, 5);
    writeArrayChecksum(writer.out(), 1, 0xDEADBEEF);
    writeArrayChecksum(writer.out(), 8, 0x12345678);
    writeEndOfList(writer.out());
    seeds.push_back({QStringLiteral("state-request"), finished(writer)});

    Comm::beginMessage(writer, databaseUuid);
    writeRequestHead(writer.out(), Comm::StateReply, 5);
    writeArrayId(writer.out(), 1);
    writeSlotState(writer.out(), 0, SlotState{3, 1700000000, false});
    writeSlotState(writer.out(), 4, SlotState{0, 0, true});
    writeEndOfList(writer.out());
    writeEndOfList(writer.out());
    seeds.push_back({QStringLiteral("state-reply"), finished(writer)});

    Comm::beginMessage(writer, databaseUuid);
    writeRequestHead(writer.out(), Comm::ObjectExchange, 6);
    writeArrayId(writer.out(), 1);
    // The flag true announces the object written next. Entry 1 below has false and is followed
    // directly by the end of the list, so both branches of the reader are taken.
    writeExchangeEntry(writer.out(), 0, 2, true);
    writeExchangedObject(writer.out(), 3, 1700000001, objects.front().object.get());
    writeExchangeEntry(writer.out(), 1, 2, false);
    writeEndOfList(writer.out());
    writeEndOfList(writer.out());
    seeds.push_back({QStringLiteral("exchange"), finished(writer)});

    Comm::beginMessage(writer, databaseUuid);
    writeRequestHead(writer.out(), Comm::ObjectExchangeReply, 6);
    writeArrayId(writer.out(), 1);
    writeReplyEntry(writer.out(), 0, 4, 1700000002, objects.back().object.get());
    // A null object gives the reply an entry that has no object to deliver.
    writeReplyEntry(writer.out(), 1, 5, 1700000003, nullptr);
    writeEndOfList(writer.out());
    writeEndOfList(writer.out());
    writeStatus(writer.out(), 0);
    seeds.push_back({QStringLiteral("exchange-reply"), finished(writer)});

    Comm::beginMessage(writer, databaseUuid);
    writeAbandonedExchange(writer.out(), 6, 3);
    seeds.push_back({QStringLiteral("exchange-abandoned"), finished(writer)});

    Comm::beginMessage(writer, databaseUuid);
    writeRequestHead(writer.out(), Comm::SyncCompleteReply, 7);
    writeStatus(writer.out(), 0);
    // packetSeeds picks the last two seeds by position, so a seed added after this one changes
    // what it sends in small pieces.
    seeds.push_back({QStringLiteral("complete-reply"), finished(writer)});
    return seeds;
}

// A commit message adding one object element, given as bytes, under the key.
QByteArray commitOfElement(const QByteArray &element, uint32_t key = 0x00080001)
{
    Comm::MessageWriter writer;
    Comm::beginMessage(writer, databaseUuid);
    writeCommitHead(writer.out(), 1700000000);
    // The head of the record is written by hand because writeObjectRecord needs a live object, and
    // the bytes given here may be ones that no object would write. The order is key, record kind,
    // then a 32-bit number.
    writer.out() << quint32(key) << quint8(RecordAdded) << quint32(1);
    // Written raw, without a length in front, so a damaged element runs straight into the
    // end-of-list word behind it.
    writer.out().writeRaw(element.constData(), uint32_t(element.size()));
    writeEndOfList(writer.out());
    return finished(writer);
}

std::vector<NamedInput> messageRegressions()
{
    std::vector<NamedInput> inputs;
    // The first two bytes of the stored input are left out of the commit: an input of 30 bytes
    // gives an element of 28.
    for (const NamedInput &element : storedObjectRegressions())
        inputs.push_back({QStringLiteral("commit-") + element.name, commitOfElement(element.bytes.mid(2))});
    // An object added under the highest id a key holds: the replica reserves it, the ids below it
    // waiting to be handed out.
    const VideoInputState state;
    // The key differs from the default 0x00080001 in its low half alone, which is 65534 here
    // instead of 1.
    inputs.push_back({QStringLiteral("commit-video-input-state-highest-id"),
                      commitOfElement(objectElementBytes(state), 0x0008FFFE)});
    return inputs;
}

// ---- message-packets: a byte stream of frames as the conduit receives it.

void runMessagePackets(const uint8_t *data, size_t size)
{
    ZentavoObjects::registerTypes();
    // Small limits, so that refusals and the eviction of idle messages are reached.
    Comm::MessageReassembler reassembler(1u << 20, 4);
    size_t at = 0;
    // The position does not pass size, because both steps forward are checked against size - at
    // first, so the subtraction cannot wrap. Each turn moves on by at least the header, so frames
    // with an empty payload still bring the loop to its end.
    while (size - at >= size_t(Comm::PacketFrame::HeaderBytes)) {
        const uint8_t *header = data + at;
        if (!Comm::PacketFrame::hasMagic(header))
            return;
        const size_t length = Comm::PacketFrame::payloadLength(header);
        at += Comm::PacketFrame::HeaderBytes;
        // The length comes from the input and is compared with what is left. A frame cut short
        // ends the stream, as a wrong magic does.
        if (size - at < length)
            return;
        // A frame of another type, or one whose payload does not parse, is passed over by its
        // length and the next frame is read.
        if (Comm::PacketFrame::type(header) == Comm::MessagePacket::PacketType) {
            Comm::MessagePacket packet;
            if (Comm::MessagePacket::parsePayload(bytesOf(data + at, length), packet)) {
                QByteArray message;
                const auto result = reassembler.addPiece(packet.messageId, packet.totalLength, packet.piece, message);
                if (result == Comm::MessageReassembler::Result::Complete) {
                    if (uint32_t(message.size()) != packet.totalLength)
                        fail("a reassembled message differs from its announced length");
                    receiveMessage(message);
                }
                // The 4 is the limit given to the reassembler above, and the two have to change
                // together.
                if (reassembler.pendingCount() > 4)
                    fail("more messages pending than allowed");
            }
        }
        at += length;
    }
}

// Every message cut into pieces of at most pieceBytes, one frame each.
QByteArray framed(const std::vector<NamedInput> &messages, int pieceBytes)
{
    QByteArray frames;
    int n = 0;
    for (const NamedInput &message : messages) {
        // The counter gives each message its own id, 0x1000, 0x1001 and so on in the first field,
        // so that pieces of different messages are not joined.
        const QUuid id(uint(0x1000 + n++), 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
        // With pieceBytes 64, a message of 150 bytes becomes pieces of 64, 64 and 22. An empty
        // message yields no frame, and pieceBytes must be above 0 or the loop would not move on.
        for (int at = 0; at < message.bytes.size(); at += pieceBytes) {
            const int length = std::min(pieceBytes, int(message.bytes.size()) - at);
            // A frame is given the total length but no offset, so the pieces have to be sent in
            // order.
            frames +=
                Comm::MessagePacket::frame(id, uint32_t(message.bytes.size()), message.bytes.constData() + at, length);
        }
    }
    return frames;
}

std::vector<NamedInput> packetSeeds()
{
    const std::vector<NamedInput> messages = messageSeeds();
    std::vector<NamedInput> seeds;
    for (const NamedInput &message : messages)
        seeds.push_back({message.name, framed({message}, 4096)});
    seeds.push_back({QStringLiteral("several-in-small-pieces"),
                     framed({messages.front(), messages[messages.size() - 2], messages.back()}, 64)});
    return seeds;
}

std::vector<NamedInput> packetRegressions()
{
    std::vector<NamedInput> inputs;
    // The same regressions run whole in replication-message and here in pieces of at most 100
    // bytes, so both ways into receiveMessage are covered.
    for (const NamedInput &message : messageRegressions())
        inputs.push_back({message.name, framed({message}, 100)});
    return inputs;
}

} // namespace

std::vector<Target> commTargets()
{
    return {
        {"replication-message", runReplicationMessage, messageSeeds, messageRegressions},
        {"message-packets", runMessagePackets, packetSeeds, packetRegressions},
    };
}

} // namespace fuzz
