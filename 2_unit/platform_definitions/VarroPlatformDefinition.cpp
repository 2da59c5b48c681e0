/*
 * Answers port, trunk and loop questions from two tables that the constructor fills and no later
 * call changes. Port queries go through record(), whose null result selects the fallback answer.
 * Several trunk queries are plain arithmetic on the trunk number and so also answer for numbers
 * beyond the table. loopState() combines portKind() and secondaryPort() to judge where a cable
 * leads.
 */
#include "platform_definitions/VarroPlatformDefinition.h"

VarroPlatformDefinition::VarroPlatformDefinition()
{
    // Added to what the base class constructor has already set; a plain assignment would drop the
    // features of the family.
    features |= PlatformFeature::ProcessorRedundancy;

    // Every trunk record must be complete before the pairing loop below, since trunk 0 already
    // reads the ports of trunk 1 there. Trunk 2 gets outputs 20 to 29, switch port 42 and direct
    // port 46.
    for (quint32 trunk = 0; trunk < TrunkCount; trunk++) {
        TrunkRecord &record = m_trunks[trunk];
        for (quint32 index = 0; index < OutputsPerTrunk; index++)
            record.outputs.push_back(trunk * OutputsPerTrunk + index);
        record.switchPort = FirstSwitchPort + trunk;
        record.directPort = FirstDirectPort + trunk;
    }

    // Every port pairs with the port of the same place on the partner trunk (A with B, C with D);
    // the one on the even trunk stands for the pair.
    for (quint32 trunk = 0; trunk < TrunkCount; trunk++) {
        const bool even = trunk % 2 == 0;
        const TrunkRecord &own = m_trunks[trunk];
        // Trunk 2 finds 3 and trunk 3 finds 2. This needs an even TrunkCount: operator[] would
        // insert an empty record for a missing partner, whose outputs could not be indexed.
        const TrunkRecord &partner = m_trunks[even ? trunk + 1 : trunk - 1];
        // Both ports of a pair store the same primary and secondary: port 3 with partner 13 and
        // port 13 with partner 3 each get primary 3 and secondary 13.
        const auto add = [&](OutputPortKind kind, quint32 index, quint32 port, quint32 partnerPort) {
            m_ports[port] = PortRecord{kind, trunk, index, even ? port : partnerPort, even ? partnerPort : port};
        };
        for (quint32 index = 0; index < OutputsPerTrunk; index++) {
            add(OutputPortKind::TrunkOutput, index, own.outputs[index], partner.outputs[index]);
            // The list runs trunk by trunk, not by port number: 0 to 9, 44, 10 to 19, 45 and so
            // on.
            m_portList.push_back(own.outputs[index]);
        }
        add(OutputPortKind::TrunkDirectPort, 0, own.directPort, partner.directPort);
        m_portList.push_back(own.directPort);
        // Switch ports have records but are not listed among the ports.
        add(OutputPortKind::TrunkSwitchPort, 0, own.switchPort, partner.switchPort);
    }
}

const VarroPlatformDefinition::PortRecord *VarroPlatformDefinition::record(quint32 port) const
{
    const auto found = m_ports.find(port);
    return found == m_ports.end() ? nullptr : &found->second;
}

std::optional<OutputPortKind> VarroPlatformDefinition::portKind(quint32 port) const
{
    const PortRecord *found = record(port);
    if (!found)
        return std::nullopt;
    return found->kind;
}

quint32 VarroPlatformDefinition::outputCount() const
{
    return TrunkCount * OutputsPerTrunk;
}

quint32 VarroPlatformDefinition::trunkCount() const
{
    return TrunkCount;
}

quint32 VarroPlatformDefinition::outputsPerTrunk() const
{
    return OutputsPerTrunk;
}

bool VarroPlatformDefinition::hasTrunks() const
{
    return true;
}

bool VarroPlatformDefinition::isTrunkPort(quint32 port) const
{
    const PortRecord *found = record(port);
    return found && found->kind == OutputPortKind::TrunkDirectPort;
}

