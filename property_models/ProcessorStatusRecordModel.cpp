#include "property_models/ProcessorStatusRecordModel.h"

#include "appengine/notifications/NotificationController.h"
#include "hardware/BoardServices.h"
#include "notifications_system/AbstractOvertempStateEventPayload.h"
#include "notifications_system/AbstractProcessorFanFailureEventPayload.h"
#include "notifications_system/NotificationEvent.h"

#include <QCoreApplication>

namespace {

constexpr int FanSlots = 3;

// States above Overtemp are not states of the coprocessor: they count as Safe.
Hardware::OvertempState stateOf(int raw)
{
    return raw >= 0 && raw <= 3 ? Hardware::OvertempState(raw) : Hardware::OvertempState::Safe;
}

bool hasFault(const Hardware::FanHealth &faults)
{
    for (const auto &[status, speed] : faults)
        if (status || speed)
            return true;
    return false;
}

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
    return capacity / 10 > available;
}

bool isUnicastHost(quint32 address)
{
    const quint32 first = address >> 24;
    return address != 0 && address != 0xFFFFFFFFu && first != 127 && (first & 0xF0) != 0xE0;
}

Notification warningBanner(std::function<QString()> text, uint flags)
{
    Notification banner;
    banner.level = Notification::Warning;
    banner.flags = flags;
    banner.text = std::move(text);
    return banner;
}

} // namespace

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

const std::vector<int> &ProcessorStatusRecordModel::liveProperties()
{
    static const std::vector<int> properties{
        OvertempState,     Fan1Speed,        Fan1Speed + 1,        Fan1Speed + 2,          Fan1Status,
        Fan1Status + 1,    Fan1Status + 2,   UserStorageAvailable, SystemStorageAvailable, ManagementAddress,
        ManagementNetmask, ManagementGateway};
    return properties;
}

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
    while (status && count < FanSlots && status->fanOk(count))
        ++count;
    return count;
}

QVariant ProcessorStatusRecordModel::value(int property) const
{
    const ProcessorStatus *status = record();
    if (!status)
        return QVariant();
    if (const uint32_t *field = managementField(property))
        return uint(*field);
    if (property >= Fan1Speed && property < Fan1Speed + FanSlots) {
        const auto speed = status->fanSpeed(property - Fan1Speed);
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
        return int(stateOf(int(status->overtempState)));
    default:
        return QVariant();
    }
}

AbstractPropertyModel::Flags ProcessorStatusRecordModel::flags(int property) const
{
    const Flags shown(Enabled | Visible);
    const ProcessorStatus *status = record();
    if (!status)
        return shown;
    switch (property) {
    case UserStorageAvailable:
        return lowOnStorage(status->userStorageCapacity, status->userStorageAvailable) ? shown | Indicator1 : shown;
    case SystemStorageAvailable:
        return lowOnStorage(status->systemStorageCapacity, status->systemStorageAvailable) ? shown | Indicator1 : shown;
    default:
        break;
    }
    if (property >= Fan1Speed && property < Fan1Speed + FanSlots) {
        const auto speed = status->fanSpeed(property - Fan1Speed);
        return speed && *speed < LowestFanRpm ? shown | Indicator1 : shown;
    }
    if (property >= Fan1Status && property < Fan1Status + FanSlots) {
        const auto ok = status->fanOk(property - Fan1Status);
        return ok && *ok == 0 ? shown | Indicator1 : shown;
    }
    return shown;
}

bool ProcessorStatusRecordModel::setValue(int property, const QVariant &value)
{
    uint32_t *field = managementField(property);
    bool isNumber = false;
    const uint number = value.toUInt(&isNumber);
    if (!field || !isNumber)
        return false;
    if (*field != number) {
        *field = number;
        report(property, QVariant(number));
    }
    return true;
}

