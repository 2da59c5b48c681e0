#include "hardware/IoEthNames.h"

namespace {

QChar trunkLetter(int trunk)
{
    return QChar(char(trunk + 64));
}

} // namespace

namespace IoEth {

QString interfaceName(int trunk, Channel channel)
{
    if (channel.direct)
        return QStringLiteral("nerin0.t%1direct").arg(trunkLetter(trunk));
    return QStringLiteral("nerin0.t%1c%2").arg(trunkLetter(trunk)).arg(channel.number);
}

quint16 vlanId(int trunk, Channel channel)
{
    return quint16(trunk * 512 + (channel.direct ? 0 : 256) + channel.number);
}

} // namespace IoEth

namespace Hardware {

QString trunkInterfaceName(int trunk)
{
    return QStringLiteral("nerin0.t%1p").arg(trunkLetter(trunk));
}

quint16 trunkVlanId(int trunk)
{
    return quint16(trunk * 512 + 250);
}

} // namespace Hardware
