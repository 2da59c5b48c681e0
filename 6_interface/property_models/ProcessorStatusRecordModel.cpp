/*
 * Presents a processor status record as properties and announces only what differs from the last
 * report. refresh() drives it: it reads the hardware into the record, takes the overtemperature
 * state, lets the live values be announced, reports the management settings again and brings the
 * fan banner up to date. report() and reportFlags() compare with their caches before they emit;
 * the constructor and takeLiveValuesAsReported() fill those caches with signals blocked. The
 * record is asked for on each use and may be null, in which case values read invalid and edits are
 * refused.
 */
#include "property_models/ProcessorStatusRecordModel.h"

#include "appengine/notifications/NotificationController.h"
#include "hardware/BoardServices.h"
#include "notifications_system/AbstractOvertempStateEventPayload.h"
#include "notifications_system/AbstractProcessorFanFailureEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "os/net/Ipv4.h"

#include <QCoreApplication>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>

namespace {

// States above Overtemp are not states of the coprocessor: they count as Safe.
Hardware::OvertempState stateOf(int raw)
{
    // The range is checked before the cast. A large unsigned value such as 0xFFFFFFFF arrives as
    // -1, which the lower bound catches.
    return raw >= 0 && raw <= 3 ? Hardware::OvertempState(raw) : Hardware::OvertempState::Safe;
}

// Each entry is one fan: first its status fault, then its speed fault, where nonzero means faulty.
// An empty list has no fault.
bool hasFault(const Hardware::FanHealth &faults)
{
    for (const auto &[status, speed] : faults)
        if (status || speed)
            return true;
    return false;
}

// Reads the list the other way round from hasFault(): a zero in either half of an entry counts as
// cleared. An empty list has nothing cleared.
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
    // With a capacity of 1000, 99 available is low (100 > 99) and 100 is not. A capacity below 10,
    // zero included, divides to 0 and is never low. Dividing the capacity instead of multiplying
    // the available amount cannot overflow.
    return capacity / 10 > available;
}

// The text is handed over as a function, so the translation is looked up when it is called and not
// when the banner is built.
Notification warningBanner(std::function<QString()> text, uint flags)
{
    Notification banner;
    banner.level = Notification::Warning;
    banner.flags = flags;
    banner.text = std::move(text);
    return banner;
}

// Upper limit for the fans that fanFaultsOf() looks at, whatever count the caller passes.
constexpr int FanSlots = 3;

} // namespace

// An empty read or overtemperature function is replaced by a default, so refresh() can call both
// without checking them.
ProcessorStatusRecordModel::ProcessorStatusRecordModel(ProcessorStatus::Family family, RecordSource record,
                                                       QObject *parent, HardwareRead read, OvertempSource overtemp)
    : ProcessorStatusPropertyModel(parent),
      m_family(family),
      m_record(std::move(record)),
      m_read(read ? std::move(read) : HardwareRead([](ProcessorStatus &status) { status.refresh(); })),
      m_overtemp(overtemp ? std::move(overtemp) : OvertempSource(&Hardware::overtempState))
{
    // The settings as the record holds them count as reported; the subclasses do the same with
    // their live values.
    const QSignalBlocker quiet(this);
    // Virtual calls made from a constructor do not reach the subclasses yet, so only settings that
    // this class can read by itself are reported here.
    report({ManagementAddress, ManagementNetmask, ManagementGateway});
}

// Both ends are included; a last id below the first gives an empty list.
std::vector<int> ProcessorStatusRecordModel::range(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// Keeps the order of the parts, which is the order in which report() announces them, and does not
// drop duplicates.
std::vector<int> ProcessorStatusRecordModel::joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> ids;
    for (const std::vector<int> &part : parts)
        ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}

std::vector<int> ProcessorStatusRecordModel::droppedPacketProperties(int ports) const
{
    const ProcessorStatus *status = record();
    // The smaller of the record's port count and the caller's limit. A record with 4 ports and a
    // limit of 6 gives the four ids from DroppedPackets1 to DroppedPackets1 + 3; without a record
    // the count is 0 and the range ends before it starts, so it is empty.
    const int count = status ? std::min(int(status->portCount), ports) : 0;
    return range(DroppedPackets1, DroppedPackets1 + count - 1);
}

