/*
 * Maps the property ids of one processor family to fields of a status record, which the base class
 * obtains. familyValue supplies the values, while flags decides which ports are shown from the
 * record's port count. announceAll reports the family's ids after the base's, and
 * announceLiveValues reports only the readings, such as temperature, fans and dropped packets.
 */
#include "property_models/SelvinProcessorStatusPropertyModel.h"

SelvinProcessorStatusPropertyModel::SelvinProcessorStatusPropertyModel(RecordSource record, QObject *parent,
                                                                       HardwareRead read, OvertempSource overtemp)
    : ProcessorStatusRecordModel(ProcessorStatus::Selvin, std::move(record), parent, std::move(read),
                                 std::move(overtemp))
{
    takeLiveValuesAsReported();
}

QVariant SelvinProcessorStatusPropertyModel::familyValue(const ProcessorStatus &status, int property) const
{
    const ProcessorStatus::SelvinPart &p = status.selvin;
    switch (property) {
    case 2:
        return bootLoaderValue(status);
    case 5:
        return fpgaValue(p.fpgaVersion);
    case 11:
        return macValue(p.managementMac);
    case 33:
        return temperatureValue(status, 0);
    default:
        break;
    }
    // Each fan property is a pair of neighbouring ids, one for each of the two fans.
    if (property == Fan1Speed || property == Fan1Speed + 1 || property == Fan1Status || property == Fan1Status + 1)
        return fanValue(property, Fans);
    // The id doubles as the array position: 69 reads entry 0 and 72 reads entry 3.
    if (property >= 69 && property <= 72)
        return macValue(p.ethernetIoMacs[property - 69]);
    if (property >= DroppedPackets1 && property < DroppedPackets1 + Ports)
        return droppedPacketsValue(p.droppedPackets, property - DroppedPackets1);
    return QVariant();
}

AbstractPropertyModel::Flags SelvinProcessorStatusPropertyModel::flags(int property) const
{
    if (const auto shared = storageAndFanFlags(property, Fans))
        return *shared;
    const Flags shown(Enabled | Visible);
    const ProcessorStatus *status = ownRecord();
    // Without a record the port count is unknown, so no port is hidden. Otherwise 84 needs 84 - 82
    // = 2 ports, 85 needs 3 and 86 needs 4; a hidden port stays enabled.
    if (!status)
        return shown;
    // Ports 2 to 4.
    if (property >= 84 && property <= 86)
        return status->portCount < property - 82 ? Flags(Enabled) : shown;
    return shown;
}

void SelvinProcessorStatusPropertyModel::announceAll()
{
    ProcessorStatusRecordModel::announceAll();
    report(joined({{2, 5, 11, 33, Fan1Speed, Fan1Speed + 1, Fan1Status, Fan1Status + 1},
                   range(69, 72),
                   range(DroppedPackets1, DroppedPackets1 + Ports - 1)}));
    // Port 1 (83) is left out because its flags do not depend on the port count.
    for (int property : std::initializer_list<int>{Fan1Speed, Fan1Speed + 1, Fan1Status, Fan1Status + 1, 84, 85, 86})
        reportFlags(property);
}

void SelvinProcessorStatusPropertyModel::announceLiveValues()
{
    report({33, OvertempState});
    reportWithFlags({Fan1Speed, Fan1Speed + 1, Fan1Status, Fan1Status + 1});
    report(droppedPacketProperties(Ports));
    reportWithFlags({UserStorageAvailable, SystemStorageAvailable});
}
