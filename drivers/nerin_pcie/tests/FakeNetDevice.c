// Stand-in for the panel-network device in the user-space build: counts the calls.

#include "FakeNetDevice.h"
#include "nerin_net.h"

struct fake_net_device_calls fake_net_device;

int nerin_pcie_net_probe(struct nerin_pcie_device *dev)
{
    fake_net_device.probes++;
    fake_net_device.board = dev;
    return fake_net_device.probe_result;
}

void nerin_pcie_net_remove(void)
{
    fake_net_device.removes++;
}

void nerin_pcie_net_tx_complete(struct nerin_pcie_device *dev)
{
    (void)dev;
    fake_net_device.tx_completes++;
}

void nerin_pcie_net_rx_complete(struct nerin_pcie_device *dev)
{
    (void)dev;
    fake_net_device.rx_completes++;
}
