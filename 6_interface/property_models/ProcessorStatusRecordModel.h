#pragma once
// The processor status model over the engine's ProcessorStatus record: one numbering of properties
// for every hardware family, each family a subclass that answers the properties its hardware has
// (NerinProcessorStatusPropertyModel, CaskoProcessorStatusPropertyModel,
// SelvinProcessorStatusPropertyModel; PcProcessorStatusPropertyModel the common part only). What a
// subclass does not answer, and its family's part of a record of another family, is invalid.
// The common part:
//   0 firmware version (SoftwareVersion), 1 build revision, 9 product type, 10 serial number,
//   16 DIP switches, 17 boot source, 18 boot reason, 19 uptime text;
//   20 to 23 user and system storage, capacity and available (KiB, unsigned); on the hardware
//   families 21 and 23 carry Indicator1 while less than a tenth of their capacity is free;
//   25 to 27 the management interface's address, netmask and gateway (unsigned), which the unit
//   stores when its management address changes;
//   44 the over-temperature state (int, Hardware::OvertempState).
// The families' parts (see their headers): 2 to 8 component versions (boot loader, PIC and front
// panel as big-endian 16-bit ints, FPGA versions as "major.minor", invalid while unknown,
// microcontrollers as a * 65536 + b * 256 + c), 11 to 15 MAC addresses (invalid while all zero),
// 28 to 42 temperatures (float, degrees Celsius; invalid without a reading), 45 to 47 the fans'
// speeds (int, rpm; Indicator1 below 1000), 48 to 50 whether each fan is in order (bool;
// Indicator1 when not), 51 to 53 main board revision and CPU texts, 54 to 82 the I/O cards
// (details invalid while a card is absent), 83 to 88 the dropped packets of output ports 1 to 6
// (DroppedPackets), 89 to 93 the engine's buffer flip delay and frame times (ns). Parts the
// hardware lacks are hidden (flags Enabled only).
// refresh is the periodic update: it re-reads the record's changing values from the hardware and
// the over-temperature state, announces the live values (reporting those that differ from what
// was last reported), and keeps the over-temperature and fan banners and events. A retranslation
// announces every value and the variable flags again. Main thread.

#include "property_models/PropertyModelRoles.h"

#include "hardware/HardwareTexts.h"
#include "processor_status/ProcessorStatus.h"

#include <QMetaType>

#include <array>
#include <functional>
#include <initializer_list>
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
        DroppedPackets1 = 83,
    };
    static constexpr int ManagementAddress = 25;
    static constexpr int ManagementNetmask = 26;
    static constexpr int ManagementGateway = 27;
    // A fan below this speed counts as failed.
    static constexpr int LowestFanRpm = 1000;

    // Where the record is now (null: none); the engine moves it when a platform is chosen.
    using RecordSource = std::function<ProcessorStatus *()>;
    // Re-reads the record's changing values from the hardware (ProcessorStatus::refresh without
    // the engine's timing by default).
    using HardwareRead = std::function<void(ProcessorStatus &)>;
    // The coprocessor's over-temperature state (Hardware::overtempState by default).
    using OvertempSource = std::function<int()>;

    QVariant value(int property) const override;
    // Enabled | Visible for every id: the common part has no variable flags of its own.
    Flags flags(int property) const override;
    // Properties 25 to 27 take a value that converts to an unsigned integer (the unit's own report
    // of its link, 0 while it is down): true when it differed from the record's field, which it
    // now is; false when equal, and for every other id.
    bool setValue(int property, const QVariant &value) override;
    void refresh() override;
    void retranslate() override { announceAll(); }

    // Every value the model answers, then its variable flags: the common part, then the family's.
    virtual void announceAll();
    // The values that change while the unit runs, with the flags that follow them (none here).
    virtual void announceLiveValues() { }
    // The fans' (status fault, speed fault) pairs of the record, fan 1 first (none here).
    virtual Hardware::FanHealth fanFaults() const { return {}; }

    // An edit of the management network settings as a whole: the address neither 0.0.0.0 nor
    // 255.255.255.255, loopback or multicast; a contiguous, non-zero netmask; a gateway of 0 (none)
    // or a unicast address other than the unit's inside its subnet. False, with nothing written,
    // when one is refused.
    bool editNetworkSettings(quint32 address, quint32 netmask, quint32 gateway);
    static bool isValidNetworkSettings(quint32 address, quint32 netmask, quint32 gateway);

    // The sensor readings that the over-temperature events carry, each with its label.
    std::vector<std::pair<QString, float>> temperatureReadings() const;

protected:
    // The family's subclasses read their part of records of their own family only.
    ProcessorStatusRecordModel(ProcessorStatus::Family family, RecordSource record, QObject *parent, HardwareRead read,
                               OvertempSource overtemp);

    // A property of the family's part of a record of the family.
    virtual QVariant familyValue(const ProcessorStatus &status, int property) const;

    ProcessorStatus *record() const { return m_record ? m_record() : nullptr; }
    // The record while it is of the model's family, else null.
    const ProcessorStatus *ownRecord() const
    {
        const ProcessorStatus *status = record();
        return status && status->family == m_family ? status : nullptr;
    }
    // Reports the value (re-read through value) or the flags when they differ from those last
    // reported.
    void report(int property);
    void reportFlags(int property);
    void reportWithFlags(int property)
    {
        report(property);
        reportFlags(property);
    }
    void report(const std::vector<int> &properties);
    void reportWithFlags(const std::vector<int> &properties);
    // Counts what the record holds now as reported, so that the first refresh reports only what
    // changed since (for the constructors, whose announceLiveValues the base cannot call).
    void takeLiveValuesAsReported();

    // The flags of the hardware families' storage and fan properties, nothing for other ids.
    std::optional<Flags> storageAndFanFlags(int property, int fans) const;
    // Speeds and states of the first fans; invalid beyond them.
    QVariant fanValue(int property, int fans) const;
    Hardware::FanHealth fanFaultsOf(int fans) const;

    // The ids first to last.
    static std::vector<int> range(int first, int last);
    static std::vector<int> joined(std::initializer_list<std::vector<int>> parts);
    // The family's dropped-packet properties of the record's ports, at most ports of them.
    std::vector<int> droppedPacketProperties(int ports) const;

    // Values of the record's fields.
    static QVariant macValue(const ProcessorStatus::Mac &mac);
    static QVariant fpgaValue(const ProcessorStatus::FpgaVersion &version);
    static QVariant textValue(const char *field, size_t size);
    static int bigEndian(const uint8_t *bytes, int count);
    static QVariant temperatureValue(const ProcessorStatus &status, int sensor);
    static QVariant droppedPacketsValue(const ProcessorStatus::DroppedPackets &dropped, int port);
    static QVariant bootLoaderValue(const ProcessorStatus &status);

private:
    uint32_t *managementField(int property) const;
    void refreshOvertempNotification(Hardware::OvertempState before, Hardware::OvertempState now);
    void refreshFanNotification();

    ProcessorStatus::Family m_family;
    RecordSource m_record;
    HardwareRead m_read;
    OvertempSource m_overtemp;
    std::map<int, QVariant> m_reported;
    std::map<int, Flags> m_reportedFlags;
    // The fan faults of the last check; none before the first.
    std::optional<Hardware::FanHealth> m_previousFaults;
};