// An address of nothing but zeros counts as not known and reads invalid.
QVariant ProcessorStatusRecordModel::macValue(const ProcessorStatus::Mac &mac)
{
    for (uint8_t byte : mac)
        if (byte)
            return QString::fromLatin1(formatMacAddress(mac));
    return QVariant();
}

QVariant ProcessorStatusRecordModel::fpgaValue(const ProcessorStatus::FpgaVersion &version)
{
    if (!version.known())
        return QVariant();
    const uint16_t pair[] = {version.major, version.minor};
    return formatVersionPair(pair);
}

QVariant ProcessorStatusRecordModel::textValue(const char *field, size_t size)
{
    // The field may fill its whole size without a terminating zero, so the length search is
    // bounded by the size.
    return QString::fromLatin1(field, int(strnlen(field, size)));
}

int ProcessorStatusRecordModel::bigEndian(const uint8_t *bytes, int count)
{
    // Collected unsigned, so shifting into the top bit is well defined. The bytes 0x01, 0x02 give
    // 0x0102, which is 258. More than four bytes would push the first ones out.
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return int(value);
}

QVariant ProcessorStatusRecordModel::temperatureValue(const ProcessorStatus &status, int sensor)
{
    const std::optional<float> reading = status.temperature(sensor);
    return reading ? QVariant(*reading) : QVariant();
}

QVariant ProcessorStatusRecordModel::droppedPacketsValue(const ProcessorStatus::DroppedPackets &dropped, int port)
{
    // Ports count from 0. The bound protects the four counter arrays, which are all indexed with
    // the same port.
    if (port < 0 || port >= 6)
        return QVariant();
    return QVariant::fromValue(DroppedPackets{{dropped.a[port], dropped.b[port], dropped.c[port], dropped.d[port]}});
}

QVariant ProcessorStatusRecordModel::bootLoaderValue(const ProcessorStatus &status)
{
    // Major in the upper bits, minor in the low byte: 2 and 5 give 0x0205, which is 517.
    return int(status.bootLoaderMajor) << 8 | status.bootLoaderMinor;
}

// The one mapping from setting to record field, used for reading and for writing. The pointer
// leads into the record itself, so it must not be kept beyond the call that asked for it. Null
// means either no record or a property that is not a management setting.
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

QVariant ProcessorStatusRecordModel::value(int property) const
{
    const ProcessorStatus *status = record();
    if (!status)
        return QVariant();
    // The management settings are answered first, so the switch below does not list them.
    if (const uint32_t *field = managementField(property))
        return uint(*field);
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
        return int(stateOf(int(status->overtempState)));
    case Uptime:
        return formatUptime();
    default:
        break;
    }
    // The properties above are read from a record of any family. The rest are asked for only when
    // the record's family is the model's, so that familyValue() does not interpret fields of
    // another family.
    return status->family == m_family ? familyValue(*status, property) : QVariant();
}

// The answer for a model without properties of its own family.
QVariant ProcessorStatusRecordModel::familyValue(const ProcessorStatus &, int) const
{
    return QVariant();
}

AbstractPropertyModel::Flags ProcessorStatusRecordModel::flags(int) const
{
    return Flags(Enabled | Visible);
}

// Gives flags only for the storage and fan properties. An empty result means that there is no
// record or that the property is not one of these, and leaves the choice of flags to the caller.
// Indicator1 marks low storage, a slow fan or a failed one.
std::optional<AbstractPropertyModel::Flags> ProcessorStatusRecordModel::storageAndFanFlags(int property, int fans) const
{
    const Flags shown(Enabled | Visible);
    const ProcessorStatus *status = record();
    if (!status)
        return std::nullopt;
    switch (property) {
    case UserStorageAvailable:
        return lowOnStorage(status->userStorageCapacity, status->userStorageAvailable) ? shown | Indicator1 : shown;
    case SystemStorageAvailable:
        return lowOnStorage(status->systemStorageCapacity, status->systemStorageAvailable) ? shown | Indicator1 : shown;
    default:
        break;
    }
    // The fans of a record of another family are not the model's.
    if (status != ownRecord())
        return (property >= Fan1Speed && property < Fan1Speed + fans) ||
                (property >= Fan1Status && property < Fan1Status + fans)
            ? std::optional<Flags>(shown)
            : std::nullopt;
    if (property >= Fan1Speed && property < Fan1Speed + fans) {
        const auto speed = status->fanSpeed(property - Fan1Speed);
        // A fan without a reading is shown without the indicator: missing data is not treated as a
        // fault. The same holds for the status below.
        return speed && *speed < LowestFanRpm ? shown | Indicator1 : shown;
    }
    if (property >= Fan1Status && property < Fan1Status + fans) {
        const auto ok = status->fanOk(property - Fan1Status);
        return ok && *ok == 0 ? shown | Indicator1 : shown;
    }
    return std::nullopt;
}

