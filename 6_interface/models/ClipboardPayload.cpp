/*
 * Turns copied fixtures and groups into clipboard bytes and back. Both payload kinds share a
 * header and a fixture section; the group kind adds its groups before the closing bounds.
 * QDataStream stores no field names, so a reader must take the fields in the order and widths its
 * writer used, and a change on one side needs the same change on the other. Failures travel up
 * through the nested readers as false, and the output may then hold a partial result.
 */
#include "models/ClipboardPayload.h"

#include <QDataStream>

#include <map>

namespace ClipboardPayload {

const char FixturesMimeType[] = "application/x-mavreltech-corvane-fixtures";
const char GroupsMimeType[] = "application/x-mavreltech-corvane-groups";
const char MirelMimeType[] = "application/x-mavreltech-corvane-mirel";

namespace {

// A count of bits, so the highest member id that can be kept is 2199.
constexpr int MemberBits = 2200;

// A QDataStream keeps its first error until it is reset, so one test after a chain of reads covers
// the whole chain.
bool ok(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok;
}

} // namespace

// Manufacturer 1, family 2 and product 3 pack to 0x00010203. The shifting is done unsigned because
// a manufacturer of 0x8000 or more reaches the sign bit and makes the result negative.
qint32 packKey(const FixTemplateKey &key)
{
    return qint32(quint32(key.manufacturerId) << 16 | quint32(key.familyId) << 8 | quint32(key.productId));
}

FixTemplateKey unpackKey(qint32 packed)
{
    // Unsigned, so that the shifts bring in zeros for a negative packed value. The key's
    // constructor takes the product first and the manufacturer last.
    const quint32 bits = quint32(packed);
    return FixTemplateKey(quint8(bits & 0xFF), quint8((bits >> 8) & 0xFF), quint16(bits >> 16));
}

void writeHeader(QDataStream &stream, const Header &header)
{
    stream << header.version << header.processId;
}

bool readHeader(QDataStream &stream, Header &header)
{
    stream >> header.version >> header.processId;
    return ok(stream) && header.version.size() == 4;
}

void writeFixtureRecord(QDataStream &stream, const ClipboardFixture &fixture)
{
    // layerId is written without a cast, so its declared type sets the width, which must stay that
    // of the qint32 read back.
    stream << qint32(fixture.clipboardId) << packKey(fixture.key) << QPointF(fixture.x, fixture.y) << fixture.rotation
           << fixture.layerId;
}

void writeLinkRecord(QDataStream &stream, const ClipboardLink &link)
{
    // A link index held as 255 goes out as the byte -1; readClipboardFixtures turns it back into
    // 255.
    stream << qint32(link.sourceId) << qint8(link.linkIndex) << qint32(link.targetId);
}

void writeGroupRecord(QDataStream &stream, const ClipboardGroup &group)
{
    // The count must equal the number of ids the loop below writes, or the reader would start the
    // next record at the wrong byte.
    stream << group.name << group.colour << QPointF(group.offsetX, group.offsetY) << group.anchor << group.rotation
           << qint32(group.members.count());
    for (const quint32 member : group.members)
        stream << qint32(member);
}

void writeFixtureSection(QDataStream &stream, const ClipboardFixtures &fixtures)
{
    stream << qint32(fixtures.fixtures.size());
    for (const ClipboardFixture &fixture : fixtures.fixtures)
        writeFixtureRecord(stream, fixture);
    stream << qint32(fixtures.links.size());
    for (const ClipboardLink &link : fixtures.links)
        writeLinkRecord(stream, link);
}

bool readClipboardFixtures(QDataStream &stream, ClipboardFixtures &fixtures, const LinkCountFunction &linkCount)
{
    qint32 count = 0;
    stream >> count;
    if (!ok(stream) || count < 0)
        return false;
    // The record's template, by fixture id, for the range of its links.
    std::map<quint32, FixTemplateKey> keys;
    for (qint32 n = 0; n < count; ++n) {
        qint32 id = 0;
        qint32 key = 0;
        QPointF position;
        double rotation = 0.0;
        qint32 layerId = 0;
        stream >> id >> key >> position >> rotation >> layerId;
        if (!ok(stream))
            return false;
        ClipboardFixture fixture;
        fixture.clipboardId = quint32(id);
        fixture.key = unpackKey(key);
        fixture.x = position.x();
        fixture.y = position.y();
        fixture.rotation = rotation;
        fixture.layerId = layerId;
        fixtures.fixtures.push_back(fixture);
        // When an id repeats, emplace keeps the first key: both records stay in the list, but
        // links are checked against the first one's template.
        keys.emplace(fixture.clipboardId, fixture.key);
    }
    stream >> count;
    if (!ok(stream) || count < 0)
        return false;
    for (qint32 n = 0; n < count; ++n) {
        qint32 source = 0;
        qint8 linkIndex = 0;
        qint32 target = 0;
        stream >> source >> linkIndex >> target;
        if (!ok(stream))
            return false;
        const auto sourceKey = keys.find(quint32(source));
        // A link whose source is not in this section has no template to check against and is kept
        // as it is.
        if (sourceKey != keys.end() && linkCount) {
            const int slotCount = linkCount(sourceKey->second);
            // With 2 slots, -1, 0 and 1 pass and 2 fails; with 0 slots only -1 passes. A negative
            // slotCount lifts the upper limit alone, so -2 still fails.
            if (linkIndex < -1 || (slotCount >= 0 && linkIndex >= slotCount))
                return false;
        }
        fixtures.links.push_back(ClipboardLink{quint32(source), quint8(linkIndex), quint32(target)});
    }
    return true;
}

namespace {

// QColor's stream form (a form byte, then alpha, red, green, blue and a padding word), read field
// by field: QColor's own reader stores any form byte as it is, an out-of-range enumeration value.
bool readColour(QDataStream &stream, QColor &colour)
{
    qint8 form = 0;
    quint16 alpha = 0;
    quint16 red = 0;
    quint16 green = 0;
    quint16 blue = 0;
    quint16 padding = 0;
    stream >> form >> alpha >> red >> green >> blue >> padding;
    if (!ok(stream))
        return false;
    // The channels were consumed above even for an invalid colour, which leaves the stream at the
    // field after it.
    if (form == qint8(QColor::Invalid)) {
        colour = QColor();
        return true;
    }
    if (form != qint8(QColor::Rgb))
        return false;
    // The stream holds alpha first, while fromRgba64 takes it last.
    colour = QColor::fromRgba64(red, green, blue, alpha);
    return true;
}

} // namespace

bool readGroupRecord(QDataStream &stream, ClipboardGroup &group)
{
    QPointF offset;
    qint32 count = 0;
    stream >> group.name;
    if (!ok(stream) || !readColour(stream, group.colour))
        return false;
    stream >> offset >> group.anchor >> group.rotation >> count;
    if (!ok(stream) || count < 0)
        return false;
    group.offsetX = offset.x();
    group.offsetY = offset.y();
    // Starts from an empty set, so members already in the caller's group do not survive.
    group.members = Bitvector(MemberBits);
    for (qint32 n = 0; n < count; ++n) {
        qint32 member = 0;
        stream >> member;
        if (!ok(stream))
            return false;
        // An id out of range is read and then skipped, so the stream stays aligned. A repeated id
        // sets the same bit again.
        if (member >= 0 && member < MemberBits)
            group.members.set(size_t(member));
    }
    return true;
}

bool readFixturesPayload(const QByteArray &bytes, Header &header, ClipboardFixtures &fixtures, QRectF &bounds,
                         const LinkCountFunction &linkCount)
{
    fixtures = ClipboardFixtures();
    QDataStream stream(bytes);
    if (!readHeader(stream, header) || !readClipboardFixtures(stream, fixtures, linkCount))
        return false;
    // The bounds come last, so a payload cut short within them fails although its fixtures were
    // read. Bytes after them are not looked at.
    stream >> bounds;
    return ok(stream);
}

bool readGroupsPayload(const QByteArray &bytes, Header &header, ClipboardGroups &groups, QRectF &bounds,
                       const LinkCountFunction &linkCount)
{
    groups = ClipboardGroups();
    QDataStream stream(bytes);
    // The groups follow the fixture section directly, so their count can be found only after that
    // section has been read to its end.
    if (!readHeader(stream, header) || !readClipboardFixtures(stream, groups.fixtures, linkCount))
        return false;
    qint32 count = 0;
    stream >> count;
    if (!ok(stream) || count < 0)
        return false;
    for (qint32 n = 0; n < count; ++n) {
        ClipboardGroup group;
        if (!readGroupRecord(stream, group))
            return false;
        groups.groups.push_back(std::move(group));
    }
    stream >> bounds;
    return ok(stream);
}

QByteArray writeFixturesPayload(const Header &header, const ClipboardFixtures &fixtures, const QRectF &bounds)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The same order as in readFixturesPayload: header, section, bounds.
    writeHeader(stream, header);
    writeFixtureSection(stream, fixtures);
    stream << bounds;
    return bytes;
}

QByteArray writeGroupsPayload(const Header &header, const ClipboardGroups &groups, const QRectF &bounds)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    writeHeader(stream, header);
    writeFixtureSection(stream, groups.fixtures);
    stream << qint32(groups.groups.size());
    for (const ClipboardGroup &group : groups.groups)
        writeGroupRecord(stream, group);
    stream << bounds;
    return bytes;
}

} // namespace ClipboardPayload
