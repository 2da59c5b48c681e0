/*
 * Builds the text columns of a layout table for one fixture and writes finished rows as CSV.
 * propertyValues gathers a fixture's columns from committed archive objects, the geometry cache
 * and the two topologies, with the small text helpers formatting single values. An object that
 * can't be read leaves its own columns empty instead of failing the row. For a file, saveLayoutCsv
 * opens the target and hands it to writeLayoutCsv, which also accepts any other open device.
 */
#include "widgets/devices/DeviceLayoutExport.h"

#include "commands/helpers/GeometryCache.h"
#include "panel_comms/topology/FixtureTopology.h"
#include "panel_comms/topology/PanelTopology.h"
#include "vortan_widgets/ModelCsvWriter.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"
#include "os/util/Bitvector.h"

#include <QIODevice>
#include <QLineF>
#include <QPolygonF>
#include <QSaveFile>

#include <cmath>

namespace DeviceLayoutExport {

namespace {

// The committed object, or an empty handle (also for an id outside the array).
Archive::ConstObjectPtr layoutObject(Archive::ArrayId arrayId, quint32 objectId)
{
    // getObject reports a bad id by throwing. Turning that into an empty handle lets
    // propertyValues test the result of as<>() and go on with the next column.
    try {
        return Archive::getObject(arrayId, objectId);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// Pads with zeros to at least the given digits, in lower case: 10 with 4 digits gives 0x000a. A
// longer value is not cut.
QString layoutHex(quint32 value, int digits)
{
    return QStringLiteral("0x%1").arg(value, digits, 16, QLatin1Char('0'));
}

// The angle of the first edge of the group's outline: the bounding rectangle of its fixtures
// placed without the group, from its top-left corner, mapped by the group's transform. 0 for no
// group, whose outline is an empty rectangle at the origin.
double groupOutlineAngle(quint32 groupId)
{
    if (groupId == Archive::INVALID_OBJECT)
        return 0.0;
    // Collects the ids of the group's committed fixtures by going through the whole fixture array,
    // so every call for a grouped fixture costs one full scan.
    Bitvector members;
    try {
        Archive::ObjectIterator<Fixture> fixtures(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
        while (fixtures.next()) {
            if (fixtures.object()->groupId == groupId)
                members.set(fixtures.id(), true);
        }
    } catch (const Archive::archive_exception &) {
        // A failed scan would leave the member set incomplete and the rectangle wrong, so the
        // angle falls back to that of no group.
        return 0.0;
    }
    const GeometryCache &geometry = GeometryCache::instance();
    // QPolygonF lists a rectangle's corners from the top left to the top right first, so points 0
    // and 1 are the mapped top edge. An unrotated group gives 0.
    const QPolygonF outline =
        geometry.groupTransform(groupId).map(QPolygonF(geometry.fixturesBoundingRect(members, false)));
    return outline.size() < 2 ? 0.0 : QLineF(outline[0], outline[1]).angle();
}

} // namespace

QString macAddressText(quint64 nodeAddress)
{
    // The top six bytes become the colon-separated part, highest byte first; the low 16 bits
    // follow in decimal after a comma unless they are 0. For example 0x0102030405060007 gives
    // 01:02:03:04:05:06,7.
    QStringList bytes;
    for (int shift = 56; shift >= 16; shift -= 8) {
        bytes << QStringLiteral("%1").arg((nodeAddress >> shift) & 0xFF, 2, 16, QLatin1Char('0'));
    }
    QString text = bytes.join(QLatin1Char(':'));
    const quint64 subAddress = nodeAddress & 0xFFFF;
    if (subAddress != 0)
        text += QLatin1Char(',') + QString::number(subAddress);
    return text;
}

QString rotationText(double fixtureRotation, double groupAngle)
{
    const double r = fixtureRotation - groupAngle;
    return QString::number(std::abs(r) > 180.0 ? 360.0 - std::abs(r) : r, 'g', 6);
}

std::vector<QString> propertyValues(const Fixture &fixture, quint32 fixtureId, const PanelTopology &panelTopology,
                                    const FixtureTopology &fixtureTopology)
{
    // Starts with one empty text per column, indexed by the column enumerators, so a value that
    // isn't found simply stays empty.
    std::vector<QString> values(PropertyCount);
    const Archive::ConstObjectPtr templateObject = layoutObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    if (const auto *fixtureTemplate = templateObject.as<FixtureTemplate>()) {
        values[TypeName] = fixtureTemplate->name;
        values[ProductId] = layoutHex(fixtureTemplate->key.productId, 2);
        values[FamilyId] = layoutHex(fixtureTemplate->key.familyId, 2);
        values[ManufacturerId] = layoutHex(fixtureTemplate->key.manufacturerId, 4);
    }
    const Archive::ConstObjectPtr layerObject = layoutObject(LAYER_ARRAY_ID, fixture.layerId);
    // Inside this namespace Layer is the column index used on the next line, so the archive type
    // has to be written ::Layer.
    if (const auto *layer = layerObject.as<::Layer>())
        values[Layer] = layer->name;
    if (fixture.groupId != Archive::INVALID_OBJECT)
        values[Group] = groupDisplayName(fixture.groupId);
    values[FixtureId] = QString::number(fixtureId);

    const Archive::ConstObjectPtr canvasObject =
        layoutObject(canvasPropertiesRef.arrayId, canvasPropertiesRef.objectId);
    const auto *canvas = canvasObject.as<CanvasProperties>();
    // The unit of the position columns: the pixel pitch of an interpolated canvas, else 1. The
    // test for a pitch above 0 also keeps the divisions below from dividing by zero.
    const double u = canvas && canvas->interpolated && canvas->pixelPitch > 0.0 ? canvas->pixelPitch : 1.0;
    // Maps the point half a unit up and left of the fixture's own origin, then rounds to whole
    // units, halves upward. With a pitch of 2.5 and a pure shift of 26.25, the corner lies at 25
    // and the column shows 10.
    const QPointF corner = GeometryCache::instance().fixtureTransform(fixtureId, true).map(QPointF(-u / 2, -u / 2));
    values[XPosition] = QString::number(std::floor(corner.x() / u + 0.5), 'g', 6);
    values[YPosition] = QString::number(std::floor(corner.y() / u + 0.5), 'g', 6);
    values[Rotation] = rotationText(fixture.rotation, groupOutlineAngle(fixture.groupId));

    values[MacAddress] = macAddressText(fixture.nodeAddress);
    const Archive::ConstObjectPtr panelObject =
        layoutObject(PANEL_ARRAY_ID, panelTopology.panelIdForNode(fixture.nodeAddress));
    if (const auto *panel = panelObject.as<Panel>())
        values[SerialNumber] = panel->serialNumber();
    values[TopologyOffset] = QString::number(fixtureTopology.chainOffset(fixtureId));
    return values;
}

bool writeLayoutCsv(QIODevice &device, const Rows &rows)
{
    // A closed or read-only device is refused before anything is written. The device stays open;
    // closing it is left to the caller.
    if (!device.isOpen() || !device.isWritable())
        return false;
    return writeRowsAsCsv(&device, rows);
}

bool saveLayoutCsv(const QString &path, const Rows &rows)
{
    // QSaveFile collects the output apart from the target and replaces it only in commit(), so a
    // failed write leaves an existing file as it was. The result of commit() is returned because
    // that last step can fail too.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    if (!writeLayoutCsv(file, rows)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace DeviceLayoutExport
