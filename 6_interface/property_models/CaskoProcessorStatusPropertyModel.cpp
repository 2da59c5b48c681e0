/*
 * Turns one processor status record into numbered property values, visibility flags and change
 * announcements. familyValue decodes a property from the record, flags decides visibility from the
 * same record, and the two announce methods tell views which numbers to read again. A number added
 * to familyValue must therefore also be listed in announceAll, and in announceLiveValues if it
 * changes while running.
 */
#include "property_models/CaskoProcessorStatusPropertyModel.h"

namespace {

// An I/O card's details while the card is present.
QVariant presentCardRevision(const ProcessorStatus::IoCardSlot &card)
{
    // An empty slot gives an invalid QVariant, so a view can tell "no card" from a fitted card of
    // revision 0.
    return card.present ? QVariant(int(card.revision)) : QVariant();
}

} // namespace

CaskoProcessorStatusPropertyModel::CaskoProcessorStatusPropertyModel(RecordSource record, QObject *parent,
                                                                     HardwareRead read, OvertempSource overtemp)
    : ProcessorStatusRecordModel(ProcessorStatus::Casko, std::move(record), parent, std::move(read),
                                 std::move(overtemp))
{
    // Called from this body because virtual calls made here reach this class's overrides, which
    // calls from the base constructor would not.
    takeLiveValuesAsReported();
}

QVariant CaskoProcessorStatusPropertyModel::familyValue(const ProcessorStatus &status, int property) const
{
    const ProcessorStatus::CaskoPart &p = status.casko;
    const auto serial = [](const ProcessorStatus::IoCardSlot &card) {
        // sizeof passes the full length of the serial field, which holds only while that field is
        // an array and not a pointer.
        return card.present ? textValue(card.serial, sizeof card.serial) : QVariant();
    };
    switch (property) {
    case 2:
        return bootLoaderValue(status);
    case 3:
        return bigEndian(p.trevokPicVersion, 2);
    case 4:
        return bigEndian(p.frontPanelVersion, 2);
    case 5:
        return fpgaValue(p.mainFpgaVersion);
    case 6:
        return fpgaValue(p.dspFpgaVersion);
    case 11:
        return macValue(p.managementMac);
    case 12:
        return macValue(p.dspMac2);
    case 13:
        return macValue(p.mainFpgaMac);
    case 30:
        return temperatureValue(status, 0);
    case 31:
        return temperatureValue(status, 1);
    case 32:
        return temperatureValue(status, 2);
    case 33:
        // The sensor index skips 3 here, so it cannot be computed as property - 30.
        return temperatureValue(status, 4);
    case 54:
        return p.dviCard.present != 0;
    case 55:
        return presentCardRevision(p.dviCard);
    case 56:
        return serial(p.dviCard);
    case 57:
        return p.dviCard.present ? fpgaValue(p.dviCardFpgaVersion) : QVariant();
    case 58:
        return p.sdiCard.present != 0;
    case 59:
        return presentCardRevision(p.sdiCard);
    case 60:
        return serial(p.sdiCard);
    case 61:
        return p.dmxCard.present != 0;
    case 62:
        return presentCardRevision(p.dmxCard);
    case 63:
        return serial(p.dmxCard);
    case 64:
        return p.ethCard.present != 0;
    case 65:
        return presentCardRevision(p.ethCard);
    case 67:
        return serial(p.ethCard);
    case 77:
        return p.ethExpCard.present != 0;
    case 78:
        return presentCardRevision(p.ethExpCard);
    case 79:
        return serial(p.ethExpCard);
    case 80:
        return p.ethExpCard.present ? fpgaValue(p.ethExpCardFpgaVersion) : QVariant();
    case 81:
    case 82:
        // 81 reads MAC 0 and 82 reads MAC 1.
        return p.ethExpCard.present ? macValue(p.ethExpCardMacs[property - 81]) : QVariant();
    default:
        break;
    }
    if (property == Fan1Speed || property == Fan1Speed + 1 || property == Fan1Status || property == Fan1Status + 1)
        return fanValue(property, Fans);
    // The four card MACs map by offset: 71 reads index 2.
    if (property >= 69 && property <= 72)
        return p.ethCard.present ? macValue(p.ethCardMacs[property - 69]) : QVariant();
    // The index stays below Ports whatever the record's portCount says; hiding the surplus ports
    // is left to flags.
    if (property >= DroppedPackets1 && property < DroppedPackets1 + Ports)
        return droppedPacketsValue(p.droppedPackets, property - DroppedPackets1);
    return QVariant();
}

AbstractPropertyModel::Flags CaskoProcessorStatusPropertyModel::flags(int property) const
{
    if (const auto shared = storageAndFanFlags(property, Fans))
        return *shared;
    const Flags hidden(Enabled);
    const Flags shown(Enabled | Visible);
    const ProcessorStatus *status = ownRecord();
    // Without a record neither the card nor the port count is known, so the conditional properties
    // stay visible too.
    if (!status)
        return shown;
    if (property == 77)
        return status->casko.ethExpCard.present ? shown : hidden;
    // Ports 5 and 6.
    if (property == 87 || property == 88)
        return status->portCount < property - 82 ? hidden : shown;
    return shown;
}

void CaskoProcessorStatusPropertyModel::announceAll()
{
    ProcessorStatusRecordModel::announceAll();
    report(joined({{2, 3, 4, 5, 6, 11, 12, 13},
                   range(30, 33),
                   {Fan1Speed, Fan1Speed + 1, Fan1Status, Fan1Status + 1},
                   range(54, 65),
                   {67},
                   range(69, 72),
                   range(77, 88)}));
    // Besides the fans, these are the properties whose flags depend on the expansion card or the
    // port count, so their visibility is announced along with their values.
    for (int property : std::initializer_list<int>{Fan1Speed, Fan1Speed + 1, Fan1Status, Fan1Status + 1, 77, 87, 88})
        reportFlags(property);
}

void CaskoProcessorStatusPropertyModel::announceLiveValues()
{
    report(joined({range(30, 33), {OvertempState}}));
    // Fans and storage go out with their flags because storageAndFanFlags decides those;
    // temperatures and packet counts need only their values announced.
    reportWithFlags({Fan1Speed, Fan1Speed + 1, Fan1Status, Fan1Status + 1});
    report(droppedPacketProperties(Ports));
    reportWithFlags({UserStorageAvailable, SystemStorageAvailable});
}
