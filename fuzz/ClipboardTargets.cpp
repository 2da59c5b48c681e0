// Targets of the clipboard and drag payloads that any program on the display can place: the
// fixtures and groups payloads of copy and paste, and the layer list's drag payload. A payload
// that reads must read the same again after it is written back, and a group's members must lie
// within the fixture range.

#include "FuzzTarget.h"

#include "models/ClipboardPayload.h"
#include "models/LayerDragPayload.h"

#include <QDataStream>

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

std::vector<Target> clipboardTargets()
{
    return {
        {"clipboard-fixtures", runClipboardFixtures, clipboardFixturesSeeds, nullptr},
        {"clipboard-groups", runClipboardGroups, clipboardGroupsSeeds, clipboardGroupsRegressions},
        {"layer-drop", runLayerDrop, layerDropSeeds, nullptr},
    };
}

} // namespace fuzz
