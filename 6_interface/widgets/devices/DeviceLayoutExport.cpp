#include "widgets/devices/DeviceLayoutExport.h"

#include "command_helpers/GeometryCache.h"
#include "topology/FixtureTopology.h"
#include "topology/PanelTopology.h"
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
    try {
        return Archive::getObject(arrayId, objectId);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

constexpr char HexDigits[] = "0123456789abcdef";

// The value in lower-case hexadecimal, at least digits (up to 16) long with zeros in front, as
// QString::arg with that field width and fill gives it: the export writes some 30,000 of these
// texts, and arg's parsing of its pattern was most of the export's time.
QString paddedHex(quint64 value, int digits)
{
    char text[16];
    int length = 0;
    for (quint64 rest = value; (rest != 0 || length < digits) && length < 16; rest >>= 4)
        text[15 - length++] = HexDigits[rest & 0xF];
    return QString::fromLatin1(text + 16 - length, length);
}

QString layoutHex(quint32 value, int digits)
{
    return QStringLiteral("0x") + paddedHex(value, digits);
}

// The angle of the first edge of the outline of a group with these members: the bounding
// rectangle of the fixtures placed without the group, from its top-left corner, mapped by the
// group's transform.
double outlineAngle(quint32 groupId, const std::vector<quint32> &members)
{
    Bitvector ids;
    for (const quint32 id : members)
        ids.set(id, true);
    const GeometryCache &geometry = GeometryCache::instance();
    const QPolygonF outline =
        geometry.groupTransform(groupId).map(QPolygonF(geometry.fixturesBoundingRect(ids, false)));
    return outline.size() < 2 ? 0.0 : QLineF(outline[0], outline[1]).angle();
}

// The members of every group of the project, by group id; empty without a project.
std::unordered_map<quint32, std::vector<quint32>> groupMembers()
{
    std::unordered_map<quint32, std::vector<quint32>> members;
    try {
        Archive::ObjectIterator<Fixture> fixtures(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
        while (fixtures.next()) {
            if (fixtures.object()->groupId != Archive::INVALID_OBJECT)
                members[fixtures.object()->groupId].push_back(fixtures.id());
        }
    } catch (const Archive::archive_exception &) {
        members.clear();
    }
    return members;
}

} // namespace

double GroupAngles::angle(quint32 groupId)
{
    // No group: the outline of an empty rectangle at the origin.
    if (groupId == Archive::INVALID_OBJECT)
        return 0.0;
    const auto known = m_angles.find(groupId);
    if (known != m_angles.end())
        return known->second;
    if (!m_membersGathered) {
        m_members = groupMembers();
        m_membersGathered = true;
    }
    const auto members = m_members.find(groupId);
    const double angle = outlineAngle(groupId, members == m_members.end() ? std::vector<quint32>() : members->second);
    m_angles.emplace(groupId, angle);
    return angle;
}

QString macAddressText(quint64 nodeAddress)
{
    // "aa:bb:cc:dd:ee:ff": two digits and a colon for each of the six bytes but the last.
    char bytes[17];
    for (int n = 0; n < 6; ++n) {
        const unsigned byte = unsigned(nodeAddress >> (56 - 8 * n)) & 0xFF;
        bytes[3 * n] = HexDigits[byte >> 4];
        bytes[3 * n + 1] = HexDigits[byte & 0xF];
        if (n < 5)
            bytes[3 * n + 2] = ':';
    }
    QString text = QString::fromLatin1(bytes, int(sizeof bytes));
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
                                    const FixtureTopology &fixtureTopology, GroupAngles *groupAngles)
{
    std::vector<QString> values(PropertyCount);
    const Archive::ConstObjectPtr templateObject = layoutObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    if (const auto *fixtureTemplate = templateObject.as<FixtureTemplate>()) {
        values[TypeName] = fixtureTemplate->name;
        values[ProductId] = layoutHex(fixtureTemplate->key.productId, 2);
        values[FamilyId] = layoutHex(fixtureTemplate->key.familyId, 2);
        values[ManufacturerId] = layoutHex(fixtureTemplate->key.manufacturerId, 4);
    }
    const Archive::ConstObjectPtr layerObject = layoutObject(LAYER_ARRAY_ID, fixture.layerId);
    if (const auto *layer = layerObject.as<::Layer>())
        values[Layer] = layer->name;
    if (fixture.groupId != Archive::INVALID_OBJECT)
        values[Group] = groupDisplayName(fixture.groupId);
    values[FixtureId] = QString::number(fixtureId);

    const Archive::ConstObjectPtr canvasObject =
        layoutObject(canvasPropertiesRef.arrayId, canvasPropertiesRef.objectId);
    const auto *canvas = canvasObject.as<CanvasProperties>();
    const double u = canvas && canvas->interpolated && canvas->pixelPitch > 0.0 ? canvas->pixelPitch : 1.0;
    const QPointF corner = GeometryCache::instance().fixtureTransform(fixtureId, true).map(QPointF(-u / 2, -u / 2));
    values[XPosition] = QString::number(std::floor(corner.x() / u + 0.5), 'g', 6);
    values[YPosition] = QString::number(std::floor(corner.y() / u + 0.5), 'g', 6);
    GroupAngles ownAngles;
    values[Rotation] = rotationText(fixture.rotation, (groupAngles ? *groupAngles : ownAngles).angle(fixture.groupId));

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
    if (!device.isOpen() || !device.isWritable())
        return false;
    return writeRowsAsCsv(&device, rows);
}

bool saveLayoutCsv(const QString &path, const Rows &rows)
{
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
