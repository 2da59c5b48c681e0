/*
 * Writes and checks the JSON datagrams that stacked units exchange, and compares and merges the
 * value trees they carry. Outgoing values pass through dataPackets, which sends one packet if it
 * fits and otherwise cuts the tree into pieces and packs them in order; errorPacket reports error
 * flags. Incoming datagrams go through checkStackingPacket, which tests the raw text before
 * parsing it and then the version, header, platform and type. Both directions share the key
 * constants, so writer and checker agree on the spelling.
 */
#include "servers/StackingPackets.h"

#include "remote_api/RemoteIoController.h"

#include "vortan_core/JsonNesting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <vector>

namespace Stacking {
namespace {

// These are the names on the wire. The texts packetTypeKey and errorsKey do end in "Key"; a unit
// looking for the present spelling would not find a changed one.
const QString ProtocolVersionKey = QStringLiteral("protocolVersion");
const QString PacketTypeKey = QStringLiteral("packetTypeKey");
const QString HeaderKey = QStringLiteral("header");
const QString ValuesKey = QStringLiteral("values");
const QString ErrorsKey = QStringLiteral("errorsKey");

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The part of the header common to data and error packets. The type is cut to its low byte, so
// 0x103 would be sent as 3.
QJsonObject senderHeader(const Identity &identity)
{
    QJsonObject header;
    header.insert(QStringLiteral("processorType"), identity.processorType & 0xFF);
    header.insert(QStringLiteral("processorSerial"), identity.serial);
    header.insert(QStringLiteral("processorName"), identity.processorName);
    return header;
}

// One piece of a tree to be split: a path from the root down to one subtree.
struct Piece
{
    QJsonObject tree;
    int bytes = 0; // its compact text without the outer braces
};

// Cuts tree (the subtree under prefix) into pieces whose packet alone fits in room bytes of
// values text; a leaf too large alone is a piece of its own.
void cutPieces(const QStringList &prefix, const QJsonObject &tree, int room, std::vector<Piece> &pieces)
{
    for (auto entry = tree.begin(); entry != tree.end(); ++entry) {
        // Rebuilds the way to the root from the innermost level outwards. With prefix a, b and
        // entry c = 1 the result is {"a":{"b":{"c":1}}}, 19 bytes, counted as 17 without the outer
        // braces.
        QJsonObject wrapped{{entry.key(), entry.value()}};
        for (int level = prefix.size() - 1; level >= 0; --level)
            wrapped = QJsonObject{{prefix[level], wrapped}};
        const int bytes = compact(wrapped).size() - 2;
        // Only a non-empty object can be cut further. Arrays, plain values and empty objects
        // become pieces whatever their size, since recursing into an empty object would lose its
        // key.
        if (bytes <= room || !entry.value().isObject() || entry.value().toObject().isEmpty()) {
            pieces.push_back({wrapped, bytes});
        } else {
            QStringList deeper = prefix;
            deeper << entry.key();
            cutPieces(deeper, entry.value().toObject(), room, pieces);
        }
    }
}

// Decodes the JSON string starting after its opening quote at text[i]; i ends after the closing
// quote (or at the end of the text).
QString readJsonString(const QByteArray &text, int &i)
{
    QByteArray raw;
    QString decoded;
    // Plain bytes are gathered and decoded together, because decoding byte by byte would break
    // multi-byte UTF-8 characters.
    auto flush = [&] {
        decoded += QString::fromUtf8(raw);
        raw.clear();
    };
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '"')
            break;
        if (c != '\\') {
            raw += c;
            continue;
        }
        if (i >= text.size())
            break;
        const char escaped = text[i++];
        if (escaped == 'u') {
            flush();
            bool ok = false;
            const ushort unit = text.mid(i, 4).toUShort(&ok, 16);
            // This may move i past the end of a cut-off text; the i < text.size() tests here and
            // in hasRepeatedKey then end the loops.
            i += 4;
            decoded += ok ? QChar(unit) : QChar(QChar::ReplacementCharacter);
            continue;
        }
        switch (escaped) {
        case 'n':
            raw += '\n';
            break;
        case 't':
            raw += '\t';
            break;
        case 'r':
            raw += '\r';
            break;
        case 'b':
            raw += '\b';
            break;
        case 'f':
            raw += '\f';
            break;
        // Covers the escaped quote, backslash and slash, which stand for themselves.
        default:
            raw += escaped;
            break;
        }
    }
    flush();
    return decoded;
}

} // namespace

