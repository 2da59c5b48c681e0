/*
 * Reads and writes SLP messages as datagrams in network byte order. Each parse goes through
 * parseMessage, which checks the header, limits a Reader to the body and lets a lambda take the
 * fields in wire order. Each encode fills a Writer with the body and then has it put the header in
 * front, because the header holds the total length. Both helpers remember a failure, so the result
 * is tested once at the end instead of after each field.
 */
#include "processor_comms/slp/SlpMessage.h"

namespace Slp {

namespace {

// Reads forward through a range of the datagram. After the first read that does not fit, ok()
// stays false and further reads return zero or an empty string without moving, so callers may read
// several fields before they check. It keeps a reference to the data, which must outlive it.
class Reader
{
public:
    Reader(const QByteArray &data, int start, int end) : m_data(data), m_position(start), m_end(end) { }

    bool ok() const { return m_ok; }
    int position() const { return m_position; }

    uint8_t byte()
    {
        if (!take(1))
            return 0;
        return uint8_t(m_data[m_position - 1]);
    }
    uint16_t uint16()
    {
        if (!take(2))
            return 0;
        // take has already moved the position past the value, so the bytes are addressed backwards
        // from it. 0x01 0x2C gives 300.
        return uint16_t((at(m_position - 2) << 8) | at(m_position - 1));
    }
    uint32_t uint24()
    {
        if (!take(3))
            return 0;
        return (uint32_t(at(m_position - 3)) << 16) | (uint32_t(at(m_position - 2)) << 8) | at(m_position - 1);
    }
    QByteArray string()
    {
        const uint16_t length = uint16();
        if (!take(length))
            return QByteArray();
        return m_data.mid(m_position - length, length);
    }
    // Skips an authentication block: its descriptor, its length (which counts the whole block).
    void authenticationBlock()
    {
        uint16();
        const uint16_t length = uint16();
        // The 4 bytes of descriptor and length are already read. A smaller length would make the
        // count negative and move the position back.
        if (length < 4)
            m_ok = false;
        else
            take(length - 4);
    }

private:
    uint8_t at(int index) const { return uint8_t(m_data[index]); }
    bool take(int count)
    {
        // Compares with what is left before moving, so the position does not pass the end.
        if (!m_ok || count > m_end - m_position) {
            m_ok = false;
            return false;
        }
        m_position += count;
        return true;
    }

    const QByteArray &m_data;
    int m_position;
    int m_end;
    bool m_ok = true;
};

// Collects the body of a message. A string too long for its 16-bit length marks the writer as
// failed; writing goes on, but message() then returns an empty array.
class Writer
{
public:
    void byte(uint8_t value) { m_data.append(char(value)); }
    void uint16(uint16_t value)
    {
        byte(uint8_t(value >> 8));
        byte(uint8_t(value));
    }
    void uint24(uint32_t value)
    {
        byte(uint8_t(value >> 16));
        byte(uint8_t(value >> 8));
        byte(uint8_t(value));
    }
    void string(const QByteArray &text)
    {
        if (text.size() > 0xFFFF)
            m_ok = false;
        uint16(uint16_t(text.size()));
        m_data.append(text);
    }

