#pragma once
// The management interface of a simulated unit: the host's loopback interface, up from the start
// with 127.0.0.1/8, so that management clients on the same machine reach the program. Its
// configuration is recorded, never applied to the host. Main thread (restart reports the link
// through the callback, which only posts to the processor comms).

#include "processor_comms/ManagementNetwork.h"

class SimulatedManagementNetwork : public ManagementNetwork
{
public:
    static constexpr uint32_t LoopbackAddress = 0x7F000001;

    SimulatedManagementNetwork();

    int index() const override { return m_index; }
    uint32_t address() const override { return LoopbackAddress; }
    uint32_t netmask() const override { return 0xFF000000; }
    uint32_t gateway() const override { return 0; }
    bool isUp() const override { return true; }
    bool restart(const InterfaceConfig &config, InterfaceEventCallback callback) override;

private:
    int m_index;
};