// Fan ids run on from the first one, so Fan1Speed + 1 reads the fan with index 1. A missing
// reading gives an invalid value, which keeps it apart from a speed of 0 or a failed status.
QVariant ProcessorStatusRecordModel::fanValue(int property, int fans) const
{
    const ProcessorStatus *status = ownRecord();
    if (!status)
        return QVariant();
    if (property >= Fan1Speed && property < Fan1Speed + fans) {
        const auto speed = status->fanSpeed(property - Fan1Speed);
        return speed ? QVariant(int(*speed)) : QVariant();
    }
    if (property >= Fan1Status && property < Fan1Status + fans) {
        const auto ok = status->fanOk(property - Fan1Status);
        return ok ? QVariant(*ok != 0) : QVariant();
    }
    return QVariant();
}

// An entry's position in the list is its fan's index. That is why the loop stops at the first fan
// without both readings and does not skip it: skipping would move later fans to a wrong index.
Hardware::FanHealth ProcessorStatusRecordModel::fanFaultsOf(int fans) const
{
    Hardware::FanHealth faults;
    const ProcessorStatus *status = ownRecord();
    for (int fan = 0; status && fan < std::min(fans, FanSlots); ++fan) {
        const auto ok = status->fanOk(fan);
        const auto speed = status->fanSpeed(fan);
        if (!ok || !speed)
            break;
        // A fan that reports a bad status but turns fast enough becomes {1, 0}; a healthy one
        // becomes {0, 0}.
        faults.emplace_back(quint8(*ok == 0), quint8(*speed < LowestFanRpm));
    }
    return faults;
}

bool ProcessorStatusRecordModel::setValue(int property, const QVariant &value)
{
    uint32_t *field = managementField(property);
    bool isNumber = false;
    const uint number = value.toUInt(&isNumber);
    // Compared with the record and not with the cache, so a number the record already holds
    // changes nothing and returns false. Text that does not convert to an unsigned number is
    // refused too.
    if (!field || !isNumber || *field == number)
        return false;
    *field = number;
    // Told even when the cache already held the number: the record held another one.
    m_reported.erase(property);
    report(property);
    return true;
}

bool ProcessorStatusRecordModel::isValidNetworkSettings(quint32 address, quint32 netmask, quint32 gateway)
{
    return ipv4SettingsProblem(address, netmask, gateway) == Ipv4SettingsProblem::None;
}

bool ProcessorStatusRecordModel::editNetworkSettings(quint32 address, quint32 netmask, quint32 gateway)
{
    // The three settings are checked as a set before the first one is written, because setValue()
    // alone does not check whether they fit together.
    if (!record() || !isValidNetworkSettings(address, netmask, gateway))
        return false;
    const std::pair<int, quint32> fields[] = {
        {ManagementAddress, address}, {ManagementNetmask, netmask}, {ManagementGateway, gateway}};
    // Fields that already hold their number are passed over by setValue() without a signal; the
    // edit still counts as done, even if all three were unchanged.
    for (const auto &[property, number] : fields)
        setValue(property, uint(number));
    return true;
}

// The order matters: the record is brought up to date first, because the reports that follow take
// their values from it.
void ProcessorStatusRecordModel::refresh()
{
    ProcessorStatus *status = record();
    if (!status)
        return;
    m_read(*status);
    // Taken before the new state overwrites it, since the banner needs to know the direction of
    // the change.
    const Hardware::OvertempState before = stateOf(int(status->overtempState));
    const Hardware::OvertempState now = stateOf(m_overtemp());
    // Compares the raw number. If the record holds one outside the known states and the processor
    // is Safe, the record is corrected, while the notification step sees Safe to Safe and does
    // nothing.
    if (status->overtempState != uint32_t(now)) {
        status->overtempState = uint32_t(now);
        refreshOvertempNotification(before, now);
    }
    announceLiveValues();
    // The settings as the record holds them now (the engine may have replaced the record).
    report({ManagementAddress, ManagementNetmask, ManagementGateway});
    refreshFanNotification();
}

