/*
 * Presents a processor status record as numbered properties, with warning flags, change signals
 * and notifications. Reads look at the management fields first, then the fans, then the fields
 * common to the families, and last the part that belongs to the record's hardware family. A
 * refresh updates the record, reports what differs from the values last reported, and compares
 * temperature state and fan faults with the previous ones to post or remove banners and events.
 * The maps of reported values and flags are shared by refresh, the setters and announceAll, so a
 * change is signalled once.
 */
#include "property_models/ProcessorStatusRecordModel.h"

#include "appengine/notifications/NotificationController.h"
#include "hardware/BoardServices.h"
#include "notifications_system/AbstractOvertempStateEventPayload.h"
#include "notifications_system/AbstractProcessorFanFailureEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "os/net/Ipv4.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// Bounds both fan property ranges and the loops over the fans.
constexpr int FanSlots = 3;

// States above Overtemp are not states of the coprocessor: they count as Safe.
Hardware::OvertempState stateOf(int raw)
{
    return raw >= 0 && raw <= 3 ? Hardware::OvertempState(raw) : Hardware::OvertempState::Safe;
}

// In a fault list a nonzero half marks a fault: the first half for the fan's status, the second
// for its speed. An empty list has none.
bool hasFault(const Hardware::FanHealth &faults)
{
    for (const auto &[status, speed] : faults)
        if (status || speed)
            return true;
    return false;
}

// The test is the opposite of hasFault: a zero in either half counts. An empty list gives false.
bool hasClearedEntry(const Hardware::FanHealth &faults)
{
    for (const auto &[status, speed] : faults)
        if (!status || !speed)
            return true;
    return false;
}

// Less than a tenth of the capacity free.
bool lowOnStorage(uint32_t capacity, uint32_t available)
{
    // Integer division: with a capacity of 1000, 99 available is low and 100 is not. A capacity
    // below 10, and so an unfilled 0, does not count as low.
    return capacity / 10 > available;
}

// The text is a function and not a string, so the translation is looked up when the text is asked
// for.
Notification warningBanner(std::function<QString()> text, uint flags)
{
    Notification banner;
    banner.level = Notification::Warning;
    banner.flags = flags;
    banner.text = std::move(text);
    return banner;
}

using Status = ProcessorStatus;

QVariant macValue(const Status::Mac &mac)
{
    // One nonzero byte is enough for the address to count as known; an address of zeros gives an
    // invalid value.
    for (uint8_t byte : mac)
        if (byte)
            return QString::fromLatin1(formatMacAddress(mac));
    return QVariant();
}

QVariant fpgaValue(const Status::FpgaVersion &version)
{
    if (!version.known())
        return QVariant();
    const uint16_t pair[] = {version.major, version.minor};
    return formatVersionPair(pair);
}

QVariant fieldText(const char *field, size_t size)
{
    // The length search stops at the field's size, so a field filled to its last byte without a
    // NUL is still read within bounds.
    return QString::fromLatin1(field, int(strnlen(field, size)));
}

// A big-endian number of the bytes.
int bigEndian(const uint8_t *bytes, int count)
{
    // The first byte ends up highest: the bytes 1, 2, 3 give 0x010203, which is 66051.
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return int(value);
}

QVariant temperatureOf(const Status &status, int sensor)
{
    // What is tested is whether a reading exists, not its size, so a reading of 0 degrees is still
    // a valid value.
    const std::optional<float> reading = status.temperature(sensor);
    return reading ? QVariant(*reading) : QVariant();
}

QVariant droppedPacketsOf(const Status::DroppedPackets &dropped, int port)
{
    // Keeps the index within the counters of six ports. The record holds them by counter, then
    // port; the result gathers the four counters of one port.
    if (port < 0 || port >= 6)
        return QVariant();
    return QVariant::fromValue(DroppedPackets{{dropped.a[port], dropped.b[port], dropped.c[port], dropped.d[port]}});
}

// The I/O card slot's details while the card is present.
QVariant cardRevision(const Status::IoCardSlot &card)
{
    return card.present ? QVariant(int(card.revision)) : QVariant();
}
QVariant cardSerial(const Status::IoCardSlot &card)
{
    return card.present ? fieldText(card.serial, sizeof card.serial) : QVariant();
}

