#pragma once
// The processor status model over the engine's ProcessorStatus record, one numbering of
// properties for every hardware family; what the record's family lacks is invalid:
//   0 firmware version (SoftwareVersion), 1 build revision, 2 to 8 component versions (boot
//   loader, PIC and front panel as big-endian 16-bit ints, FPGA versions as "major.minor",
//   invalid while unknown, microcontrollers as a * 65536 + b * 256 + c), 9 product type,
//   10 serial number, 11 to 15 MAC addresses (invalid while all zero), 16 DIP switches, 17 boot
//   source, 18 boot reason, 19 uptime text;
//   20 to 23 user and system storage, capacity and available (KiB, unsigned); 21 and 23 carry
//   Indicator1 while less than a tenth of their capacity is free;
//   25 to 27 the management interface's address, netmask and gateway (unsigned), which the unit
//   stores when its management address changes;
//   28 to 42 temperatures (float, degrees Celsius; invalid without a reading);
//   44 the over-temperature state (int, Hardware::OvertempState);
//   45 to 47 the fans' speeds (int, rpm; Indicator1 below 1000), 48 to 50 whether each fan is in
//   order (bool; Indicator1 when not): three fans on the Nerin family, two on Casko and Selvin;
//   51 to 53 main board revision and CPU texts; 54 to 82 the I/O cards (details invalid while a
//   card is absent); 83 to 88 the dropped packets of output ports 1 to 6 (DroppedPackets);
//   89 to 93 the engine's buffer flip delay and frame times (ns).
// Parts the hardware lacks are hidden (flags Enabled only): the Nerin card's kind decides its
// temperatures, PHY firmware, MAC addresses 5 to 8 and frame times 2 to 4; the number of output
// ports the dropped-packet counters; Casko's expansion card its presence.
// refresh is the periodic update: it re-reads the record's changing values (for the Nerin family,
// ProcessorStatus::refresh) and the over-temperature state, reports the values and flags that
// differ from those last reported, and keeps the over-temperature and fan banners and events. A
// retranslation announces every value and the variable flags again. Main thread.

#include "property_models/PropertyModelRoles.h"

#include "hardware/HardwareTexts.h"
#include "processor_status/ProcessorStatus.h"

#include <QMetaType>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The four dropped-packet counters of one output port (properties 83 to 88).
struct DroppedPackets
{
    std::array<quint32, 4> counters{};
    bool operator==(const DroppedPackets &other) const { return counters == other.counters; }
};
Q_DECLARE_METATYPE(DroppedPackets)

class ProcessorStatusRecordModel : public ProcessorStatusPropertyModel
{
    Q_OBJECT

public:
    enum Property {
        FirmwareVersion = 0,
        FirmwareBuildRevision = 1,
        ProductType = 9,
        SerialNumber = 10,
        DipSwitches = 16,
        BootSource = 17,
        BootReason = 18,
        Uptime = 19,
        UserStorageCapacity = 20,
        UserStorageAvailable = 21,
        SystemStorageCapacity = 22,
        SystemStorageAvailable = 23,
        OvertempState = 44,
        Fan1Speed = 45,
        Fan1Status = 48,
    };
    static constexpr int ManagementAddress = 25;
    static constexpr int ManagementNetmask = 26;
    static constexpr int ManagementGateway = 27;
    // A fan below this speed counts as failed.
    static constexpr int LowestFanRpm = 1000;

    // Where the record is now (null: none); the engine moves it when a platform is chosen.
    using RecordSource = std::function<ProcessorStatus *()>;
    // What the video engine reports for the refresh; none gives zeros.
    using TimingSource = std::function<ProcessorStatus::EngineTiming()>;
    // The coprocessor's over-temperature state (Hardware::overtempState by default).
    using OvertempSource = std::function<int()>;

    ProcessorStatusRecordModel(RecordSource record, ProcessorStatusVariant variant, QObject *parent,
                               TimingSource timing = {}, OvertempSource overtemp = {});

    QVariant value(int property) const override;
    Flags flags(int property) const override;
    // Properties 25 to 27 take a value that converts to an unsigned integer (the unit's own report
    // of its link, 0 while it is down); others are refused.
    bool setValue(int property, const QVariant &value) override;
    void refresh() override;
    void retranslate() override { announceAll(); }

    // Every value and the variable flags.
    void announceAll();
    // An edit of the management network settings as a whole: the address neither 0.0.0.0 nor
    // 255.255.255.255, loopback or multicast; a contiguous, non-zero netmask; a gateway of 0 (none)
    // or a unicast address other than the unit's inside its subnet. False, with nothing written,
    // when one is refused.
    bool editNetworkSettings(quint32 address, quint32 netmask, quint32 gateway);
    static bool isValidNetworkSettings(quint32 address, quint32 netmask, quint32 gateway);

    // The fans' (status fault, speed fault) pairs of the record, fan 1 first.
    Hardware::FanHealth fanFaults() const;
    // The sensor readings that the over-temperature events carry, each with its label.
    std::vector<std::pair<QString, float>> temperatureReadings() const;

private:
    // The values a refresh re-reads and reports when they changed (with their flags).
    std::vector<int> liveProperties() const;
    // The record's family's own properties, and those of them whose flags vary.
    std::pair<std::vector<int>, std::vector<int>> familyProperties() const;
    ProcessorStatus *record() const { return m_record ? m_record() : nullptr; }
    uint32_t *managementField(int property) const;
    void report(int property, const QVariant &value);
    void reportFlags(int property);
    void reportLiveValues();
    void refreshOvertempNotification(Hardware::OvertempState before, Hardware::OvertempState now);
    void refreshFanNotification();
    int fanCount() const;

    RecordSource m_record;
    ProcessorStatusVariant m_variant;
    TimingSource m_timing;
    OvertempSource m_overtemp;
    std::map<int, QVariant> m_reported;
    std::map<int, Flags> m_reportedFlags;
    // The fan faults of the last check; none before the first.
    std::optional<Hardware::FanHealth> m_previousFaults;
};