bool ProcessorStatusRecordModel::isValidNetworkSettings(quint32 address, quint32 netmask, quint32 gateway)
{
    // A netmask is ones from the top, then zeros: its complement plus one is a power of two.
    const quint32 hostBits = ~netmask;
    const bool contiguous = netmask != 0 && (hostBits & (hostBits + 1)) == 0;
    if (!contiguous || !isUnicastHost(address))
        return false;
    if (gateway == 0)
        return true;
    return isUnicastHost(gateway) && gateway != address && (gateway & netmask) == (address & netmask);
}

bool ProcessorStatusRecordModel::editNetworkSettings(quint32 address, quint32 netmask, quint32 gateway)
{
    if (!record() || !isValidNetworkSettings(address, netmask, gateway))
        return false;
    const std::pair<int, quint32> fields[] = {
        {ManagementAddress, address}, {ManagementNetmask, netmask}, {ManagementGateway, gateway}};
    for (const auto &[property, number] : fields) {
        *managementField(property) = number;
        report(property, uint(number));
    }
    return true;
}

void ProcessorStatusRecordModel::refresh()
{
    ProcessorStatus *status = record();
    if (!status)
        return;
    if (m_variant == ProcessorStatusVariant::Nerin)
        status->refresh(m_timing ? m_timing() : ProcessorStatus::EngineTiming());
    const Hardware::OvertempState before = stateOf(int(status->overtempState));
    const Hardware::OvertempState now = stateOf(m_overtemp());
    status->overtempState = uint32_t(now);
    refreshOvertempNotification(before, now);
    reportLiveValues();
    refreshFanNotification();
}

void ProcessorStatusRecordModel::reportLiveValues()
{
    for (int property : liveProperties()) {
        report(property, value(property));
        reportFlags(property);
    }
}

void ProcessorStatusRecordModel::announceAll()
{
    m_reported.clear();
    m_reportedFlags.clear();
    for (int property : std::initializer_list<int>{
             FirmwareVersion, FirmwareBuildRevision, ProductType, SerialNumber, DipSwitches, BootSource, BootReason,
             UserStorageCapacity, UserStorageAvailable, SystemStorageCapacity, SystemStorageAvailable,
             ManagementAddress, ManagementNetmask, ManagementGateway, OvertempState})
        report(property, value(property));
    for (int property : {UserStorageAvailable, SystemStorageAvailable})
        reportFlags(property);
    const int fans = fanCount();
    for (int property = Fan1Speed; property < Fan1Status + FanSlots; ++property)
        if ((property - Fan1Speed) % FanSlots < fans)
            report(property, value(property));
    for (int property = Fan1Speed; property < Fan1Status + FanSlots; ++property)
        if ((property - Fan1Speed) % FanSlots < fans)
            reportFlags(property);
}

void ProcessorStatusRecordModel::report(int property, const QVariant &value)
{
    auto found = m_reported.find(property);
    if (found != m_reported.end() && found->second == value)
        return;
    m_reported[property] = value;
    emit valueChanged(property, value);
}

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
        if (!ok || !speed)
            break;
        faults.emplace_back(quint8(*ok == 0), quint8(*speed < LowestFanRpm));
    }
    return faults;
}

std::vector<std::pair<QString, float>> ProcessorStatusRecordModel::temperatureReadings() const
{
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
    const QString from = Hardware::overtempStateText(before);
    const QString to = Hardware::overtempStateText(now);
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
    postNotificationEvent(OvertempStateDecreasedEventPayload(to, temperatureReadings()));
}

void ProcessorStatusRecordModel::refreshFanNotification()
{
    const Hardware::FanHealth current = fanFaults();
    const bool faulty = hasFault(current);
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
    const Hardware::FanHealth appeared = Hardware::newFanFaults(*m_previousFaults, current);
    if (hasFault(appeared))
        postNotificationEvent(ProcessorFanFailureEventPayload(appeared));
    const Hardware::FanHealth cleared = Hardware::clearedFanFaults(*m_previousFaults, current);
    if (hasClearedEntry(cleared))
        postNotificationEvent(ProcessorFanFailureEventClearedPayload(cleared));
    m_previousFaults = current;
}