QVariant nerinValue(const Status::NerinPart &p, const Status &status, int property)
{
    // Details of the I/O card are given only while it is present; without it they are invalid
    // values, so a view can tell a missing card from a number 0.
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
        return temperatureOf(status, 5);
    case 29:
        return temperatureOf(status, 6);
    case 32:
        return temperatureOf(status, 2);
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
        return temperatureOf(status, property - 27);
    // Properties 69 to 76 are the card's addresses 0 to 7; for Casko and Selvin the range ends at
    // 72.
    if (property >= 69 && property <= 76)
        return card ? macValue(p.ioCardMacs[property - 69]) : QVariant();
    // Properties 90 to 93 take entries 0 to 3.
    if (property >= 90 && property <= 93)
        return uint(p.maxFrameTime[property - 90]);
    return QVariant();
}

// The same property number can come from another field or sensor than in the other families, so a
// change here does not carry over to nerinValue or selvinValue.
QVariant caskoValue(const Status::CaskoPart &p, const Status &status, int property)
{
    switch (property) {
    case 2:
        // The shift binds tighter than the or: major 1 and minor 5 give 0x105, which is 261.
        return int(status.bootLoaderMajor) << 8 | status.bootLoaderMinor;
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
        return temperatureOf(status, 0);
    case 31:
        return temperatureOf(status, 1);
    case 32:
        return temperatureOf(status, 2);
    case 33:
        return temperatureOf(status, 4);
    case 54:
        return p.dviCard.present != 0;
    case 55:
        return cardRevision(p.dviCard);
    case 56:
        return cardSerial(p.dviCard);
    case 57:
        return p.dviCard.present ? fpgaValue(p.dviCardFpgaVersion) : QVariant();
    case 58:
        return p.sdiCard.present != 0;
    case 59:
        return cardRevision(p.sdiCard);
    case 60:
        return cardSerial(p.sdiCard);
    case 61:
        return p.dmxCard.present != 0;
    case 62:
        return cardRevision(p.dmxCard);
    case 63:
        return cardSerial(p.dmxCard);
    case 64:
        return p.ethCard.present != 0;
    case 65:
        return cardRevision(p.ethCard);
    case 67:
        return cardSerial(p.ethCard);
    case 77:
        return p.ethExpCard.present != 0;
    case 78:
        return cardRevision(p.ethExpCard);
    case 79:
        return cardSerial(p.ethExpCard);
    case 80:
        return p.ethExpCard.present ? fpgaValue(p.ethExpCardFpgaVersion) : QVariant();
    case 81:
    case 82:
        // 81 and 82 take addresses 0 and 1.
        return p.ethExpCard.present ? macValue(p.ethExpCardMacs[property - 81]) : QVariant();
    default:
        break;
    }
    if (property >= 69 && property <= 72)
        return p.ethCard.present ? macValue(p.ethCardMacs[property - 69]) : QVariant();
    // 83 to 88 are ports 0 to 5. They are answered whatever the port count; ports beyond it are
    // left out by liveProperties, and familyFlags hides 87 and 88.
    if (property >= 83 && property <= 88)
        return droppedPacketsOf(p.droppedPackets, property - 83);
    return QVariant();
}

QVariant selvinValue(const Status::SelvinPart &p, const Status &status, int property)
{
    switch (property) {
    case 2:
        return int(status.bootLoaderMajor) << 8 | status.bootLoaderMinor;
    case 5:
        return fpgaValue(p.fpgaVersion);
    case 11:
        return macValue(p.managementMac);
    // Sensor 0 here, while Casko fills the same property from sensor 4.
    case 33:
        return temperatureOf(status, 0);
    default:
        break;
    }
    if (property >= 69 && property <= 72)
        return macValue(p.ethernetIoMacs[property - 69]);
    // Four ports for this family, so 87 and 88 give an invalid value.
    if (property >= 83 && property <= 86)
        return droppedPacketsOf(p.droppedPackets, property - 83);
    return QVariant();
}

