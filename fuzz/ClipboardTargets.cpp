// Targets of the clipboard and drag payloads that any program on the display can place: the
// fixtures and groups payloads of copy and paste, the layer list's drag payload, and the text
// pasted into an IPv4 address editor. A payload
// that reads must read the same again after it is written back, and a group's members must lie
// within the fixture range.

#include "FuzzTarget.h"

#include "models/ClipboardPayload.h"
#include "models/LayerDragPayload.h"
#include "os/net/Ipv4.h"
#include "vortan_widgets/input/IPAddressText.h"

#include <QDataStream>
#include <QStringList>

#include <array>

namespace fuzz {
namespace {

using namespace ClipboardPayload;

// Templates of the maker 1 have two link slots besides -1; others are unknown.
int linkCount(const FixTemplateKey &key)
{
    return key.manufacturerId == 1 ? 2 : -1;
}

const Header seedHeader{QByteArray("\x01\x02\x03\x00", 4), 4242};

ClipboardFixtures seedFixtures()
{
    ClipboardFixtures content;
    content.fixtures.push_back(ClipboardFixture{3, FixTemplateKey(4, 3, 1), 10.0, 20.0, 90.0, 1});
    content.fixtures.push_back(ClipboardFixture{4, FixTemplateKey(4, 3, 1), 330.0, 20.0, -45.5, 1});
    content.links.push_back(ClipboardLink{3, 0xFF, 4});
    content.links.push_back(ClipboardLink{4, 1, 3});
    return content;
}

ClipboardGroups seedGroups()
{
    ClipboardGroups content;
    content.fixtures = seedFixtures();
    ClipboardGroup group{
        QStringLiteral("Stage left"), QColor(10, 200, 30), 5.0, 6.0, QPointF(100, 50), 30.0, Bitvector(2200)};
    group.members.set(3);
    group.members.set(4);
    content.groups.push_back(group);
    content.groups.push_back(ClipboardGroup{QString(), QColor(), 0.0, 0.0, QPointF(), 0.0, Bitvector(2200)});
    return content;
}

// ---- clipboard-fixtures: the bytes under "application/x-mavreltech-corvane-fixtures".

void runClipboardFixtures(const uint8_t *data, size_t size)
{
    Header header;
    ClipboardFixtures content;
    QRectF bounds;
    if (!readFixturesPayload(bytesOf(data, size), header, content, bounds, &linkCount))
        return;
    const QByteArray written = writeFixturesPayload(header, content, bounds);
    ClipboardFixtures again;
    if (!readFixturesPayload(written, header, again, bounds, &linkCount))
        fail("a payload that read does not read after writing it back");
    if (writeFixturesPayload(header, again, bounds) != written)
        fail("a payload written back reads differently");
}

std::vector<NamedInput> clipboardFixturesSeeds()
{
    return {
        {QStringLiteral("two-linked"), writeFixturesPayload(seedHeader, seedFixtures(), QRectF(0, 0, 640, 160))},
        {QStringLiteral("empty"), writeFixturesPayload(seedHeader, ClipboardFixtures(), QRectF())},
    };
}

// ---- clipboard-groups: the bytes under "application/x-mavreltech-corvane-groups".

void runClipboardGroups(const uint8_t *data, size_t size)
{
    Header header;
    ClipboardGroups content;
    QRectF bounds;
    if (!readGroupsPayload(bytesOf(data, size), header, content, bounds, &linkCount))
        return;
    for (const ClipboardGroup &group : content.groups)
        if (group.members.size() != 2200)
            fail("a group's members are not the fixture range");
    const QByteArray written = writeGroupsPayload(header, content, bounds);
    ClipboardGroups again;
    if (!readGroupsPayload(written, header, again, bounds, &linkCount))
        fail("a payload that read does not read after writing it back");
    if (writeGroupsPayload(header, again, bounds) != written)
        fail("a payload written back reads differently");
}

std::vector<NamedInput> clipboardGroupsSeeds()
{
    return {
        {QStringLiteral("two-groups"), writeGroupsPayload(seedHeader, seedGroups(), QRectF(0, 0, 640, 160))},
        {QStringLiteral("empty"), writeGroupsPayload(seedHeader, ClipboardGroups(), QRectF())},
    };
}

// A group colour whose form byte is no QColor form (65): refused, never stored as a QColor.
std::vector<NamedInput> clipboardGroupsRegressions()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    writeHeader(stream, seedHeader);
    stream << qint32(0) << qint32(0) << qint32(1) << QString() << qint8(65) << quint16(0xFFFF) << quint16(1)
           << quint16(2) << quint16(3) << quint16(0) << QPointF() << QPointF() << 0.0 << qint32(0) << QRectF();
    return {{QStringLiteral("colour-form-65"), bytes}};
}

// ---- layer-drop: the bytes under "application/layer_mime_data.list".

void runLayerDrop(const uint8_t *data, size_t size)
{
    const std::optional<quint32> layerId = LayerDragPayload::read(bytesOf(data, size));
    if (layerId && LayerDragPayload::read(LayerDragPayload::write(*layerId)) != layerId)
        fail("a layer id does not survive its payload");
}

std::vector<NamedInput> layerDropSeeds()
{
    return {
        {QStringLiteral("layer-3"), LayerDragPayload::write(3)},
        {QStringLiteral("layer-max"), LayerDragPayload::write(0xFFFFFFFFu)},
    };
}

} // namespace