std::optional<std::vector<quint32>> VarroPlatformDefinition::trunkPorts(OutputPortKind kind, quint32 trunk) const
{
    const auto found = m_trunks.find(trunk);
    if (found == m_trunks.end())
        return std::nullopt;
    switch (kind) {
    case OutputPortKind::TrunkOutput:
        return found->second.outputs;
    case OutputPortKind::TrunkDirectPort:
        return std::vector<quint32>{found->second.directPort};
    case OutputPortKind::TrunkSwitchPort:
        return std::vector<quint32>{found->second.switchPort};
    case OutputPortKind::DirectOutput:
        break;
    }
    return std::nullopt;
}

quint32 VarroPlatformDefinition::trunkOfPort(quint32 port) const
{
    const PortRecord *found = record(port);
    return found ? found->trunk : NoTrunk;
}

QString VarroPlatformDefinition::portName(quint32 port) const
{
    const PortRecord *found = record(port);
    if (!found)
        return QString();
    // Switch and direct ports have index 0, so ports 0, 40 and 44 are all named A1. A name does
    // not identify a port.
    return trunkName(found->trunk) + QString::number(found->index + 1);
}

QString VarroPlatformDefinition::trunkName(quint32 trunk) const
{
    // One letter from A; past Z there is no trunk letter to give.
    if (trunk >= 26)
        return QString();
    return QString(QChar(char16_t(u'A' + trunk)));
}

quint32 VarroPlatformDefinition::redundantLoopCount() const
{
    return 2;
}

quint32 VarroPlatformDefinition::loopOfTrunk(quint32 trunk) const
{
    return trunk / 2;
}

quint32 VarroPlatformDefinition::loopOfPort(quint32 port) const
{
    const PortRecord *found = record(port);
    return found ? found->trunk / 2 : NoLoop;
}

QString VarroPlatformDefinition::loopName(quint32 port) const
{
    const PortRecord *found = record(port);
    if (!found)
        return QString();
    return portName(found->primary) + QLatin1Char('&') + portName(found->secondary);
}

quint32 VarroPlatformDefinition::primaryPort(quint32 port, quint32 enabledLoops) const
{
    const PortRecord *found = record(port);
    // With its loop disabled a port stands for itself: port 13 gives 3 for the mask 0x1, but 13
    // for 0x2.
    if (!found || !isLoopEnabled(found->trunk / 2, enabledLoops))
        return port;
    return found->primary;
}

quint32 VarroPlatformDefinition::primaryTrunk(quint32 trunk, quint32 enabledLoops) const
{
    // The bound keeps the loop number at 31 or less, the last bit of a 32-bit mask. Clearing the
    // lowest bit turns trunk 3 into 2.
    return trunk <= 63 && isLoopEnabled(trunk / 2, enabledLoops) ? trunk & ~1u : trunk;
}

quint32 VarroPlatformDefinition::secondaryPort(quint32 port) const
{
    const PortRecord *found = record(port);
    return found ? found->secondary : port;
}

quint32 VarroPlatformDefinition::secondaryTrunk(quint32 trunk) const
{
    return trunk | 1u;
}

std::vector<quint32> VarroPlatformDefinition::ports() const
{
    return m_portList;
}

CableLoopState VarroPlatformDefinition::loopState(const OutputPortKey &key, const OutputPortInfo &info) const
{
    if (info.empty())
        return CableLoopState::NoLoopFound;
    // Counted before any port is looked at, so two connections are an error even when one of them
    // is the right partner.
    if (info.size() > 1)
        return CableLoopState::OneToManyError;
    const OutputPortKey &connection = *info.begin();
    const quint32 port = quint32(key.output);
    const quint32 other = quint32(connection.output);
    // A port without a record has an empty kind, which compares unequal to TrunkOutput, so it ends
    // here as well.
    if (portKind(port) != OutputPortKind::TrunkOutput || portKind(other) != OutputPortKind::TrunkOutput)
        return CableLoopState::IncorrectLoopFound;
    // A chain seen back on its own port is no loop, even on a secondary port (its own secondary).
    if (port != other && (secondaryPort(other) == port || secondaryPort(port) == other)) {
        return key.dorskIndex == connection.dorskIndex ? CableLoopState::LoopFound : CableLoopState::IncorrectLoopFound;
    }
    return CableLoopState::IncorrectLoopFound;
}