// The family's fixed flags: hidden (Enabled only) where the hardware lacks the property's part.
std::optional<AbstractPropertyModel::Flags> familyFlags(const Status &status, int property)
{
    const AbstractPropertyModel::Flags hidden(AbstractPropertyModel::Enabled);
    const AbstractPropertyModel::Flags shown(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    switch (status.family) {
    case Status::Nerin: {
        const bool kind1 = status.nerin.ioCardType == 1;
        const bool kind0 = status.nerin.ioCardType == 0;
        // The or is evaluated before the choice: hidden when the card is missing or of type 1,
        // otherwise shown.
        if (property >= 37 && property <= 42)
            return !status.nerin.ioCardPresent || kind1 ? hidden : shown;
        if (property == 68 || (property >= 91 && property <= 93))
            return kind1 ? hidden : shown;
        if (property >= 73 && property <= 76)
            return kind0 ? hidden : shown;
        break;
    }
    case Status::Casko:
        if (property == 77)
            return status.casko.ethExpCard.present ? shown : hidden;
        // Property 87 needs at least 5 ports and 88 needs 6: with a port count of 5, 87 - 82 = 5
        // is shown and 88 - 82 = 6 is hidden.
        if (property == 87 || property == 88)
            return status.portCount < property - 82 ? hidden : shown;
        break;
    case Status::Selvin:
        // The same rule from the second port on: 84 needs 2 ports, 86 needs 4. Port 0, property
        // 83, is not tied to the count.
        if (property >= 84 && property <= 86)
            return status.portCount < property - 82 ? hidden : shown;
        break;
    default:
        break;
    }
    // No fixed rule for this property; flags then falls back to enabled and visible.
    return std::nullopt;
}

} // namespace

// An empty overtemp source is replaced by the hardware's own, so refresh can call it without a
// test. The timing source may stay empty and is tested there. The properties are read in the body
// because value and flags need the record source, which the initializer list has set by then.
ProcessorStatusRecordModel::ProcessorStatusRecordModel(RecordSource record, ProcessorStatusVariant variant,
                                                       QObject *parent, TimingSource timing, OvertempSource overtemp)
    : ProcessorStatusPropertyModel(parent),
      m_record(std::move(record)),
      m_variant(variant),
      m_timing(std::move(timing)),
      m_overtemp(overtemp ? std::move(overtemp) : OvertempSource(&Hardware::overtempState))
{
    // What the record holds now counts as reported: a refresh reports what changes after.
    for (int property : liveProperties()) {
        m_reported[property] = value(property);
        m_reportedFlags[property] = flags(property);
    }
}

namespace {

// Both ends are included. A last id below the first gives an empty list, which the port ranges
// rely on when the port count is 0.
std::vector<int> range(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> ids;
    for (const std::vector<int> &part : parts)
        ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}

} // namespace

// The properties that refresh compares and reports: those that can change while the unit runs. The
// list follows the record's family and port count, so it is built anew on each call. A property
// left out here is still readable through value, but refresh does not signal its changes.
std::vector<int> ProcessorStatusRecordModel::liveProperties() const
{
    const ProcessorStatus *status = record();
    // Capped at 6 because the port properties end at 88. A missing record counts as no ports and
    // no family.
    const int ports = status ? std::min(int(status->portCount), 6) : 0;
    std::vector<int> family;
    switch (status ? ProcessorStatus::Family(status->family) : ProcessorStatus::NoFamily) {
    case ProcessorStatus::Nerin:
        family = joined({{28, 29, 32}, range(34, 42), {OvertempState}, range(45, 50), range(89, 93)});
        break;
    case ProcessorStatus::Casko:
        // With 2 ports the last range is 83 to 84; with none it is 83 to 82 and adds nothing.
        family = joined({range(30, 33), {OvertempState}, {45, 46, 48, 49}, range(83, 83 + ports - 1)});
        break;
    case ProcessorStatus::Selvin:
        // This family has four port properties, so the count is capped again, at 4.
        family = joined({{33, OvertempState, 45, 46, 48, 49}, range(83, 83 + std::min(ports, 4) - 1)});
        break;
    default:
        family = {OvertempState};
        break;
    }
    return joined(
        {family,
         {UserStorageAvailable, SystemStorageAvailable, ManagementAddress, ManagementNetmask, ManagementGateway}});
}