QString groupAddress(quint8 stackingId)
{
    return QStringLiteral("%1.%2").arg(QLatin1String(GroupPrefix)).arg(stackingId);
}

// Types 3 and 6 may be mixed; for other types both sides must be equal, so 3 with 6 passes and 3
// with 5 does not.
bool processorTypesCompatible(int a, int b)
{
    if (a == b)
        return true;
    const auto varroOrOrlen = [](int type) { return type == 3 || type == 6; };
    return varroOrOrlen(a) && varroOrOrlen(b);
}

QByteArray dataPacket(const Identity &identity, const StackGroupSet &enabledGroups, const QJsonObject &values)
{
    QJsonObject header = senderHeader(identity);
    header.insert(QStringLiteral("stackingName"), identity.stackingName);
    header.insert(QStringLiteral("stackingId"), int(identity.stackingId));
    header.insert(QStringLiteral("softwareVersion"), identity.softwareVersion);
    QJsonArray groups;
    for (const StackGroup group : enabledGroups)
        groups.append(int(group));
    header.insert(QStringLiteral("enabledGroups"), groups);

    QJsonObject packet;
    packet.insert(ProtocolVersionKey, ProtocolVersion);
    packet.insert(PacketTypeKey, DataPacketType);
    packet.insert(HeaderKey, header);
    packet.insert(ValuesKey, values);
    return compact(packet);
}

std::vector<QByteArray> dataPackets(const Identity &identity, const StackGroupSet &enabledGroups,
                                    const QJsonObject &values, int maxBytes)
{
    QByteArray whole = dataPacket(identity, enabledGroups, values);
    if (whole.size() <= maxBytes)
        return {whole};
    whole.clear();

    // The packet around an empty tree, and what is left for the tree's text inside its braces.
    const int overhead = dataPacket(identity, enabledGroups, QJsonObject()).size();
    // Negative if the header alone exceeds maxBytes; the tree is then cut down to its leaves and
    // each goes out in its own packet.
    const int room = maxBytes - overhead;
    std::vector<Piece> pieces;
    cutPieces({}, values, room, pieces);

    // Pieces sharing a prefix merge into less text than their sum, so the sum bounds each packet.
    std::vector<QByteArray> packets;
    QJsonObject current;
    int used = 0;
    for (const Piece &piece : pieces) {
        // The extra byte is the comma between two pieces. With room 700 and 400 used, a piece of
        // 299 makes exactly 700 and fits, while one of 300 makes 701 and starts a new packet. The
        // used > 0 test lets an oversized piece through alone instead of emitting an empty packet
        // first.
        const int added = piece.bytes + (used > 0 ? 1 : 0);
        if (used > 0 && used + added > room) {
            packets.push_back(dataPacket(identity, enabledGroups, current));
            current = QJsonObject();
            used = 0;
        }
        jsonValuesMerge(current, piece.tree);
        used += piece.bytes + (used > 0 ? 1 : 0);
    }
    // Sends the last, partly filled packet. An empty values tree yields no pieces, so if its
    // packet is over the limit the result is an empty list.
    if (!current.isEmpty())
        packets.push_back(dataPacket(identity, enabledGroups, current));
    return packets;
}

QByteArray errorPacket(const Identity &identity, StackingErrorFlags errors)
{
    QJsonObject packet;
    packet.insert(ProtocolVersionKey, ProtocolVersion);
    packet.insert(PacketTypeKey, ErrorPacketType);
    packet.insert(HeaderKey, senderHeader(identity));
    packet.insert(ErrorsKey, qint64(errors));
    return compact(packet);
}

