#include "hardware/IoEthNames.h"

namespace {

QChar trunkLetter(int trunk)
{
    return QChar(char('A' + trunk - 1));
}

} // namespace

namespace IoEth {

QString trunkEndpointInterfaceName(int trunk, TrunkEndpoint endpoint)
{
    if (endpoint.direct)
        return QStringLiteral("nerin0.t%1direct").arg(trunkLetter(trunk));
    return QStringLiteral("nerin0.t%1c%2").arg(trunkLetter(trunk)).arg(endpoint.number);
}

quint16 trunkEndpointVlanId(int trunk, TrunkEndpoint endpoint)
{
    const int base = trunk << 9;
    return quint16(endpoint.direct ? base | endpoint.number : base | 0x100 | endpoint.number);
}

quint16 trunkPortVlanId(int trunk)
{
    return quint16(trunk << 9 | 0xFA);
}

TrunkEndpoint vlanEndpoint(quint16 vlanId)
{
    const int channel = vlanId & 0xF;
    return channel ? TrunkEndpoint::channel(channel) : TrunkEndpoint::directEndpoint();
}

int vlanTrunkBits(quint16 vlanId)
{
    return (vlanId >> 9) & 7;
}

quint16 portWithSubPort(quint16 port, quint16 subPort)
{
    return quint16((port & 0xFF) | subPort << 4);
}

QString trunkName(int trunk)
{
    if (trunk < 1 || trunk > 4)
        return QStringLiteral("Unknown Trunk");
    return QStringLiteral("Trunk %1").arg(trunkLetter(trunk));
}

} // namespace IoEth

namespace Hardware {

QString trunkInterfaceName(int trunk)
{
    return QStringLiteral("nerin0.t%1p").arg(trunkLetter(trunk));
}

} // namespace Hardware
