#pragma once
// The unit's management network interface as the local processor comms see it: its addresses,
// whether it is up, and its (re)configuration. SystemManagementNetwork is the interface of the
// interface table with a given index (NetworkInterfaces.h); tests put a fake in its place.
//
// Addresses in host order. Called on the main thread, except address(), which the SLP service
// agent also calls on its own thread.

#include "os/net/InterfaceConfig.h"

#include <cstdint>

class ManagementNetwork
{
public:
    virtual ~ManagementNetwork();

    virtual int index() const = 0;
    // 0 while the interface has no address.
    virtual uint32_t address() const = 0;
    virtual uint32_t netmask() const = 0;
    // 0 when there is none.
    virtual uint32_t gateway() const = 0;
    // Running with carrier, and an address.
    virtual bool isUp() const = 0;
    // Stops the interface and starts it again with the configuration; its events come to the
    // callback from the interface's thread.
    virtual bool restart(const InterfaceConfig &config, InterfaceEventCallback callback) = 0;
};

class SystemManagementNetwork : public ManagementNetwork
{
public:
    explicit SystemManagementNetwork(int index) : m_index(index) { }

    int index() const override { return m_index; }
    uint32_t address() const override;
    uint32_t netmask() const override;
    uint32_t gateway() const override;
    bool isUp() const override;
    bool restart(const InterfaceConfig &config, InterfaceEventCallback callback) override;

private:
    int m_index;
};