// The first failing test decides the error, so a packet with both a foreign version and a bad
// header reports the protocol mismatch. Callers must look at error before type, which is set just
// on success.
CheckedPacket checkStackingPacket(const QByteArray &datagram, int ownProcessorType)
{
    CheckedPacket checked;
    // The size test comes first and bounds the two scans after it. Repeated keys must be found in
    // the raw text, because the parsed object holds one value per key.
    if (datagram.size() > MaxReceivedBytes || jsonNestsDeeperThan(datagram) || hasRepeatedKey(datagram)) {
        checked.error = StackingMalformedPackets;
        return checked;
    }
    // Text that fails to parse gives an empty object, which the missing version below turns into a
    // malformed packet.
    checked.root = QJsonDocument::fromJson(datagram).object();
    const QJsonObject &root = checked.root;

    const auto version = root.find(ProtocolVersionKey);
    if (version == root.end()) {
        checked.error = StackingMalformedPackets;
        return checked;
    }
    // A version that is present but not a number counts as a mismatch, not as malformed.
    if (!version->isDouble() || version->toDouble() != ProtocolVersion) {
        checked.error = StackingProtocolMismatch;
        return checked;
    }
    const auto header = root.find(HeaderKey);
    if (header == root.end() || !header->isObject()) {
        checked.error = StackingMalformedPackets;
        return checked;
    }
    checked.header = header->toObject();
    if (!processorTypesCompatible(checked.header.value(QStringLiteral("processorType")).toInt(0), ownProcessorType)) {
        checked.error = StackingIncompatiblePlatform;
        return checked;
    }
    const auto type = root.find(PacketTypeKey);
    const int packetType = type == root.end() ? -1 : type->toInt(-1);
    if (packetType != DataPacketType && packetType != ErrorPacketType) {
        checked.error = StackingMalformedPackets;
        return checked;
    }
    checked.type = packetType;
    return checked;
}

// Reads back the numbers dataPacket writes; a missing or non-array entry gives an empty set.
StackGroupSet declaredGroups(const QJsonObject &header)
{
    StackGroupSet groups;
    for (const QJsonValue &element : header.value(QStringLiteral("enabledGroups")).toArray())
        groups.insert(StackGroup(quint8(element.toInt(0))));
    return groups;
}

// Keys missing from next are not reported, so a delta cannot express a removal. From
// {"a":1,"b":{"c":2,"d":3}} to {"a":1,"b":{"c":2,"d":4}} it is {"b":{"d":4}}. Arrays are compared
// and sent whole.
QJsonObject jsonValuesDelta(const QJsonObject &old, const QJsonObject &next)
{
    QJsonObject delta;
    for (auto entry = next.begin(); entry != next.end(); ++entry) {
        const auto held = old.find(entry.key());
        if (held == old.end()) {
            delta.insert(entry.key(), entry.value());
        } else if (entry.value().isObject()) {
            const QJsonObject inner = jsonValuesDelta(held->toObject(), entry.value().toObject());
            if (!inner.isEmpty())
                delta.insert(entry.key(), inner);
        } else if (entry.value() != held.value()) {
            delta.insert(entry.key(), entry.value());
        }
    }
    return delta;
}

void jsonValuesMerge(QJsonObject &target, const QJsonObject &source)
{
    RemoteApi::mergeInto(target, source);
}

bool hasRepeatedKey(const QByteArray &text)
{
    // One frame per open container: an object's keys so far and whether a key comes next.
    struct Frame
    {
        bool object = false;
        bool keyNext = false;
        QSet<QString> keys;
    };
    std::vector<Frame> frames;
    int i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        switch (c) {
        case '{':
            frames.push_back({true, true, {}});
            break;
        case '[':
            frames.push_back({false, false, {}});
            break;
        case '}':
        case ']':
            if (!frames.empty())
                frames.pop_back();
            break;
        case ',':
            if (!frames.empty() && frames.back().object)
                frames.back().keyNext = true;
            break;
        case '"': {
            const QString string = readJsonString(text, i);
            // A string is a key just after { or a comma in an object; clearing keyNext makes the
            // string after the colon count as a value.
            if (!frames.empty() && frames.back().object && frames.back().keyNext) {
                frames.back().keyNext = false;
                if (frames.back().keys.contains(string))
                    return true;
                frames.back().keys.insert(string);
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

// Drops control and format characters, such as line breaks and direction overrides, and stops at
// 64 kept units; dropped ones do not count towards the limit.
QString printableText(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        if (shown.size() >= 64)
            break;
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            shown += c;
    }
    return shown;
}

} // namespace Stacking