// The first list holds the family's properties whose values announceAll reports, the second those
// whose flags it reports. They have to keep in step with the family's value function and
// familyFlags: a number added there but not here is not announced, unless the common list in
// announceAll has it.
std::pair<std::vector<int>, std::vector<int>> ProcessorStatusRecordModel::familyProperties() const
{
    const ProcessorStatus *status = record();
    switch (status ? ProcessorStatus::Family(status->family) : ProcessorStatus::NoFamily) {
    case ProcessorStatus::Nerin:
        return {joined({{5, 7, 8, 11, 14, 15, 28, 29, 32},
                        range(34, 42),
                        range(45, 50),
                        {64, 65, 66, 68},
                        range(69, 76),
                        range(89, 93)}),
                joined({range(37, 42), range(45, 50), {68}, range(73, 76), range(91, 93)})};
    case ProcessorStatus::Casko:
        return {joined({{2, 3, 4, 5, 6, 11, 12, 13},
                        range(30, 33),
                        {45, 46, 48, 49},
                        range(54, 65),
                        {67},
                        range(69, 72),
                        range(77, 88)}),
                {45, 46, 48, 49, 77, 87, 88}};
    case ProcessorStatus::Selvin:
        return {joined({{2, 5, 11, 33, 45, 46, 48, 49}, range(69, 72), range(83, 86)}), {45, 46, 48, 49, 84, 85, 86}};
    default:
        // Without a known family both lists are empty, and announceAll reports the common
        // properties alone.
        return {};
    }
}

// Gives a pointer into the record itself, so writing through it changes the record although the
// method is const. It is null without a record or for other properties; value and setValue use
// that to tell the management fields from the rest.
uint32_t *ProcessorStatusRecordModel::managementField(int property) const
{
    ProcessorStatus *status = record();
    if (!status)
        return nullptr;
    switch (property) {
    case ManagementAddress:
        return &status->managementIp;
    case ManagementNetmask:
        return &status->managementSubnetMask;
    case ManagementGateway:
        return &status->managementGateway;
    default:
        return nullptr;
    }
}

int ProcessorStatusRecordModel::fanCount() const
{
    const ProcessorStatus *status = record();
    int count = 0;
    // The condition asks whether the fan has a status at all, not whether the status is good, so a
    // failed fan is counted. Counting ends at the first slot without one.
    while (status && count < FanSlots && status->fanOk(count))
        ++count;
    return count;
}

QVariant ProcessorStatusRecordModel::value(int property) const
{
    const ProcessorStatus *status = record();
    if (!status)
        return QVariant();
    // The management fields come first, through the same lookup that the setters use, so reading
    // and writing agree on the field.
    if (const uint32_t *field = managementField(property))
        return uint(*field);
    if (property >= Fan1Speed && property < Fan1Speed + FanSlots) {
        const auto speed = status->fanSpeed(property - Fan1Speed);
        // A slot without a reading gives an invalid value, which keeps it apart from a fan that
        // stands at 0.
        return speed ? QVariant(int(*speed)) : QVariant();
    }
    if (property >= Fan1Status && property < Fan1Status + FanSlots) {
        const auto ok = status->fanOk(property - Fan1Status);
        return ok ? QVariant(*ok != 0) : QVariant();
    }
    switch (property) {
    case FirmwareVersion:
        return QVariant::fromValue(status->firmwareVersion);
    case FirmwareBuildRevision:
        return status->buildRevisionText();
    case ProductType:
        return int(status->productType);
    case SerialNumber:
        return status->serialNumberText();
    case DipSwitches:
        return uint(status->dipSwitches);
    case BootSource:
        return uint(status->bootSource);
    case BootReason:
        return uint(status->bootReason);
    case UserStorageCapacity:
        return uint(status->userStorageCapacity);
    case UserStorageAvailable:
        return uint(status->userStorageAvailable);
    case SystemStorageCapacity:
        return uint(status->systemStorageCapacity);
    case SystemStorageAvailable:
        return uint(status->systemStorageAvailable);
    case OvertempState:
        // A raw number outside 0 to 3 is shown as Safe, as refresh also treats it.
        return int(stateOf(int(status->overtempState)));
    case Uptime:
        return formatUptime();
    default:
        break;
    }
    // Reached for properties that nothing above has answered, so a number handled above does not
    // get to the family functions.
    switch (status->family) {
    case ProcessorStatus::Nerin:
        return nerinValue(status->nerin, *status, property);
    case ProcessorStatus::Casko:
        return caskoValue(status->casko, *status, property);
    case ProcessorStatus::Selvin:
        return selvinValue(status->selvin, *status, property);
    default:
        return QVariant();
    }
}

