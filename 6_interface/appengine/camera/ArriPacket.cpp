/*
 * Builds outgoing packets and turns the received byte stream back into messages and typed values.
 * ArriPacket starts as a bare header and each append adds a tagged value and raises the length in
 * that header. In the other direction MessageReader buffers bytes until a whole message is there,
 * decodeValues() turns its payload into variants, and wordOf() and resultCode() reduce those to
 * 16-bit numbers. The read helpers check no bounds, so their callers test the remaining size
 * first.
 */
#include "appengine/camera/ArriPacket.h"

#include <QtEndian>

#include <cstring>

namespace arri {
namespace {

uint16_t read16(const char *at)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(at));
}

uint32_t read32(const char *at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(at));
}

void put16(char *at, uint16_t value)
{
    qToBigEndian<quint16>(value, reinterpret_cast<uchar *>(at));
}

void put32(char *at, uint32_t value)
{
    qToBigEndian<quint32>(value, reinterpret_cast<uchar *>(at));
}

} // namespace

// A packet without values is complete as it stands: Live (128) gives 00 00 00 00 01 00 00 80.
ArriPacket::ArriPacket(uint16_t command) : m_bytes(HeaderSize, '\0')
{
    m_bytes[4] = char(Command);
    put16(m_bytes.data() + 6, command);
}

// The header's length counts the payload only, without the 8 header bytes. Each append must pass
// exactly the bytes it added, or the receiver would look for the next header in the wrong place.
void ArriPacket::grow(int count)
{
    put32(m_bytes.data(), read32(m_bytes.constData()) + uint32_t(count));
}

// The value 97 is appended as 00 04 00 61 and raises the length by 4.
void ArriPacket::appendWord(uint16_t value)
{
    char value4[4];
    put16(value4, 4);
    put16(value4 + 2, value);
    m_bytes.append(value4, sizeof value4);
    grow(sizeof value4);
}

// The block's own length leaves out the 6 bytes of tag and length, while the packet's length
// includes them: the text "abc" stores 3 and grows the payload by 9. No terminator is added.
void ArriPacket::appendBlock(uint16_t tag, const QByteArray &block)
{
    char head[6];
    put16(head, tag);
    put32(head + 2, uint32_t(block.size()));
    m_bytes.append(head, sizeof head);
    m_bytes.append(block);
    grow(int(sizeof head) + block.size());
}

void ArriPacket::appendText(const QByteArray &text)
{
    appendBlock(9, text);
}

void ArriPacket::appendData(const QByteArray &data)
{
    appendBlock(10, data);
}

QVariantList decodeValues(const QByteArray &payload)
{
    QVariantList values;
    const char *data = payload.constData();
    const size_t size = size_t(payload.size());
    size_t at = 0;
    // at never passes size, so this unsigned subtraction cannot wrap; a single byte left over ends
    // the loop.
    while (size - at >= 2) {
        const uint16_t tag = read16(data + at);
        at += 2;
        const size_t left = size - at;
        const char *value = data + at;
        size_t used = 0;
        switch (tag) {
        case 1:
        case 2:
            if (left < 1)
                return values;
            // The byte FF becomes -1 under tag 1 and 255 under tag 2.
            values.append(tag == 1 ? int(int8_t(value[0])) : int(uint8_t(value[0])));
            used = 1;
            break;
        case 3:
        case 4:
            if (left < 2)
                return values;
            values.append(int(read16(value)));
            used = 2;
            break;
        case 5:
        case 6:
            if (left < 4)
                return values;
            values.append(uint(read32(value)));
            used = 4;
            break;
        case 7: {
            if (left < 4)
                return values;
            const uint32_t bits = read32(value);
            float number;
            // Copies the bit pattern instead of converting the integer: 0x3FC00000 becomes 1.5.
            std::memcpy(&number, &bits, sizeof number);
            values.append(number);
            used = 4;
            break;
        }
        case 8: {
            if (left < 8)
                return values;
            const uint64_t bits = (uint64_t(read32(value)) << 32) | read32(value + 4);
            double number;
            std::memcpy(&number, &bits, sizeof number);
            values.append(number);
            used = 8;
            break;
        }
        case 9:
        case 10: {
            if (left < 4)
                return values;
            const uint32_t length = read32(value);
            // left is at least 4 here, so the subtraction cannot wrap. With 7 bytes left a length
            // of 3 fits and 4 ends the decoding.
            if (length > left - 4)
                return values;
            values.append(QByteArray(value + 4, int(length)));
            used = 4 + size_t(length);
            break;
        }
        // Only the 2 tag bytes are consumed, so whatever follows is read as the next tag.
        default:
            break;
        }
        at += used;
    }
    return values;
}

bool isNumber(const QVariant &value)
{
    // Compared as int because QVariant::Type has no enumerator for float.
    switch (int(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Integers wrap: -1 gives 65535 and 65635 gives 99. Real numbers lose their fraction, 99.7 giving
// 99. On false the word is left untouched, so callers set it beforehand.
bool wordOf(const QVariant &value, uint16_t *word)
{
    if (!isNumber(value))
        return false;
    if (value.type() == QVariant::Int || value.type() == QVariant::UInt) {
        *word = uint16_t(value.toLongLong());
        return true;
    }
    const double number = value.toDouble();
    // Out-of-range and not-a-number values are not reduced through an undefined conversion.
    if (!(number >= 0 && number < 65536))
        return false;
    *word = uint16_t(number);
    return true;
}

int resultCode(const QVariantList &values)
{
    // Not zero, so that a reply without values is not taken for success.
    if (values.isEmpty())
        return 256;
    uint16_t word = 0;
    return wordOf(values.first(), &word) ? int(word) : 0;
}

void MessageReader::append(const QByteArray &bytes)
{
    if (!m_failed)
        m_buffer.append(bytes);
}

// False means either that more bytes are needed or that the reader has failed; failed() tells
// which. Until a message is complete nothing is removed and the output is not written.
bool MessageReader::next(Message *message)
{
    if (m_failed || m_buffer.size() < HeaderSize)
        return false;
    const uint32_t length = read32(m_buffer.constData());
    // Checked as soon as the header is there, before waiting for the payload. Exactly 65536 is
    // still accepted, which also keeps the int conversions below in range.
    if (length > MaxPayload) {
        m_failed = true;
        m_buffer.clear();
        return false;
    }
    // With 10 bytes buffered and a length of 4, only 2 payload bytes are present, so the message
    // waits until 12 are there.
    if (uint32_t(m_buffer.size() - HeaderSize) < length)
        return false;
    message->kind = uint8_t(m_buffer[4]);
    message->command = read16(m_buffer.constData() + 6);
    message->payload = m_buffer.mid(HeaderSize, int(length));
    m_buffer.remove(0, HeaderSize + int(length));
    return true;
}

void MessageReader::clear()
{
    m_buffer.clear();
    m_failed = false;
}

} // namespace arri
