#pragma once
// The messages of the Service Location Protocol, version 2 (RFC 2608) that the unit's service
// agent and the service finder exchange over UDP: service request and reply, attribute request
// and reply. Strings are UTF-8 bytes with a 16-bit length, integers big-endian.
//
// Header (section 8): version 2, function id, 24-bit length of the whole message, flags,
// 24-bit offset of the next extension, XID, language tag with its 16-bit length. No
// authentication blocks are written; received ones are skipped by their counts.
//
// Readers check every length against the bytes the datagram holds and never read past them.
// Plain values; any thread.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace Slp {

constexpr uint8_t Version = 2;
constexpr uint16_t DefaultPort = 427;
constexpr uint32_t MulticastGroup = 0xEFFFFFFD; // 239.255.255.253
// A lifetime of this many seconds never ends.
constexpr uint16_t PermanentLifetime = 65535;
// The fixed part of the header, before the language tag.
constexpr int FixedHeaderBytes = 14;
// The largest datagram a message is written into.
constexpr int MaxDatagramBytes = 65507;

enum class Function : uint8_t {
    ServiceRequest = 1,
    ServiceReply = 2,
    ServiceRegistration = 3,
    ServiceDeregistration = 4,
    ServiceAcknowledge = 5,
    AttributeRequest = 6,
    AttributeReply = 7,
};

namespace Flags {
constexpr uint16_t Overflow = 0x8000;
constexpr uint16_t Fresh = 0x4000;
constexpr uint16_t RequestMulticast = 0x2000;
} // namespace Flags

// The error codes of replies (section 7).
namespace WireError {
constexpr uint16_t Ok = 0;
constexpr uint16_t LanguageNotSupported = 1;
constexpr uint16_t ParseError = 2;
constexpr uint16_t InvalidRegistration = 3;
constexpr uint16_t ScopeNotSupported = 4;
constexpr uint16_t AuthenticationUnknown = 5;
constexpr uint16_t InternalError = 10;
constexpr uint16_t MessageNotSupported = 14;
} // namespace WireError

struct Header
{
    uint8_t function = 0;
    uint16_t flags = 0;
    uint16_t xid = 0;
    QByteArray language = "en";
};

struct ServiceRequest
{
    Header header;
    QByteArray previousResponders; // comma-separated addresses in dotted decimal
    QByteArray serviceType;
    QByteArray scopes;
    QByteArray predicate;
    QByteArray spi;
};

struct UrlEntry
{
    uint16_t lifetimeSecs = PermanentLifetime;
    QByteArray url;
};

struct ServiceReply
{
    Header header;
    uint16_t error = WireError::Ok;
    std::vector<UrlEntry> urls;
};

struct AttributeRequest
{
    Header header;
    QByteArray previousResponders;
    QByteArray url; // a service URL, or a service type for the attributes of all its services
    QByteArray scopes;
    QByteArray tags; // empty: every attribute
    QByteArray spi;
};

struct AttributeReply
{
    Header header;
    uint16_t error = WireError::Ok;
    QByteArray attributes;
};

enum class ParseResult {
    Ok,
    BadHeader, // not an SLPv2 message, or its length disagrees with the datagram: drop it
    BadBody, // the header is sound but the body is not: a unicast request earns a parse error
};

// Reads the header. On Ok, *bodyStart and *bodyEnd bound the message body (an extension, which
// this layer does not use, ends it).
ParseResult parseHeader(const QByteArray &datagram, Header &header, int *bodyStart, int *bodyEnd);

ParseResult parse(const QByteArray &datagram, ServiceRequest &message);
ParseResult parse(const QByteArray &datagram, ServiceReply &message);
ParseResult parse(const QByteArray &datagram, AttributeRequest &message);
ParseResult parse(const QByteArray &datagram, AttributeReply &message);

// The message with its header; the header's function and length are set from the message. Empty
// when a string does not fit its 16-bit length or the message exceeds MaxDatagramBytes.
QByteArray encode(const ServiceRequest &message);
QByteArray encode(const ServiceReply &message);
QByteArray encode(const AttributeRequest &message);
QByteArray encode(const AttributeReply &message);

// The items of a comma-separated list (scopes, previous responders, tags), trimmed.
std::vector<QByteArray> splitList(const QByteArray &list);

} // namespace Slp
