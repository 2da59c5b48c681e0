#pragma once
// The byte layout of the clipboard payloads of fixtures and groups, and their readers. Every
// payload is a QDataStream on a QByteArray with the stream's defaults (Qt's default stream
// version, big-endian, 8-byte doubles):
//
//   header     QByteArray version (4 bytes, SoftwareVersion::toByteArray), qint64 process id
//   fixtures   qint32 n, n fixture records, qint32 m, m link records
//   fixture    qint32 fixture id, qint32 template key (manufacturer << 16 | family << 8 |
//              product), QPointF position, double rotation, qint32 layer id
//   link       qint32 fixture id, qint8 link index (-1 to the template's link count - 1),
//              qint32 target fixture id
//   group      QString name, QColor colour, QPointF offset, QPointF anchor, double rotation,
//              qint32 k, k qint32 member ids ascending
//
//   "application/x-mavreltech-corvane-fixtures": header, fixtures, QRectF bounds
//   "application/x-mavreltech-corvane-groups":   header, fixtures, qint32 g, g groups, QRectF bounds
//
// Any program on the display can place these types, so the readers trust no count: they never
// reserve from one, stop at the first stream error or truncation and then fail the whole read
// (the records read so far are left in place; callers drop them). A negative count, a link index
// outside its template's range, a group member id outside 0 to 2199 is ignored or refused as
// stated below. The version and process id are not checked here (ClipboardHelper does).
//
// Pure functions of their arguments; any thread.

#include "command_helpers/ClipboardRecords.h"

#include <QByteArray>
#include <QRectF>

#include <functional>

class QDataStream;

namespace ClipboardPayload {

extern const char FixturesMimeType[];
extern const char GroupsMimeType[];
extern const char MirelMimeType[];

// The number of link slots besides -1 of the template of a key; negative when the template is not
// known (its links are then limited only by the byte, and the paste refuses the unknown type).
using LinkCountFunction = std::function<int(const FixTemplateKey &key)>;

struct Header
{
    QByteArray version;
    qint64 processId = 0;
};

qint32 packKey(const FixTemplateKey &key);
FixTemplateKey unpackKey(qint32 packed);

void writeHeader(QDataStream &stream, const Header &header);
// False on a stream error or a version that is not 4 bytes.
bool readHeader(QDataStream &stream, Header &header);

void writeFixtureRecord(QDataStream &stream, const ClipboardFixture &fixture);
void writeLinkRecord(QDataStream &stream, const ClipboardLink &link);
void writeGroupRecord(QDataStream &stream, const ClipboardGroup &group);
// A fixture section of the records as they are.
void writeFixtureSection(QDataStream &stream, const ClipboardFixtures &fixtures);

// Appends one section's records and links. False on a truncation or stream error, a negative
// count, or a link whose fixture is a record of the section and whose index lies outside -1 to
// that template's link count - 1.
bool readClipboardFixtures(QDataStream &stream, ClipboardFixtures &fixtures, const LinkCountFunction &linkCount);
// Member ids below 0 or of 2200 and more are ignored; a colour in a form other than RGB (or
// invalid) is refused, as this program writes no other.
bool readGroupRecord(QDataStream &stream, ClipboardGroup &group);

// Whole payloads: the header, the content and the bounds; the content is cleared first.
bool readFixturesPayload(const QByteArray &bytes, Header &header, ClipboardFixtures &fixtures, QRectF &bounds,
                         const LinkCountFunction &linkCount);
bool readGroupsPayload(const QByteArray &bytes, Header &header, ClipboardGroups &groups, QRectF &bounds,
                       const LinkCountFunction &linkCount);
QByteArray writeFixturesPayload(const Header &header, const ClipboardFixtures &fixtures, const QRectF &bounds);
QByteArray writeGroupsPayload(const Header &header, const ClipboardGroups &groups, const QRectF &bounds);

} // namespace ClipboardPayload
