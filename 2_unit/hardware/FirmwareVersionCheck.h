#pragma once
// The start-up firmware check as the bring-up's coprocessor stage asks for it
// (BoardControllers::versionReply): it starts the coprocessor link and says whether the
// coprocessor and the HDMI microcontroller ended usable. The unit's board controllers run
// CoprocessorLink::checkFirmware (FirmwareCheck.h) through it; a test may put another in its place.

namespace Hardware {

class CoprocessorLink;

class FirmwareVersionCheck
{
public:
    virtual ~FirmwareVersionCheck() = default;
    // Starts the link's comms thread (and leaves it running only when the coprocessor is usable).
    // True when both ended usable.
    virtual bool check(CoprocessorLink &link, bool &coprocessorUsable, bool &hdmiCoprocessorUsable) = 0;
};

} // namespace Hardware
