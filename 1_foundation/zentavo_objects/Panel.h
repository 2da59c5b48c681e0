#pragma once
// The project's record of one node discovered on the panel network (panel array 6, up to 2048
// objects; the object id is the panel id other records use): who the node is, where the
// processor reaches it, its neighbours, its parameters with their last known raw values, the
// values written and not yet acknowledged, its error-status parameters and its status bits.
//
// The panel controller creates and changes it inside edit transactions; everyone else reads the
// committed object. versionInfo may be called on a shared object from several threads at once:
// the decoded-version cache has a lock of its own. The class-level layout tables live in
// PanelLayoutCache; the static functions below reach them.

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/LockedCache.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/ParametricLayout.h"
#include "zentavo_objects/SeverityLevel.h"

#include "archive/ObjectBase.h"
#include "vortan_core/SoftwareVersion.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <map>
#include <memory>
#include <vector>

// The firmware and configuration versions a node reports, decoded. Valid when both versions have
// a non-zero major, minor or patch and the revision is not 0xFFFF.
struct PanelVersionInfo
{
    SoftwareVersion firmware;
    SoftwareVersion configuration;
    quint16 configurationRevision = 0xFFFF;

    bool isValid() const;
    bool operator==(const PanelVersionInfo &other) const;
    bool operator!=(const PanelVersionInfo &other) const { return !(*this == other); }
};

