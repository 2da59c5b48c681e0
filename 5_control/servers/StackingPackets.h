#pragma once
// The datagrams that units of one stack exchange: UDP to port 45471 of the IPv4 multicast group
// "239.255.116.<stacking id>", one compact UTF-8 JSON object per datagram, no other framing.
//
//   {"protocolVersion":1, "packetTypeKey":0 (data) or 1 (error), "header":{...},
//    "values":{...} (data only), "errorsKey":<StackingError bits> (error only)}
//
// A data header names the leader (processor type, serial, name), its stack (name, id), its
// software version and its enabled stack groups; an error header only the sender. The values tree
// nests the remote-control path components as keys with each endpoint's value at the leaf.
//
// A data packet too large for one datagram goes as several data packets, each a complete packet
// carrying part of the tree; a receiver applies each as it comes, so every unit reads them.
//
// Free functions on values: any thread.

#include "zentavo_objects/StackingTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace Stacking {

constexpr quint16 Port = 45471;
constexpr const char *GroupPrefix = "239.255.116";
constexpr const char *InterfaceName = "eth0";
constexpr int ProtocolVersion = 1;
constexpr int DataPacketType = 0;
constexpr int ErrorPacketType = 1;
// The processor type of a unit without a platform definition.
constexpr int NoProcessorType = 7;
// The largest UDP payload over IPv4: a larger packet is split before sending.
constexpr int MaxDatagramBytes = 65507;
// A received datagram above this is dropped unread as malformed.
constexpr int MaxReceivedBytes = 65536;

// What a unit says about itself in its headers.
struct Identity
{
    int processorType = NoProcessorType;
    QString serial;
    QString processorName;
    QString stackingName;
    quint8 stackingId = 0;
    QString softwareVersion; // the short text form
};

// "239.255.116.<id>".
QString groupAddress(quint8 stackingId);

// Varro (3) and Orlen (6) stack with each other; otherwise only equal types.
bool processorTypesCompatible(int a, int b);

// One data packet holding the whole tree, in compact form.
QByteArray dataPacket(const Identity &identity, const StackGroupSet &enabledGroups, const QJsonObject &values);
// The tree as one data packet when that fits in maxBytes, else split at its top-level keys (then
// deeper where one key alone does not fit) into packets of at most maxBytes each. A leaf that
// alone does not fit goes in a packet of its own, over the limit.
std::vector<QByteArray> dataPackets(const Identity &identity, const StackGroupSet &enabledGroups,
                                    const QJsonObject &values, int maxBytes = MaxDatagramBytes);
QByteArray errorPacket(const Identity &identity, StackingErrorFlags errors);

// The result of the receiving checks: error 0 and the packet type, or the first failed check's
// flag (and type -1).
struct CheckedPacket
{
    StackingErrorFlags error = 0;
    int type = -1;
    QJsonObject root;
    QJsonObject header;
};

// The checks, in order: size, JSON object (not an object reads as an empty one; a repeated key
// or nesting deeper than MaxJsonNesting is malformed), "protocolVersion" (absent: malformed; not
// the number 1: protocol mismatch), "header" an object, its "processorType" (absent reads 0)
// compatible with ownProcessorType, "packetTypeKey" present and 0 or 1. "values" is the member's
// to check.
CheckedPacket checkStackingPacket(const QByteArray &datagram, int ownProcessorType);

// The header's "enabledGroups", each element taken as an integer's low 8 bits.
StackGroupSet declaredGroups(const QJsonObject &header);

// The leaves of next that are new or differ from old (an object under a key compares as a tree;
// a non-object old value counts as an empty tree). Keys only in old are not reported.
QJsonObject jsonValuesDelta(const QJsonObject &old, const QJsonObject &next);
// Merges source into target: a key both hold becomes the merge of the two values as objects.
void jsonValuesMerge(QJsonObject &target, const QJsonObject &source);

// Whether the JSON text holds an object with the same key twice (at any depth); the text need
// not be valid JSON, scanning stops at its end.
bool hasRepeatedKey(const QByteArray &text);

// The text as a log line shows it: control characters dropped, at most 64 characters.
QString printableText(const QString &text);

} // namespace Stacking
