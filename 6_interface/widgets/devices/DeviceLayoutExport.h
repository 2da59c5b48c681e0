#pragma once
// The texts of the device layout export: what each fixture shows for the properties the user can
// export (template, canvas place, group, layer, device and chain), and the comma-separated file
// they are written to. The file is replaced whole (QSaveFile), so a failed write keeps any old
// file and is reported as a failure.
//
// propertyValues reads the current project and the installed geometry cache: main thread.
// writeLayoutCsv and saveLayoutCsv touch only their arguments: any thread.

#include <QString>
#include <QtGlobal>

#include <unordered_map>
#include <vector>

class Fixture;
class FixtureTopology;
class PanelTopology;
class QIODevice;

namespace DeviceLayoutExport {

// The exportable properties, in the order propertyValues gives their texts.
enum Property {
    TypeName,
    ProductId,
    FamilyId,
    ManufacturerId,
    XPosition,
    YPosition,
    Rotation,
    Group,
    Layer,
    FixtureId,
    MacAddress,
    SerialNumber,
    TopologyOffset,
    PropertyCount
};

using Rows = std::vector<std::vector<QString>>;

// The six high bytes of the node address as "aa:bb:cc:dd:ee:ff", then "," and the sub-address
// (the low 16 bits) in decimal when it is not 0.
QString macAddressText(quint64 nodeAddress);
// The fixture's rotation relative to its group's first outline edge (groupAngle, degrees in
// [0, 360)), folded into [-180, 180].
QString rotationText(double fixtureRotation, double groupAngle);
// The angle of the first edge of each group's outline (the reference of its fixtures' rotation
// texts), each computed once: the fixtures of every group are gathered in one pass over the
// project when the first angle is asked for. One object serves the rows of one export.
class GroupAngles
{
public:
    double angle(quint32 groupId);

private:
    bool m_membersGathered = false;
    std::unordered_map<quint32, std::vector<quint32>> m_members;
    std::unordered_map<quint32, double> m_angles;
};

// The texts of every property for the fixture, indexed by Property. A missing template, layer or
// device leaves its texts empty. Without groupAngles the fixture's group outline is computed
// from the whole project for this fixture alone.
std::vector<QString> propertyValues(const Fixture &fixture, quint32 fixtureId, const PanelTopology &panelTopology,
                                    const FixtureTopology &fixtureTopology, GroupAngles *groupAngles = nullptr);

// Writes the rows as CSV (RFC 4180 quoting, a line feed after every row). False when the device
// is not open for writing or refused a write.
bool writeLayoutCsv(QIODevice &device, const Rows &rows);
// Writes the rows to the file at path; false when it could not be opened, written or replaced.
bool saveLayoutCsv(const QString &path, const Rows &rows);

} // namespace DeviceLayoutExport