AbstractPropertyModel::Flags ProcessorStatusRecordModel::flags(int property) const
{
    const Flags shown(Enabled | Visible);
    const ProcessorStatus *status = record();
    // Without a record the properties stay visible with the default flags, while their values are
    // invalid.
    if (!status)
        return shown;
    switch (property) {
    case UserStorageAvailable:
        // The warning sits on the available space, not on the capacity, and is worked out from the
        // record at each call.
        return lowOnStorage(status->userStorageCapacity, status->userStorageAvailable) ? shown | Indicator1 : shown;
    case SystemStorageAvailable:
        return lowOnStorage(status->systemStorageCapacity, status->systemStorageAvailable) ? shown | Indicator1 : shown;
    default:
        break;
    }
    if (property >= Fan1Speed && property < Fan1Speed + FanSlots) {
        const auto speed = status->fanSpeed(property - Fan1Speed);
        // A fan without a speed reading carries no warning; one exactly at the lowest speed is
        // still fine.
        return speed && *speed < LowestFanRpm ? shown | Indicator1 : shown;
    }
    if (property >= Fan1Status && property < Fan1Status + FanSlots) {
        const auto ok = status->fanOk(property - Fan1Status);
        // Zero is the failed status. A missing status is not a failure.
        return ok && *ok == 0 ? shown | Indicator1 : shown;
    }
    return familyFlags(*status, property).value_or(shown);
}

// Accepts the three management properties and refuses the others. The value must convert to an
// unsigned number: a text such as "abc" is refused before the record is touched.
bool ProcessorStatusRecordModel::setValue(int property, const QVariant &value)
{
    uint32_t *field = managementField(property);
    bool isNumber = false;
    const uint number = value.toUInt(&isNumber);
    if (!field || !isNumber)
        return false;
    // An equal number is accepted without a signal.
    if (*field != number) {
        *field = number;
        report(property, QVariant(number));
    }
    return true;
}

bool ProcessorStatusRecordModel::isValidNetworkSettings(quint32 address, quint32 netmask, quint32 gateway)
{
    return ipv4SettingsProblem(address, netmask, gateway) == Ipv4SettingsProblem::None;
}

bool ProcessorStatusRecordModel::editNetworkSettings(quint32 address, quint32 netmask, quint32 gateway)
{
    // All three numbers are checked together before the first is written, so a refused set leaves
    // the record as it was.
    if (!record() || !isValidNetworkSettings(address, netmask, gateway))
        return false;
    const std::pair<int, quint32> fields[] = {
        {ManagementAddress, address}, {ManagementNetmask, netmask}, {ManagementGateway, gateway}};
    // The record is known to exist and the three ids are management fields, so the lookup in the
    // loop cannot give null. report stays silent for a field that keeps its number.
    for (const auto &[property, number] : fields) {
        *managementField(property) = number;
        report(property, uint(number));
    }
    return true;
}

// The order matters: the record is brought up to date first, then the temperature state is
// compared and stored, and then the live values are reported from the finished record. The
// notifications read the same record, so their events carry the readings of this refresh.
void ProcessorStatusRecordModel::refresh()
{
    ProcessorStatus *status = record();
    if (!status)
        return;
    // For other variants the record's own refresh is not called here; their live values are
    // reported as the record holds them. An empty timing source gives default timing.
    if (m_variant == ProcessorStatusVariant::Nerin)
        status->refresh(m_timing ? m_timing() : ProcessorStatus::EngineTiming());
    // Has to be read before the new state is stored below, or a change could not be seen. Both
    // sides go through stateOf, so two different out-of-range numbers do not look like a change.
    const Hardware::OvertempState before = stateOf(int(status->overtempState));
    const Hardware::OvertempState now = stateOf(m_overtemp());
    status->overtempState = uint32_t(now);
    refreshOvertempNotification(before, now);
    reportLiveValues();
    refreshFanNotification();
}

