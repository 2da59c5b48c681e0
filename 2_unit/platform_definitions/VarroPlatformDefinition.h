#pragma once
// The Varro processing unit (model 3, product type 7): forty outputs on four trunks A to D of ten
// outputs each, every trunk with a switch port (40 + t) and a direct port (44 + t), two
// cable-redundancy loops (trunks A with B, C with D, each output paired with the output at the
// same index of the partner trunk) and failover between two units.
//
// Ports 0 to 47 have a record. Any other port number has none and gets safe answers: no kind, no
// trunk (NoTrunk), no loop (NoLoop), an empty name and loop name, and the port itself as its own
// primary and secondary port. Immutable; any thread.

#include "platform_definitions/NerinPlatformDefinition.h"

#include <map>
#include <vector>

class VarroPlatformDefinition : public NerinPlatformDefinition
{
public:
    static constexpr quint32 TrunkCount = 4;
    static constexpr quint32 OutputsPerTrunk = 10;
    static constexpr quint32 FirstSwitchPort = 40;
    static constexpr quint32 FirstDirectPort = 44;
    static constexpr quint32 NoTrunk = 0xFFFFFFFF;
    static constexpr quint32 NoLoop = 0xFFFFFFFF;

    struct TrunkRecord
    {
        std::vector<quint32> outputs;
        quint32 switchPort = 0; // kind TrunkSwitchPort
        quint32 directPort = 0; // kind TrunkDirectPort
    };
    struct PortRecord
    {
        OutputPortKind kind = OutputPortKind::TrunkOutput;
        quint32 trunk = 0;
        quint32 index = 0; // within the trunk
        quint32 primary = 0; // of the port's pair
        quint32 secondary = 0;
    };

    VarroPlatformDefinition();

    using PlatformDefinition::loopState;
    using PlatformDefinition::portKind;

    PlatformType platformType() const override { return PlatformType::Varro; }
    std::optional<OutputPortKind> portKind(quint32 port) const override;
    quint32 outputCount() const override;
    quint32 trunkCount() const override;
    quint32 outputsPerTrunk() const override;
    bool hasTrunks() const override;
    bool isTrunkPort(quint32 port) const override;
    std::optional<std::vector<quint32>> trunkPorts(OutputPortKind kind, quint32 trunk) const override;
    quint32 trunkOfPort(quint32 port) const override;
    QString portName(quint32 port) const override;
    QString trunkName(quint32 trunk) const override;
    quint32 redundantLoopCount() const override;
    quint32 loopOfTrunk(quint32 trunk) const override;
    quint32 loopOfPort(quint32 port) const override;
    QString loopName(quint32 port) const override;
    quint32 primaryPort(quint32 port, quint32 enabledLoops) const override;
    quint32 primaryTrunk(quint32 trunk, quint32 enabledLoops) const override;
    quint32 secondaryPort(quint32 port) const override;
    quint32 secondaryTrunk(quint32 trunk) const override;
    std::vector<quint32> ports() const override;
    // A loop is one output returning on its partner output with the same sub-port; anything else
    // seen once is incorrect.
    CableLoopState loopState(const OutputPortKey &key, const OutputPortInfo &info) const override;

    const std::map<quint32, TrunkRecord> &trunkTable() const { return m_trunks; }
    const std::map<quint32, PortRecord> &portTable() const { return m_ports; }

private:
    const PortRecord *record(quint32 port) const;

    std::vector<quint32> m_portList;
    std::map<quint32, TrunkRecord> m_trunks;
    std::map<quint32, PortRecord> m_ports;
};
