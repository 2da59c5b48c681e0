// Target of the camera control client's reading: the bytes of the camera's TCP stream, cut into
// messages and each payload decoded, then fed to the client's session. The reader must never hold
// a payload above its limit, and a decoded result code must be 0 to 65535.

#include "FuzzTarget.h"

#include "appengine/camera/ArriCameraSession.h"
#include "appengine/camera/ArriPacket.h"

namespace fuzz {
namespace {

// ---- camera-stream: bytes from the camera, fed in two reads split at the first byte's value.

void runCameraStream(const uint8_t *data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const int split = size > 0 ? int(data[0]) % (int(size) + 1) : 0;
    arri::MessageReader reader;
    reader.append(bytes.left(split));
    arri::Message message;
    for (int round = 0; round < 2; ++round) {
        while (reader.next(&message)) {
            if (uint32_t(message.payload.size()) > arri::MaxPayload)
                fail("a payload above the limit was buffered");
            const int code = arri::resultCode(arri::decodeValues(message.payload));
            if (code < 0 || code > 65535)
                fail("a result code outside its range");
        }
        reader.append(bytes.mid(split));
    }
    // The same bytes through the client's session, logged in as far as they take it.
    ArriCameraSession session({[](const QByteArray &) {}, [] {}, [](bool, double, bool, double) {}, [] {}, [] {}});
    session.setPassword(QStringLiteral("lumo"));
    session.connected(0);
    session.received(bytes.left(split));
    session.received(bytes.mid(split));
    session.tick(100000);
}

QByteArray reply(uint8_t kind, uint16_t command, const arri::ArriPacket &values)
{
    QByteArray bytes = values.bytes();
    bytes[4] = char(kind);
    bytes[6] = char(command >> 8);
    bytes[7] = char(command);
    return bytes;
}

std::vector<NamedInput> cameraSeeds()
{
    arri::ArriPacket welcome(arri::Welcome);
    welcome.appendWord(0);
    welcome.appendWord(0x0104);
    arri::ArriPacket challenge(arri::RequestPasswordChallenge);
    challenge.appendWord(0);
    challenge.appendData(QByteArray(16, '\x5a'));
    arri::ArriPacket variable(arri::GetVariable);
    variable.appendWord(0);
    variable.appendWord(1);
    variable.appendText(QByteArray("ALEXA", 6));
    arri::ArriPacket event(arri::None);
    event.appendWord(99);
    event.appendWord(25);
    return {
        {QStringLiteral("login"),
         reply(arri::Reply, arri::Welcome, welcome) + reply(arri::Reply, arri::RequestPasswordChallenge, challenge)},
        {QStringLiteral("variable-and-event"),
         reply(arri::Reply, arri::GetVariable, variable) + reply(arri::Event, arri::None, event)},
    };
}

std::vector<NamedInput> cameraRegressions()
{
    return {
        {QStringLiteral("oversized-payload"), QByteArray::fromHex("0001000102000087")},
        {QStringLiteral("text-past-end"),
         QByteArray::fromHex("0000000a02000090"
                             "000affffffff0001")},
    };
}

} // namespace

std::vector<Target> cameraTargets()
{
    return {
        {"camera-stream", runCameraStream, cameraSeeds, cameraRegressions},
    };
}

} // namespace fuzz
