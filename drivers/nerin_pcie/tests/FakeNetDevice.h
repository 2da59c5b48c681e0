#pragma once
// What the driver asked of its panel-network device in the main user-space build, which leaves the
// device out (FakeNetDevice.c); the device itself is tested on the simulated network stack
// (FakeNetStack.h, NetDeviceTest.cpp).

#ifdef __cplusplus
extern "C" {
#endif

struct nerin_pcie_device;

struct fake_net_device_calls
{
    int probes;
    int removes;
    int tx_completes;
    int rx_completes;
    struct nerin_pcie_device *board; /* of the last probe */
    int probe_result; /* what the next probe returns */
};

extern struct fake_net_device_calls fake_net_device;

#ifdef __cplusplus
}
#endif