class Panel : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 112; }

    // Where the processor reaches a node: an output number from 0 (-1 none) and the 1-based index
    // of the distribution unit on that output through which it is reached (0 directly). Ordered
    // by output as an unsigned number, so -1 sorts after every output, then by index. {-1, 0} is
    // no interface. Nested in other values it travels in a type block of its code (173).
    struct Interface
    {
        static constexpr uint32_t staticTypeId() { return 173; }
        uint32_t typeId() const { return staticTypeId(); }

        constexpr Interface() = default;
        constexpr Interface(qint32 output, quint8 dorskIndex) : output(output), dorskIndex(dorskIndex) { }

        qint32 output = -1;
        quint8 dorskIndex = 0;

        constexpr bool operator==(const Interface &other) const
        {
            return output == other.output && dorskIndex == other.dorskIndex;
        }
        constexpr bool operator!=(const Interface &other) const { return !(*this == other); }
        constexpr bool operator<(const Interface &other) const
        {
            return quint32(output) != quint32(other.output) ? quint32(output) < quint32(other.output)
                                                            : dorskIndex < other.dorskIndex;
        }
    };

    // One parameter of the node: its access (a Parameter::Access number) and last known value.
    struct ParameterValue
    {
        quint32 access = 0;
        QByteArray value;

        bool operator==(const ParameterValue &other) const { return access == other.access && value == other.value; }
    };

    // Bits of `flags`, written by the panel controller.
    static constexpr quint32 FirmwareComparisonMask = 0x0003; // 1 older than the library's, 2 newer
    static constexpr quint32 OldProtocolFlag = 0x0004; // announced a protocol version below 4
    static constexpr quint32 FaultyFirmwareFlag = 0x0040; // firmware 1.2.0 up to (not incl.) 1.2.5
    static constexpr quint32 NoTemplateFlag = 0x0080; // the library has no template for `key`
    static constexpr quint32 ConfigurationComparisonMask = 0x0300; // 0x100 older, 0x200 newer
    // A node with any of these bits set is not connected to.
    static constexpr quint32 DoNotConnectMask = 0x00C4;

    // Bit 7 of a port state: the port faces the processor.
    static constexpr quint8 UpstreamPortBit = 0x80;

    // Parameters this class reads (instance 0).
    static constexpr PID FirmwareVersionPid{2, 0};
    static constexpr PID SerialNumberPid{3, 0};
    static constexpr PID ConfigVersionPid{28, 0};
    static constexpr PID FactoryFirmwareVersionPid{0xA102, 0};
    static constexpr PID CardTypePid{0xAA41, 0};

    // Address 0 and the all-ones key: the registry's factory, used before read.
    Panel() = default;
    Panel(NodeAddress address, const FixTemplateKey &key);
    Panel(const Panel &other) = default;
    Panel &operator=(const Panel &other) = default;

    // Streams before version 404 start with the empty base block; nothing else depends on the
    // version. The version cache is not streamed.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    // Every field, the version cache included.
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // Replaces `parameters` with one entry per definition: its access and `size` zero bytes. Of
    // two definitions of one PID the first stays.
    void setParameterDefinitions(const std::vector<Parameter> &definitions);
    // Whether the node has the parameter and it can be read (readable) or written (!readable).
    bool hasParameter(const PID &pid, bool readable) const;
    // The pending value when includePending and there is one, else the known value; empty when
    // the node has neither.
    QByteArray parameterValue(const PID &pid, bool includePending) const;
    // The value with pending values decoded by the definition; invalid when the value is empty or
    // there is no definition (null).
    QVariant typedParameterValue(const PID &pid, const Parameter *definition) const;
    // False, changing nothing, for an unknown PID or a value of another length than the stored
    // one. A new firmware or configuration version empties the version cache.
    bool setReportedValue(const PID &pid, const QByteArray &value);
    // A null value removes the pending value (false when there was none); any other value is
    // stored (true).
    bool setPendingValue(const PID &pid, const QByteArray &value);

    // Index 0 holds ids 0x800-0x8FF, index 1 ids 0x900-0x9FF; other indices do nothing.
    void clearErrorStatus(unsigned index);
    // Keeps the value already stored for the PID.
    void addErrorStatus(unsigned index, const PID &pid, const QByteArray &value);
    bool hasErrorOfSeverity(SeverityLevel severity) const;
    // None when the node reports no error status.
    SeverityLevel maxErrorSeverity() const;

    // The neighbour on the port that faces the processor (port A first), 0 when none does.
    NodeAddress upstreamNeighbour() const;
    // The neighbour on the other port, 0 when no port faces the processor.
    NodeAddress downstreamNeighbour() const;

    // The decoded versions, recomputed while the cache is not valid. Returned by value: another
    // thread may refill the cache meanwhile.
    PanelVersionInfo versionInfo() const;
    // Parameter 3 up to its first zero byte, as UTF-8.
    QString serialNumber() const;
    // The first byte of parameter 0xAA41; the default when it is missing or 0.
    quint8 cardType(quint8 defaultType) const;
    // "N/A" when the node has no readable factory firmware version, "Unknown" when it reports
    // none (both translated), else the version in its short text form.
    QString factoryFirmwareVersionText() const;

    // The class-level layout tables, shared by all panels of a type (PanelLayoutCache).
    static void setLayoutMap(const FixTemplateKey &key, std::shared_ptr<const QByteArray> layoutMap);
    static std::shared_ptr<const QByteArray> findLayoutMap(const FixTemplateKey &key);
    static void setParametricLayout(const FixTemplateKey &key, const ParametricLayout &layout);
    static bool findParametricLayout(const FixTemplateKey &key, ParametricLayout &layout);
    static void eraseLayouts(const FixTemplateKey &key);
    static void clearLayouts();

    NodeAddress nodeAddress;
    Interface interface;
    FixTemplateKey key;
    NodeAddress portANeighbour;
    NodeAddress portBNeighbour;
    quint8 portAState = 0;
    quint8 portBState = 0;
    bool viaRedundantOutput = false;
    std::map<PID, ParameterValue> parameters;
    std::map<PID, QByteArray> pendingValues;
    std::array<std::map<PID, QByteArray>, 2> errorStatus;
    quint32 flags = 0;

private:
    LockedCache<PanelVersionInfo> m_versionCache;
};

// The decoded versions of a firmware-version value F and a configuration-version value C
// (either may be empty or short): the configuration from C when C holds one, else from F when the
// node's firmware carries it there.
PanelVersionInfo decodePanelVersions(const QByteArray &firmwareValue, const QByteArray &configurationValue);

// The body of the type block: uint32 output, uint8 distribution-unit index.
InStream &operator>>(InStream &in, Panel::Interface &panelInterface);
OutStream &operator<<(OutStream &out, const Panel::Interface &panelInterface);