// ---- address-paste: a clipboard text pasted into an address editor, and the editor's octet
// positions in the same text. A taken text is four decimal octets of 0 to 255 joined by "." and
// nothing else; every address in its own dotted form is taken with its value; an octet's span and
// a cursor's octet stay within the text.

void runAddressPaste(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    std::array<unsigned, 4> octets{1000, 1000, 1000, 1000};
    if (IPAddressText::parsePastedAddress(text, &octets)) {
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() != 4)
            fail("a pasted address without four octets was taken");
        for (int i = 0; i < 4; ++i) {
            const QString &part = parts.at(i);
            if (part.isEmpty() || part.size() > 3)
                fail("a pasted octet of no or more than three digits was taken");
            for (QChar c : part) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    fail("a pasted octet with a character other than a digit was taken");
            }
            if (octets[size_t(i)] > 255 || octets[size_t(i)] != part.toUInt())
                fail("a pasted octet was read as another value");
        }
    }
    uint32_t address = 0;
    if (ipv4FromString(text.toStdString(), &address)) {
        std::array<unsigned, 4> read{};
        if (!IPAddressText::parsePastedAddress(text, &read) ||
            (read[0] << 24 | read[1] << 16 | read[2] << 8 | read[3]) != address)
            fail("a dotted address was not pasted as itself");
    }
    for (int index = 0; index < 4; ++index) {
        const IPAddressText::OctetSpan span = IPAddressText::octetSpan(text, index);
        if (span.start < 0 || span.start > span.end || span.end > text.size())
            fail("an octet span outside the text");
    }
    const int position = size ? int(data[0]) : 0;
    const int octet = IPAddressText::octetAtPosition(text, position, 3);
    if (octet < 0 || octet > 3)
        fail("a cursor in no octet");
}

std::vector<NamedInput> addressPasteSeeds()
{
    return {
        {QStringLiteral("address"), QByteArray("192.168.1.10")},
        {QStringLiteral("leading-zeros"), QByteArray("010.000.0.255")},
        {QStringLiteral("too-large"), QByteArray("10.0.0.256")},
        {QStringLiteral("spaced"), QByteArray(" 10.0.0.1\n")},
    };
}

// An address followed by a NUL and more: the dotted-form reader took it as the address.
std::vector<NamedInput> addressPasteRegressions()
{
    return {{QStringLiteral("nul-after-address"), QByteArray("191.168.2.1\0\r", 13)}};
}

std::vector<Target> clipboardTargets()
{
    return {
        {"clipboard-fixtures", runClipboardFixtures, clipboardFixturesSeeds, nullptr},
        {"clipboard-groups", runClipboardGroups, clipboardGroupsSeeds, clipboardGroupsRegressions},
        {"layer-drop", runLayerDrop, layerDropSeeds, nullptr},
        {"address-paste", runAddressPaste, addressPasteSeeds, addressPasteRegressions},
    };
}

} // namespace fuzz
