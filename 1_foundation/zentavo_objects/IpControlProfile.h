#pragma once
// Control over IP (array 0, object 12): whether the remote-control protocol servers run, and the
// telnet and web ports shown to the user. Edit it only as the copy of an open transaction; main
// thread.

#include "archive/ObjectBase.h"

#include <QtGlobal>

class IpControlProfile : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 241; }
    // Streams before this version have no ports; reading them keeps the ports as they were.
    static constexpr uint16_t FirstVersionWithPorts = 352;

    IpControlProfile() = default;
    IpControlProfile(const IpControlProfile &) = default;
    IpControlProfile &operator=(const IpControlProfile &) = default;

    // No base block at any version.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    bool enabled = false;
    quint16 telnetPort = 23;
    quint16 webPort = 80;
};