void ProcessorStatusRecordModel::reportLiveValues()
{
    // Values and flags are compared separately: available storage may change without crossing the
    // warning limit, and then only the value is signalled.
    for (int property : liveProperties()) {
        report(property, value(property));
        reportFlags(property);
    }
}

void ProcessorStatusRecordModel::announceAll()
{
    // With nothing remembered, the reports below go out even for unchanged values and for invalid
    // ones. A property listed twice is still signalled once, as the first report is remembered
    // again.
    m_reported.clear();
    m_reportedFlags.clear();
    // The range takes in whatever ids lie between its two ends, so it depends on the order of the
    // property numbers.
    const std::vector<int> common =
        joined({{FirmwareVersion, FirmwareBuildRevision, ProductType, SerialNumber},
                range(DipSwitches, SystemStorageAvailable),
                {51, 52, 53, ManagementAddress, ManagementNetmask, ManagementGateway, OvertempState}});
    for (int property : common)
        report(property, value(property));
    for (int property : {UserStorageAvailable, SystemStorageAvailable})
        reportFlags(property);
    // The family lists come from the record as it is now, so a call after the family has changed
    // announces the new family's properties.
    const auto [values, variableFlags] = familyProperties();
    for (int property : values)
        report(property, value(property));
    for (int property : variableFlags)
        reportFlags(property);
}

void ProcessorStatusRecordModel::report(int property, const QVariant &value)
{
    auto found = m_reported.find(property);
    // The comparison is with the value last signalled, not with the record, so a value that
    // changes and returns between two refreshes goes unnoticed.
    if (found != m_reported.end() && found->second == value)
        return;
    // Remembered before the signal: a slot that leads back here with the same value finds it
    // already reported and the signals do not repeat.
    m_reported[property] = value;
    emit valueChanged(property, value);
}

// Works as report does, but takes the flags itself. As they derive from the record, the record
// must be up to date before this is called.
void ProcessorStatusRecordModel::reportFlags(int property)
{
    const Flags now = flags(property);
    auto found = m_reportedFlags.find(property);
    if (found != m_reportedFlags.end() && found->second == now)
        return;
    m_reportedFlags[property] = now;
    emit flagsChanged(property, now);
}

Hardware::FanHealth ProcessorStatusRecordModel::fanFaults() const
{
    Hardware::FanHealth faults;
    const ProcessorStatus *status = record();
    for (int fan = 0; status && fan < FanSlots; ++fan) {
        const auto ok = status->fanOk(fan);
        const auto speed = status->fanSpeed(fan);
        // Stops at the first fan that lacks either reading, so the list has no gaps and an entry's
        // index is the fan's number.
        if (!ok || !speed)
            break;
        // The pair holds faults, not health: a good status with a speed just under the limit gives
        // 0 and 1.
        faults.emplace_back(quint8(*ok == 0), quint8(*speed < LowestFanRpm));
    }
    return faults;
}

std::vector<std::pair<QString, float>> ProcessorStatusRecordModel::temperatureReadings() const
{
    // The labels are only marked for translation here, since the table is built once; tr looks
    // them up at each call, in the language then in use. The order of the table is the order of
    // the readings.
    static const std::pair<int, const char *> sensors[] = {
        {5, QT_TR_NOOP("Ambient Temperature")},       {6, QT_TR_NOOP("Main Temperature")},
        {2, QT_TR_NOOP("FPGA Temperature")},          {7, QT_TR_NOOP("PSU Temperature")},
        {8, QT_TR_NOOP("CPU Temperature")},           {9, QT_TR_NOOP("GPU Temperature")},
        {10, QT_TR_NOOP("Copper PHY A Temperature")}, {11, QT_TR_NOOP("Copper PHY B Temperature")},
        {12, QT_TR_NOOP("SFP+ A Temperature")},       {13, QT_TR_NOOP("SFP+ B Temperature")},
        {14, QT_TR_NOOP("SFP+ C Temperature")},       {15, QT_TR_NOOP("SFP+ D Temperature")},
    };
    std::vector<std::pair<QString, float>> readings;
    const ProcessorStatus *status = record();
    // A sensor without a reading is left out, so the result may be shorter than the table; without
    // a record it is empty.
    for (const auto &[sensor, label] : sensors)
        if (const auto reading = status ? status->temperature(sensor) : std::nullopt)
            readings.emplace_back(tr(label), *reading);
    return readings;
}

