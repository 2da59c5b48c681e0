// Targets of processor communication: the frames of the management packet protocol as a
// connection's reader cuts them from a byte stream, every packet class read from its payload, and
// the SLP datagrams and attribute lists of discovery, and the filters of SLP requests.

#include "FuzzTarget.h"

#include "processor_comms/PacketFactory.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/PacketReader.h"
#include "processor_comms/ProcessorCommsPacket.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/slp/SlpAttributes.h"
#include "processor_comms/slp/SlpMessage.h"
#include "processor_comms/slp/SlpPredicate.h"
#include "processor_comms/slp/SlpServiceAgent.h"

#include "os/net/Socket.h"

#include <QVariantMap>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace fuzz {
namespace {

// The type ids of the protocol (one byte's worth; the ids in use are 1 to 225).
constexpr int LastTypeId = 255;

// A packet read from a payload writes a payload that reads back as the same packet: written
// again, it gives the same bytes. The status record carries the sender's clock, stamped when it
// is written: the clock stands still here.
void checkRoundTrip(const ProcessorCommsPacket &packet)
{
    ProcessorStatusResponsePacket::clock = [] { return uint64_t(86400000); };
    const QByteArray frame = packetToByteArray(packet);
    // A packet whose fields grew past a frame's limit while read (strings read as bytes and
    // written as UTF-16) is not sent at all.
    if (frame.isEmpty())
        return;
    const std::unique_ptr<ProcessorCommsPacket> again = packetFromPayload(packet.type(), frame.mid(8));
    if (!again)
        fail("a packet's own payload is refused");
    if (packetToByteArray(*again) != frame)
        fail("a packet read from its own payload writes other bytes");
}

// ---- management-packets: a byte stream of a connection, its first byte the size of the pieces
// it arrives in.

void runManagementPackets(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    const size_t piece = size_t(data[0]) * 64 + 1;
    ++data;
    --size;
    // What a socket pair's buffer holds without a reader draining it.
    size = std::min<size_t>(size, 96 * 1024);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        fail("cannot make a socket pair");
    Socket reading(pair[0]);
    reading.setOptions(SocketOption::NonBlocking, 1);
    PacketReader reader;
    size_t sent = 0;
    bool writerOpen = true;
    bool open = true;
    while (open) {
        const size_t length = std::min(piece, size - sent);
        if (length > 0 && ::write(pair[1], data + sent, length) != ssize_t(length))
            fail("cannot write to the socket pair");
        sent += length;
        if (sent == size && writerOpen) {
            ::close(pair[1]);
            writerOpen = false;
        }
        // Reads as a connection does: until no packet comes and nothing is buffered.
        for (;;) {
            std::unique_ptr<ProcessorCommsPacket> packet;
            open = reader.readPacket(reading, packet);
            // A frame without payload gives the class's default packet, which is not read.
            if (packet && reader.lastFrameBytes() > 8)
                checkRoundTrip(*packet);
            if (!open || (!packet && !reader.hasBufferedFrame()))
                break;
        }
        if (sent == size && open && !reader.hasBufferedFrame()) {
            // The peer has closed: the next read says so.
            std::unique_ptr<ProcessorCommsPacket> packet;
            open = reader.readPacket(reading, packet);
            if (packet && reader.lastFrameBytes() > 8)
                checkRoundTrip(*packet);
        }
    }
    if (writerOpen)
        ::close(pair[1]);
    reading.close();
}

std::vector<NamedInput> managementPacketSeeds()
{
    // Every class's default packet in one stream, and each on its own.
    std::vector<NamedInput> seeds;
    QByteArray all(1, '\x04');
    for (int type = 0; type <= LastTypeId; ++type) {
        const std::unique_ptr<ProcessorCommsPacket> packet = createPacket(type);
        if (!packet)
            continue;
        const QByteArray frame = packetToByteArray(*packet);
        all += frame;
        seeds.push_back({QStringLiteral("type-%1").arg(type), QByteArray(1, '\0') + frame});
    }
    seeds.push_back({QStringLiteral("every-type"), all});
    return seeds;
}

// ---- packet-payload: one payload, its first byte the type id.

void runPacketPayload(const uint8_t *data, size_t size)
{
    // Without payload the class's default packet comes back unread.
    if (size < 2)
        return;
    const std::unique_ptr<ProcessorCommsPacket> packet = packetFromPayload(data[0], bytesOf(data + 1, size - 1));
    if (packet)
        checkRoundTrip(*packet);
}

std::vector<NamedInput> packetPayloadSeeds()
{
    std::vector<NamedInput> seeds;
    for (int type = 0; type <= LastTypeId; ++type) {
        const std::unique_ptr<ProcessorCommsPacket> packet = createPacket(type);
        if (!packet)
            continue;
        seeds.push_back({QStringLiteral("type-%1").arg(type), char(type) + packetToByteArray(*packet).mid(8)});
    }
    return seeds;
}

// ---- slp-datagram: one datagram, read as each message it may be; what reads is encoded again
// and must read back the same. The second half of the input is also an attribute list.

template<class Message> void checkSlp(const QByteArray &datagram, bool (*same)(const Message &, const Message &))
{
    Message message;
    if (Slp::parse(datagram, message) != Slp::ParseResult::Ok)
        return;
    const QByteArray encoded = Slp::encode(message);
    if (encoded.isEmpty())
        return;
    Message again;
    if (Slp::parse(encoded, again) != Slp::ParseResult::Ok)
        fail("an SLP message does not read back from its own encoding");
    if (!same(message, again) || Slp::encode(again) != encoded)
        fail("an SLP message reads back as another");
}

bool sameHeader(const Slp::Header &a, const Slp::Header &b)
{
    return a.function == b.function && a.flags == b.flags && a.xid == b.xid && a.language == b.language;
}

void runSlpDatagram(const uint8_t *data, size_t size)
{
    const QByteArray datagram = bytesOf(data, size);
    Slp::Header header;
    int bodyStart = 0;
    int bodyEnd = 0;
    if (Slp::parseHeader(datagram, header, &bodyStart, &bodyEnd) == Slp::ParseResult::Ok &&
        (bodyStart < 0 || bodyStart > bodyEnd || bodyEnd > datagram.size()))
        fail("an SLP body outside its datagram");
    checkSlp<Slp::ServiceRequest>(datagram, [](const auto &a, const auto &b) {
        return sameHeader(a.header, b.header) && a.previousResponders == b.previousResponders &&
            a.serviceType == b.serviceType && a.scopes == b.scopes && a.predicate == b.predicate && a.spi == b.spi;
    });
    checkSlp<Slp::ServiceReply>(datagram, [](const auto &a, const auto &b) {
        if (!sameHeader(a.header, b.header) || a.error != b.error || a.urls.size() != b.urls.size())
            return false;
        for (size_t i = 0; i < a.urls.size(); ++i) {
            if (a.urls[i].lifetimeSecs != b.urls[i].lifetimeSecs || a.urls[i].url != b.urls[i].url)
                return false;
        }
        return true;
    });
    checkSlp<Slp::AttributeRequest>(datagram, [](const auto &a, const auto &b) {
        return sameHeader(a.header, b.header) && a.previousResponders == b.previousResponders && a.url == b.url &&
            a.scopes == b.scopes && a.tags == b.tags && a.spi == b.spi;
    });
    checkSlp<Slp::AttributeReply>(datagram, [](const auto &a, const auto &b) {
        return sameHeader(a.header, b.header) && a.error == b.error && a.attributes == b.attributes;
    });
    Slp::splitList(datagram);

    // The attribute list: what it gives is written and read back the same. Keys are written as
    // they are (the unit writes only its own names), so only keys that need no escape come back.
    const QVariantMap attributes = parseSlpAttributes(QString::fromUtf8(datagram.mid(int(size / 2))));
    const QStringList keys = attributes.keys();
    const bool plainKeys = std::all_of(keys.begin(), keys.end(), [](const QString &key) {
        return escapeSlpValue(key) == key && !key.contains(QLatin1Char('\\'));
    });
    if (plainKeys && parseSlpAttributes(formatSlpAttributes(attributes)) != attributes)
        fail("an attribute list does not read back from its own text");
}

std::vector<NamedInput> slpSeeds()
{
    Slp::ServiceRequest request;
    request.header.xid = 0x1234;
    request.header.flags = Slp::Flags::RequestMulticast;
    request.serviceType = "service:corvane";
    request.scopes = "default";
    request.previousResponders = "10.0.0.1,10.0.0.2";
    Slp::ServiceReply reply;
    reply.header.xid = 0x1234;
    reply.urls.push_back({Slp::PermanentLifetime, "service:corvane://10.0.0.7"});
    reply.urls.push_back({300, "service:corvane://10.0.0.8"});
    Slp::AttributeRequest attributeRequest;
    attributeRequest.url = "service:corvane://10.0.0.7";
    attributeRequest.scopes = "default";
    attributeRequest.tags = "name,tcpport";
    Slp::AttributeReply attributeReply;
    QVariantMap attributes;
    attributes.insert(QStringLiteral("name"), QStringLiteral("Stage left (main), 2"));
    attributes.insert(QStringLiteral("tcpport"), 5050);
    attributes.insert(QStringLiteral("master"), true);
    attributeReply.attributes = formatSlpAttributes(attributes).toUtf8();
    return {
        {QStringLiteral("service-request"), Slp::encode(request)},
        {QStringLiteral("service-reply"), Slp::encode(reply)},
        {QStringLiteral("attribute-request"), Slp::encode(attributeRequest)},
        {QStringLiteral("attribute-reply"), Slp::encode(attributeReply)},
    };
}

// ---- slp-predicate: the input as a service request's predicate and as an attribute request's
// tag list, answered by a service agent with two registrations, and as an attribute list. A
// predicate that reads gives the opposite answer under "!"; every reply reads back, a service
// reply with a parse error exactly when the predicate does not read.

const char *const predicateRegistrations[][2] = {
    {"service:corvane://10.0.0.7",
     "(heartbeat.tcpport=37565),(platform=3),(project=x\\29\\2C\\28tcpport\\3D1),"
     "(tcpport=37564),(username=Stage left),(version=1.2.3)"},
    {"service:corvane://10.0.0.8", "(colours=red,green),(x=true),(blob=\\FF\\00\\01),wall-mounted,(count=-5)"},
};

const SlpServiceAgent &predicateAgent()
{
    static const SlpServiceAgent *agent = [] {
        auto *made = new SlpServiceAgent({0, [] { return 0x0A000005u; }});
        for (const auto &registration : predicateRegistrations)
            made->registerService(QString::fromUtf8(registration[0]), Slp::PermanentLifetime,
                                  QString::fromUtf8(registration[1]), true);
        return made;
    }();
    return *agent;
}

void runSlpPredicate(const uint8_t *data, size_t size)
{
    const QByteArray text = bytesOf(data, size);
    const std::vector<Slp::AttributeEntry> own = Slp::parseAttributeList(QString::fromUtf8(text));
    const std::optional<Slp::Predicate> predicate = Slp::Predicate::parse(text);
    if (predicate) {
        const std::optional<Slp::Predicate> negated = Slp::Predicate::parse("(!" + text + ")");
        for (const auto &registration : predicateRegistrations) {
            const std::vector<Slp::AttributeEntry> attributes =
                Slp::parseAttributeList(QString::fromUtf8(registration[1]));
            if (negated && negated->matches(attributes) == predicate->matches(attributes))
                fail("an SLP predicate and its negation agree");
        }
        predicate->matches(own);
    }

    Slp::ServiceRequest request;
    request.serviceType = "service:corvane";
    request.predicate = text;
    const QByteArray encodedRequest = Slp::encode(request);
    if (!encodedRequest.isEmpty()) {
        Slp::ServiceReply reply;
        if (Slp::parse(predicateAgent().answer(encodedRequest), reply) != Slp::ParseResult::Ok)
            fail("the SLP agent's service reply does not read");
        if ((reply.error == Slp::WireError::ParseError) == predicate.has_value() ||
            reply.urls.size() > std::size(predicateRegistrations))
            fail("the SLP agent's service reply disagrees with the predicate");
    }
    Slp::AttributeRequest attributeRequest;
    attributeRequest.url = "service:corvane";
    attributeRequest.tags = text;
    const QByteArray encodedAttributeRequest = Slp::encode(attributeRequest);
    if (!encodedAttributeRequest.isEmpty()) {
        Slp::AttributeReply reply;
        if (Slp::parse(predicateAgent().answer(encodedAttributeRequest), reply) != Slp::ParseResult::Ok)
            fail("the SLP agent's attribute reply does not read");
    }
    for (const Slp::AttributeEntry &entry : own)
        Slp::tagMatches(QString::fromUtf8(text), entry.tag);
}

std::vector<NamedInput> slpPredicateSeeds()
{
    return {
        {QStringLiteral("comparisons"), "(&(platform>=3)(tcpport<=37564)(username~=stage left))"},
        {QStringLiteral("wildcards-and-not"), "(|(username=st*l*t)(!(serial=*))(version=1.2.*))"},
        {QStringLiteral("escaped-value"), "(project=x\\29,\\28tcpport\\3D1)"},
        {QStringLiteral("opaque-and-boolean"), "(&(blob=\\FF\\00\\01)(x=TRUE)(wall-mounted=*))"},
        {QStringLiteral("tag-list"), "heartbeat.*, *port,USERNAME"},
        {QStringLiteral("attribute-list"), predicateRegistrations[1][1]},
    };
}

} // namespace

std::vector<Target> processorCommsTargets()
{
    return {
        {"management-packets", runManagementPackets, managementPacketSeeds, nullptr},
        {"packet-payload", runPacketPayload, packetPayloadSeeds, nullptr},
        {"slp-datagram", runSlpDatagram, slpSeeds, nullptr},
        {"slp-predicate", runSlpPredicate, slpPredicateSeeds, nullptr},
    };
}

} // namespace fuzz