    // The header in front of the body written so far.
    QByteArray message(const Header &header, Function function)
    {
        Writer out;
        // Must equal the final size, since parseHeader refuses a message whose length differs. The
        // fixed part is what is written below apart from the language text: 1 + 1 + 3 + 2 + 3 + 2
        // + 2 = 14 bytes.
        const int length = FixedHeaderBytes + header.language.size() + m_data.size();
        out.byte(Version);
        out.byte(uint8_t(function));
        out.uint24(uint32_t(length));
        out.uint16(header.flags);
        // No extension follows, so the offset of the next one is 0.
        out.uint24(0);
        out.uint16(header.xid);
        out.string(header.language);
        if (!m_ok || !out.m_ok || length > MaxDatagramBytes)
            return QByteArray();
        return out.m_data + m_data;
    }

private:
    QByteArray m_data;
    bool m_ok = true;
};

// Shared frame of the parse functions. The header is filled in even when the result is an error,
// and after BadBody the message may hold some of its fields, so callers should use the body only
// after Ok.
template<class Message, class ReadBody>
ParseResult parseMessage(const QByteArray &datagram, Message &message, Function function, ReadBody readBody)
{
    int start = 0;
    int end = 0;
    const ParseResult headerResult = parseHeader(datagram, message.header, &start, &end);
    if (headerResult != ParseResult::Ok)
        return headerResult;
    // A well-formed message of another function also counts as BadHeader; its body is not read.
    if (message.header.function != uint8_t(function))
        return ParseResult::BadHeader;
    Reader in(datagram, start, end);
    readBody(in);
    return in.ok() ? ParseResult::Ok : ParseResult::BadBody;
}

} // namespace

// Reads the header and finds the range of the body, with the end exclusive. The two positions are
// set only once the version and length have passed, so they are untouched after BadHeader.
ParseResult parseHeader(const QByteArray &datagram, Header &header, int *bodyStart, int *bodyEnd)
{
    Reader in(datagram, 0, datagram.size());
    const uint8_t version = in.byte();
    header.function = in.byte();
    const uint32_t length = in.uint24();
    header.flags = in.uint16();
    const uint32_t nextExtension = in.uint24();
    header.xid = in.uint16();
    header.language = in.string();
    // The length must be the datagram's: a shorter datagram was cut, a longer one is not SLP.
    if (!in.ok() || version != Version || length != uint32_t(datagram.size()))
        return ParseResult::BadHeader;
    *bodyStart = in.position();
    *bodyEnd = int(length);
    // The body ends where the first extension starts: in a 60-byte message with the offset 48, it
    // stops at byte 48. An offset inside the header or beyond the message is refused; extensions
    // themselves are not read.
    if (nextExtension != 0) {
        if (nextExtension < uint32_t(in.position()) || nextExtension >= length)
            return ParseResult::BadBody;
        *bodyEnd = int(nextExtension);
    }
    return ParseResult::Ok;
}

ParseResult parse(const QByteArray &datagram, ServiceRequest &message)
{
    return parseMessage(datagram, message, Function::ServiceRequest, [&](Reader &in) {
        message.previousResponders = in.string();
        message.serviceType = in.string();
        message.scopes = in.string();
        message.predicate = in.string();
        message.spi = in.string();
    });
}

ParseResult parse(const QByteArray &datagram, ServiceReply &message)
{
    return parseMessage(datagram, message, Function::ServiceReply, [&](Reader &in) {
        message.error = in.uint16();
        const uint16_t count = in.uint16();
        message.urls.clear();
        // Stops at the first failed read, so a large count in a short datagram does not keep the
        // loop running.
        for (uint16_t i = 0; i < count && in.ok(); ++i) {
            UrlEntry entry;
            in.byte(); // reserved
            entry.lifetimeSecs = in.uint16();
            entry.url = in.string();
            const uint8_t authentications = in.byte();
            for (uint8_t a = 0; a < authentications && in.ok(); ++a)
                in.authenticationBlock();
            // An entry is kept only when it was read whole, authentication blocks included.
            if (in.ok())
                message.urls.push_back(entry);
        }
    });
}

ParseResult parse(const QByteArray &datagram, AttributeRequest &message)
{
    return parseMessage(datagram, message, Function::AttributeRequest, [&](Reader &in) {
        message.previousResponders = in.string();
        message.url = in.string();
        message.scopes = in.string();
        message.tags = in.string();
        message.spi = in.string();
    });
}

ParseResult parse(const QByteArray &datagram, AttributeReply &message)
{
    return parseMessage(datagram, message, Function::AttributeReply, [&](Reader &in) {
        message.error = in.uint16();
        message.attributes = in.string();
        // A reply with an error may end after the code (section 7).
        if (in.ok() && in.position() < datagram.size()) {
            const uint8_t authentications = in.byte();
            for (uint8_t a = 0; a < authentications && in.ok(); ++a)
                in.authenticationBlock();
        }
    });
}

QByteArray encode(const ServiceRequest &message)
{
    Writer out;
    out.string(message.previousResponders);
    out.string(message.serviceType);
    out.string(message.scopes);
    out.string(message.predicate);
    out.string(message.spi);
    return out.message(message.header, Function::ServiceRequest);
}

QByteArray encode(const ServiceReply &message)
{
    Writer out;
    out.uint16(message.error);
    // Checked before the cast, which would turn 65,536 entries into a count of 0. As with the
    // other encoders, an empty array means the message could not be built.
    if (message.urls.size() > 0xFFFF)
        return QByteArray();
    out.uint16(uint16_t(message.urls.size()));
    for (const UrlEntry &entry : message.urls) {
        out.byte(0);
        out.uint16(entry.lifetimeSecs);
        out.string(entry.url);
        out.byte(0); // no authentication blocks
    }
    return out.message(message.header, Function::ServiceReply);
}

QByteArray encode(const AttributeRequest &message)
{
    Writer out;
    out.string(message.previousResponders);
    out.string(message.url);
    out.string(message.scopes);
    out.string(message.tags);
    out.string(message.spi);
    return out.message(message.header, Function::AttributeRequest);
}

QByteArray encode(const AttributeReply &message)
{
    Writer out;
    out.uint16(message.error);
    out.string(message.attributes);
    out.byte(0); // no authentication blocks
    return out.message(message.header, Function::AttributeReply);
}

// Splits at commas, trims white space around each item and drops empty ones: "a, ,b" gives "a" and
// "b", and an empty list gives no items. Order and duplicates are kept.
std::vector<QByteArray> splitList(const QByteArray &list)
{
    std::vector<QByteArray> items;
    for (const QByteArray &item : list.split(',')) {
        const QByteArray trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.push_back(trimmed);
    }
    return items;
}

} // namespace Slp