// Handles one step of the temperature state, called by refresh with the states before and after.
// Rising and falling use the same notification id, so there is one banner for the temperature, and
// each change also posts an event with the new state and the readings.
void ProcessorStatusRecordModel::refreshOvertempNotification(Hardware::OvertempState before,
                                                             Hardware::OvertempState now)
{
    // A state that lasts over many refreshes posts nothing more, so a banner the user has hidden
    // is not brought back by it.
    if (before == now)
        return;
    // Taken as text now and copied into the banner's function, which may run long after this call
    // has returned.
    const QString from = Hardware::overtempStateText(before);
    const QString to = Hardware::overtempStateText(now);
    // Relies on the states being numbered from coolest to hottest.
    if (now > before) {
        // At Overtemp the user cannot hide the banner.
        const uint flags = now == Hardware::OvertempState::Overtemp ? uint(Notification::NoDismiss) : 0u;
        NotificationController::post(
            warningBanner(
                [from, to] {
                    return QCoreApplication::translate(
                               "ProcessorStatusPropertyModel",
                               "The temperature state of the processor increased from %1 to %2.")
                        .arg(from, to);
                },
                flags),
            overtempNotificationId);
        postNotificationEvent(OvertempStateIncreasedEventPayload(to, temperatureReadings()));
        return;
    }
    // Falling: the banner of the higher state would stay for the run (at Overtemp it cannot be
    // hidden), so it gives way to the lower state's, which can be, and goes at Safe.
    if (now == Hardware::OvertempState::Safe) {
        NotificationController::remove(overtempNotificationId);
    } else {
        NotificationController::post(warningBanner(
                                         [from, to] {
                                             return QCoreApplication::translate(
                                                        "ProcessorStatusPropertyModel",
                                                        "The temperature state of the processor decreased from "
                                                        "%1 to %2.")
                                                 .arg(from, to);
                                         },
                                         0u),
                                     overtempNotificationId);
    }
    // Posted for the fall to Safe as well, where the banner has just been removed.
    postNotificationEvent(OvertempStateDecreasedEventPayload(to, temperatureReadings()));
}

// Keeps the fan banner in step with the present faults, then posts events for what has changed
// since the last check. The banner depends on the current list alone; the events need the list
// kept in m_previousFaults.
void ProcessorStatusRecordModel::refreshFanNotification()
{
    const Hardware::FanHealth current = fanFaults();
    const bool faulty = hasFault(current);
    // The test for an existing banner keeps a lasting fault from posting it again at each refresh.
    if (faulty && !NotificationController::contains(fanNotificationId)) {
        NotificationController::post(warningBanner(
                                         [] {
                                             return QCoreApplication::translate(
                                                 "ProcessorStatusPropertyModel",
                                                 "There is a problem with the fans. There is a risk of overheating.");
                                         },
                                         uint(Notification::NoDismiss)),
                                     fanNotificationId);
    } else if (!faulty) {
        // Runs at each refresh without a fault, also when no banner is up.
        NotificationController::remove(fanNotificationId);
    }
    if (!m_previousFaults) {
        // The first check has nothing to compare with: a fan failed at start is news, but nothing
        // has cleared (else every start would report the fans as recovered).
        if (faulty)
            postNotificationEvent(ProcessorFanFailureEventPayload(current));
        m_previousFaults = current;
        return;
    }
    // Needs the list of the previous refresh, so it must come before that list is replaced at the
    // end. A fault that merely lasts is in both lists.
    const Hardware::FanHealth appeared = Hardware::newFanFaults(*m_previousFaults, current);
    if (hasFault(appeared))
        postNotificationEvent(ProcessorFanFailureEventPayload(appeared));
    // Checked independently of new faults: one fan may fail while another recovers, and then both
    // events are posted.
    const Hardware::FanHealth cleared = Hardware::clearedFanFaults(*m_previousFaults, current);
    if (hasClearedEntry(cleared))
        postNotificationEvent(ProcessorFanFailureEventClearedPayload(cleared));
    m_previousFaults = current;
}
