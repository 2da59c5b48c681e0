#pragma once
// The start-up check of the two microcontrollers' firmware, as the bring-up's coprocessor stage
// asks for it (BoardControllers::versionReply): it starts the coprocessor link and says whether
// the coprocessor and the HDMI microcontroller ended usable.
//
// VersionComparingCheck stands in until the chips can be reprogrammed over serial-wire debug: it
// compares what each chip runs with the firmware packaged in "/usr/local/fw" (the build
// identification sections of "trevok.bin" at 0x410 and "hdmi_edid_manager.bin" at 0x100) and
// reports a difference on standard output instead of reloading. A chip that answers with the
// expected comms version counts as usable whatever firmware it runs; a coprocessor that cannot be
// reached, or reports another comms version, does not (its link is stopped again); an HDMI
// microcontroller counts only on a board of revision 2 or later that answers its version query.
//
// Runs once, on the bring-up's thread, before the FPGA download; it blocks for its bounded waits
// (about 3 s for a coprocessor that never appears, 100 ms per unanswered HDMI query).

#include <QString>

#include <cstdint>
#include <optional>

namespace Hardware {

class CoprocessorLink;

// A firmware version: the build byte holds the build number in bits 0-6 and the beta flag in bit 7.
struct FirmwareVersion
{
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t build = 0;

    int buildNumber() const { return build & 0x7F; }
    bool beta() const { return (build & 0x80) != 0; }
    bool operator==(const FirmwareVersion &other) const
    {
        return major == other.major && minor == other.minor && build == other.build;
    }
    bool operator!=(const FirmwareVersion &other) const { return !(*this == other); }
};

// "2.7 beta 12" style: major "." minor, " beta" for a beta build, a blank and the build number.
QString firmwareVersionText(const FirmwareVersion &version);

// The version in the 156-byte build identification section at offset of the file (a host path);
// none when the file cannot be read, is too short or the section's magics differ (one line
// logged each).
std::optional<FirmwareVersion> readBuildIdentVersion(const QString &path, int64_t offset);

// The HDMI microcontroller's answer to "v": "major.minor.build" with ".BETA" for a beta build,
// then the line end; none for anything else.
std::optional<FirmwareVersion> parseHdmiVersionLine(const QByteArray &line);

class FirmwareVersionCheck
{
public:
    virtual ~FirmwareVersionCheck() = default;
    // Starts the link's comms thread (and leaves it running only when the coprocessor is usable).
    // True when both ended usable.
    virtual bool check(CoprocessorLink &link, bool &coprocessorUsable, bool &hdmiCoprocessorUsable) = 0;
};

class VersionComparingCheck : public FirmwareVersionCheck
{
public:
    static constexpr uint16_t CommsVersion = 3;
    static constexpr int ConnectPolls = 30;
    static constexpr int ConnectPollMs = 100;
    static constexpr uint32_t ReplyTimeoutMs = 1000;
    static constexpr int HdmiQueries = 3;
    static constexpr int HdmiReplyWaitMs = 100;
    static constexpr uint8_t UnknownBoardRevisionAbove = 7;
    static constexpr uint8_t FirstHdmiBoardRevision = 2;

    bool check(CoprocessorLink &link, bool &coprocessorUsable, bool &hdmiCoprocessorUsable) override;

private:
    bool checkCoprocessor(CoprocessorLink &link);
    bool checkHdmiCoprocessor(CoprocessorLink &link);
};

} // namespace Hardware
