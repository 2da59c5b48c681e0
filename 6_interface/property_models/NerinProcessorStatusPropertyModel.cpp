/*
 * Turns a Nerin status record into property values, decides which of them are visible and
 * announces them. familyValue picks fields by property id and leaves those of the I/O card invalid
 * without a card, while flags hides by the card's kind. The base supplies the record and the
 * conversions, and both announce methods must list the ids whose answers can have changed, so a
 * new id needs its place in all of these methods.
 */
#include "property_models/NerinProcessorStatusPropertyModel.h"

NerinProcessorStatusPropertyModel::NerinProcessorStatusPropertyModel(RecordSource record, QObject *parent,
                                                                     HardwareRead read, OvertempSource overtemp)
    : ProcessorStatusRecordModel(ProcessorStatus::Nerin, std::move(record), parent, std::move(read),
                                 std::move(overtemp))
{
    takeLiveValuesAsReported();
}

QVariant NerinProcessorStatusPropertyModel::familyValue(const ProcessorStatus &status, int property) const
{
    const ProcessorStatus::NerinPart &p = status.nerin;
    const bool card = p.ioCardPresent != 0;
    switch (property) {
    case 5:
        return fpgaValue(p.mainFpgaVersion);
    case 7:
        return bigEndian(p.mainMcuVersion, 3);
    case 8:
        return bigEndian(p.hdmiMcuVersion, 3);
    case 11:
        return macValue(p.managementMac);
    case 14:
        return macValue(p.fpgaMacA);
    case 15:
        return macValue(p.fpgaMacB);
    case 28:
        return temperatureValue(status, 5);
    case 29:
        return temperatureValue(status, 6);
    case 32:
        return temperatureValue(status, 2);
    case 51:
        return int(p.mainBoardRevision);
    case 52:
        return cpuVendorName(p.cpuVendor);
    case 53:
        return cpuCodeName(p.cpuModel);
    case 64:
        return card;
    case 65:
        return card ? QVariant(int(p.ioCardRevision)) : QVariant();
    case 66:
        return card ? QVariant(int(p.ioCardBomRevision)) : QVariant();
    case 68:
        return bigEndian(p.phyFirmwareVersion, 4);
    case 89:
        return uint(p.bufferFlipDelay);
    default:
        break;
    }
    // 34 to 42: sensors 7 to 15.
    if (property >= 34 && property <= 42)
        return temperatureValue(status, property - 27);
    // The speeds and then the statuses of the fans form one run of ids: with three fans, 45 to 47
    // and 48 to 50. The upper bound here is exclusive.
    if (property >= Fan1Speed && property < Fan1Status + Fans)
        return fanValue(property, Fans);
    // Property 69 reads entry 0 and 76 entry 7. Without a card the value is invalid, not a MAC
    // address of zeros.
    if (property >= 69 && property <= 76)
        return card ? macValue(p.ioCardMacs[property - 69]) : QVariant();
    if (property >= 90 && property <= 93)
        return uint(p.maxFrameTime[property - 90]);
    return QVariant();
}

AbstractPropertyModel::Flags NerinProcessorStatusPropertyModel::flags(int property) const
{
    // Storage and fan properties are answered by the base first, so the card rules below never see
    // them.
    if (const auto shared = storageAndFanFlags(property, Fans))
        return *shared;
    // Hidden drops Visible but keeps Enabled.
    const Flags hidden(Enabled);
    const Flags shown(Enabled | Visible);
    // Without a record there is no card kind to judge by, so everything stays visible.
    const ProcessorStatus *status = ownRecord();
    if (!status)
        return shown;
    const ProcessorStatus::NerinPart &p = status->nerin;
    if (property >= 37 && property <= 42)
        return !p.ioCardPresent || p.ioCardType == 1 ? hidden : shown;
    // The kind alone decides here and for 73 to 76 below; the presence of the card is not asked,
    // unlike for 37 to 42.
    if (property == 68 || (property >= 91 && property <= 93))
        return p.ioCardType == 1 ? hidden : shown;
    if (property >= 73 && property <= 76)
        return p.ioCardType == 0 ? hidden : shown;
    return shown;
}

void NerinProcessorStatusPropertyModel::announceAll()
{
    ProcessorStatusRecordModel::announceAll();
    report(joined({{5, 7, 8, 11, 14, 15, 28, 29, 32},
                   range(34, 42),
                   range(Fan1Speed, Fan1Status + Fans - 1),
                   {64, 65, 66, 68},
                   range(69, 76),
                   range(89, 93)}));
    // These ids are the ones whose flags depend on the record. Both ends of a range count, hence
    // the - 1 after the last fan status.
    for (int property :
         joined({range(37, 42), range(Fan1Speed, Fan1Status + Fans - 1), {68}, range(73, 76), range(91, 93)}))
        reportFlags(property);
}

void NerinProcessorStatusPropertyModel::announceLiveValues()
{
    // The values that move while the processor runs; versions, MAC addresses and card properties
    // are left to announceAll.
    report(joined({{28, 29, 32}, range(34, 42), {OvertempState}}));
    reportWithFlags(range(Fan1Speed, Fan1Status + Fans - 1));
    report(range(89, 93));
    reportWithFlags({UserStorageAvailable, SystemStorageAvailable});
}
