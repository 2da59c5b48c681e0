#include "hardware/PanelVlans.h"

#include "hardware/CommandRunner.h"
#include "hardware/IoEthNames.h"
#include "hardware/UnitSeams.h"
#include "os/net/NetworkInterfaces.h"
#include "vortan_core/Log.h"

#include <mutex>

namespace {

constexpr int kTrunks = 4;
constexpr int kPorts = 8;
constexpr int kChannelsPerTrunk = 10;
constexpr int kExtraChannel = 15;

std::mutex listsLock;
int listsProductType = 0; // under listsLock
std::vector<int> listIndices; // under listsLock
std::vector<int> listVlanIds; // under listsLock

QString macText(const MacAddress &mac)
{
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

QString portInterfaceName(int port)
{
    return QStringLiteral("nerin0.port%1").arg(port);
}

void appendIfFound(const QString &name, int vlanId)
{
    const int index = findNetworkInterface(name.toStdString());
    if (index < 0)
        return;
    listIndices.push_back(index);
    listVlanIds.push_back(vlanId);
}

// With listsLock held.
void buildPanelInterfaceLists()
{
    listIndices.clear();
    listVlanIds.clear();
    if (listsProductType == Hardware::ProductTypeTrunks) {
        for (int trunk = 1; trunk <= kTrunks; ++trunk)
            for (int c = 1; c <= kChannelsPerTrunk; ++c)
                appendIfFound(IoEth::trunkEndpointInterfaceName(trunk, {c, false}),
                              IoEth::trunkEndpointVlanId(trunk, {c, false}));
        for (int trunk = 1; trunk <= kTrunks; ++trunk)
            appendIfFound(IoEth::trunkEndpointInterfaceName(trunk, {kExtraChannel, false}),
                          IoEth::trunkEndpointVlanId(trunk, {kExtraChannel, false}));
        for (int trunk = 1; trunk <= kTrunks; ++trunk)
            appendIfFound(IoEth::trunkEndpointInterfaceName(trunk, {0, true}),
                          IoEth::trunkEndpointVlanId(trunk, {0, true}));
    } else if (Hardware::productTypeHasPorts(listsProductType)) {
        for (int port = 1; port <= kPorts; ++port)
            appendIfFound(portInterfaceName(port), port);
    }
}

} // namespace

namespace Hardware {

bool createPanelVlan(const QString &interfaceName, quint16 vlanId, const MacAddress &mac)
{
    CommandRunner &runner = commandRunner();
    if (runner.execute(QStringLiteral("ip"),
                       {QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("link"), QStringLiteral("nerin0"),
                        interfaceName, QStringLiteral("type"), QStringLiteral("vlan"), QStringLiteral("id"),
                        QString::number(vlanId)}) != 0) {
        debugPrintf("Failed to add VLAN with the specified ID and name.");
        return false;
    }
    if (runner.execute(QStringLiteral("tc"),
                       {QStringLiteral("qdisc"), QStringLiteral("add"), QStringLiteral("dev"), interfaceName,
                        QStringLiteral("root"), QStringLiteral("tbf"), QStringLiteral("latency"),
                        QStringLiteral("100ms"), QStringLiteral("burst"), QStringLiteral("4kb"), QStringLiteral("mpu"),
                        QStringLiteral("64"), QStringLiteral("rate"), QStringLiteral("10mbit"),
                        QStringLiteral("peakrate"), QStringLiteral("12mbit"), QStringLiteral("minburst"),
                        QStringLiteral("1500")}) != 0) {
        debugPrintf("Failed to add qdisc for traffic control on the VLAN.");
        return false;
    }
    // "add" is the tool's abbreviation of "address".
    if (runner.execute(QStringLiteral("ip"),
                       {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("add"), macText(mac),
                        interfaceName, QStringLiteral("up")}) != 0) {
        debugPrintf("Failed to set the MAC address and bring the VLAN interface up.");
        return false;
    }
    return true;
}

bool createChannelVlan(int trunk, IoEth::TrunkEndpoint channel, const MacAddress &mac)
{
    return createPanelVlan(IoEth::trunkEndpointInterfaceName(trunk, channel),
                           IoEth::trunkEndpointVlanId(trunk, channel), mac);
}

bool createPanelVlans(int productType, const std::vector<MacAddress> &macTable)
{
    if (productType == ProductTypeTrunks) {
        if (macTable.size() < size_t(kTrunks))
            return false;
        for (int trunk = 1; trunk <= kTrunks; ++trunk) {
            const MacAddress &mac = macTable[size_t(trunk - 1)];
            for (int c = 1; c <= kChannelsPerTrunk; ++c)
                if (!createChannelVlan(trunk, {c, false}, mac))
                    return false;
            if (!createChannelVlan(trunk, {kExtraChannel, false}, mac) || !createChannelVlan(trunk, {0, true}, mac) ||
                !createPanelVlan(trunkInterfaceName(trunk), IoEth::trunkPortVlanId(trunk), mac))
                return false;
        }
        return true;
    }
    if (productTypeHasPorts(productType)) {
        if (macTable.size() < size_t(kPorts))
            return false;
        for (int port = 1; port <= kPorts; ++port)
            if (!createPanelVlan(portInterfaceName(port), quint16(port), macTable[size_t(port - 1)]))
                return false;
    }
    return true;
}

std::vector<int> panelInterfaceIndices()
{
    std::lock_guard<std::mutex> hold(listsLock);
    if (listIndices.empty())
        buildPanelInterfaceLists();
    return listIndices;
}

std::vector<int> panelVlanIds()
{
    std::lock_guard<std::mutex> hold(listsLock);
    if (listVlanIds.empty())
        buildPanelInterfaceLists();
    return listVlanIds;
}

std::vector<quint16> panelPortIds()
{
    std::vector<quint16> ports;
    for (int id : panelVlanIds())
        ports.push_back(quint16(id));
    return ports;
}

void setPanelProductType(int productType)
{
    std::lock_guard<std::mutex> hold(listsLock);
    listsProductType = productType;
    listIndices.clear();
    listVlanIds.clear();
}

QString panelInterfaceNamePatterns(int productType)
{
    const QString trunks = QStringLiteral("nerin0.t[A-%1]").arg(QChar(char('A' + kTrunks - 1)));
    if (productType == ProductTypeTrunks)
        return QStringLiteral("%1c[1-%2], %1c%3, %1direct").arg(trunks).arg(kChannelsPerTrunk).arg(kExtraChannel);
    if (productTypeHasPorts(productType))
        return portInterfaceName(1).chopped(1) + QStringLiteral("[1-%1]").arg(kPorts);
    return QString();
}

void resetPanelInterfaceLists()
{
    std::lock_guard<std::mutex> hold(listsLock);
    listIndices.clear();
    listVlanIds.clear();
}

} // namespace Hardware