void ProcessorStatusRecordModel::takeLiveValuesAsReported()
{
    // The ordinary announcement runs with the signals held back, so only the caches fill and the
    // next refresh() emits just what has changed since. The blocker lifts when it goes out of
    // scope.
    const QSignalBlocker quiet(this);
    announceLiveValues();
}

void ProcessorStatusRecordModel::announceAll()
{
    // With empty caches each property looks new to report(), so unchanged values are sent as well.
    // Properties missing from the list below are sent again the next time they are reported.
    m_reported.clear();
    m_reportedFlags.clear();
    report(joined({{FirmwareVersion, FirmwareBuildRevision, ProductType, SerialNumber},
                   range(DipSwitches, SystemStorageAvailable),
                   {51, 52, 53, ManagementAddress, ManagementNetmask, ManagementGateway, OvertempState}}));
    reportFlags(UserStorageAvailable);
    reportFlags(SystemStorageAvailable);
}

void ProcessorStatusRecordModel::report(int property)
{
    const QVariant now = value(property);
    auto found = m_reported.find(property);
    // A property that has not been reported yet is announced even if its value is invalid.
    if (found != m_reported.end() && found->second == now)
        return;
    // Stored before the signal goes out, so a slot that causes the same report again finds the
    // value up to date and does not loop.
    m_reported[property] = now;
    emit valueChanged(property, now);
}

// Flags have a cache of their own because they change apart from the values: a fan speed can vary
// without crossing LowestFanRpm, and then only the value is announced.
void ProcessorStatusRecordModel::reportFlags(int property)
{
    const Flags now = flags(property);
    auto found = m_reportedFlags.find(property);
    if (found != m_reportedFlags.end() && found->second == now)
        return;
    m_reportedFlags[property] = now;
    emit flagsChanged(property, now);
}

void ProcessorStatusRecordModel::report(const std::vector<int> &properties)
{
    for (int property : properties)
        report(property);
}

void ProcessorStatusRecordModel::reportWithFlags(const std::vector<int> &properties)
{
    for (int property : properties)
        reportWithFlags(property);
}

// The labelled temperatures that go into the overtemperature events, in the order of the table.
std::vector<std::pair<QString, float>> ProcessorStatusRecordModel::temperatureReadings() const
{
    // The labels are only marked for translation here and translated on each call, so the static
    // table does not fix the language.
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
    // Sensors without a reading are left out, so the list may be shorter than the table, and it is
    // empty without a record.
    for (const auto &[sensor, label] : sensors)
        if (const auto reading = status ? status->temperature(sensor) : std::nullopt)
            readings.emplace_back(tr(label), *reading);
    return readings;
}

void ProcessorStatusRecordModel::refreshOvertempNotification(Hardware::OvertempState before,
                                                             Hardware::OvertempState now)
{
    if (before == now)
        return;
    // Copied into the text functions below, which live on with the banner after this call returns.
    const QString from = Hardware::overtempStateText(before);
    const QString to = Hardware::overtempStateText(now);
    // Relies on the states being numbered by rising severity. A jump over several states is one
    // increase, with one banner and one event.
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
        // The event is separate from the banner and carries the new state with the temperatures at
        // this moment.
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
    postNotificationEvent(OvertempStateDecreasedEventPayload(to, temperatureReadings()));
}

// The banner follows the present condition, while the events follow changes between two checks; a
// lasting fault therefore keeps its banner without sending an event at each refresh.
void ProcessorStatusRecordModel::refreshFanNotification()
{
    const Hardware::FanHealth current = fanFaults();
    const bool faulty = hasFault(current);
    // Posted only if it is not already there, since this runs on every refresh.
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
    // Both comparisons need the faults of the previous check, so m_previousFaults is replaced only
    // after the second. One check can send both events, for instance when one fan fails while
    // another recovers.
    const Hardware::FanHealth appeared = Hardware::newFanFaults(*m_previousFaults, current);
    if (hasFault(appeared))
        postNotificationEvent(ProcessorFanFailureEventPayload(appeared));
    const Hardware::FanHealth cleared = Hardware::clearedFanFaults(*m_previousFaults, current);
    if (hasClearedEntry(cleared))
        postNotificationEvent(ProcessorFanFailureEventClearedPayload(cleared));
    m_previousFaults = current;
}
