#pragma once
// The camera control protocol's packets (TCP port 5055): an 8-byte header (payload length,
// big-endian 32 bits; message kind; a zero byte; command, big-endian 16 bits) and a payload of
// typed values, each a 16-bit tag and its data, all numbers big-endian.

#include <QByteArray>
#include <QVariantList>

#include <cstddef>
#include <cstdint>

namespace arri {

constexpr uint16_t Port = 5055;
constexpr int HeaderSize = 8;
// The largest payload the client buffers; a longer announced payload drops the connection.
constexpr uint32_t MaxPayload = 64 * 1024;

enum MessageKind : uint8_t { Command = 1, Reply = 2, Event = 3 };

enum CommandCode : uint16_t {
    None = 0,
    Live = 128,
    RequestPasswordChallenge = 129,
    Password = 130,
    ClientName = 131,
    RequestVariables = 132,
    Welcome = 135,
    GetVariable = 144,
};

// An outgoing packet: the header with message kind Command, then the values appended.
class ArriPacket
{
public:
    explicit ArriPacket(uint16_t command);

    // Tag 4: a 16-bit number.
    void appendWord(uint16_t value);
    // Tag 9: text; tag 10: raw data; each with its 32-bit length.
    void appendText(const QByteArray &text);
    void appendData(const QByteArray &data);

    // Header and payload, the header's length kept up to date.
    const QByteArray &bytes() const { return m_bytes; }

private:
    void appendBlock(uint16_t tag, const QByteArray &block);
    void grow(int count);

    QByteArray m_bytes;
};

struct Message
{
    uint8_t kind = 0;
    uint16_t command = 0;
    QByteArray payload;
};

// The values one after another until the payload is used up; a value whose data would run past
// the end ends the decoding. Unknown tags carry no value and are skipped.
QVariantList decodeValues(const QByteArray &payload);
// The first value as an unsigned 16-bit number; 256 without values; 0 when it is not a number.
int resultCode(const QVariantList &values);
// Whether the value is one of the numeric tags' values.
bool isNumber(const QVariant &value);
// A numeric value as an unsigned 16-bit number (integers cut to their low 16 bits); false for a
// value that is not a number or a real number outside 0 to 65535.
bool wordOf(const QVariant &value, uint16_t *word);

// Collects received bytes and cuts them into messages. A header announcing more than MaxPayload
// puts the reader in error: nothing more is read from it.
class MessageReader
{
public:
    void append(const QByteArray &bytes);
    // The next complete message, in the order received.
    bool next(Message *message);
    bool failed() const { return m_failed; }
    void clear();

private:
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace arri
