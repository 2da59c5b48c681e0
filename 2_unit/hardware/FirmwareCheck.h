#pragma once
// The start-up check of the unit's two Kinetis microcontrollers against the firmware packaged in
// "/usr/local/fw": the coprocessor (target 0), reached over the USB link, and the HDMI
// microcontroller (target 1), which answers "v" on its serial port ("ttyS1", 115200 8N1) with
// "major.minor.build" and ".BETA" for a beta build. A chip whose version differs from the package,
// or a coprocessor that cannot be reached, is reprogrammed over serial-wire debug (SwdLoader.h),
// at most once per attempt and in at most ten attempts per chip. The check starts the coprocessor
// link, leaves it running when the coprocessor passed and stopped when it failed, and keeps the
// versions it read in the link (CoprocessorLink::firmwareVersion, hdmiFirmwareVersion).
//
// A package version that cannot be read is taken as correct; only a reload needs the package
// files. A coprocessor reporting a board revision above 7 is accepted without a comparison. The
// HDMI microcontroller's build number is compared with bits 0-6 of the package's build byte and
// its ".BETA" suffix with bit 7.
//
// Files, the SWD node, the control files in "/run/kinetis_gpios" and the serial port come through
// the unit seams. Messages go to standard output. Runs on the bring-up's thread (a Qt event loop
// is not needed) and blocks for its bounded waits: with no coprocessor, ten attempts of about 3 s
// each plus their reloads.

#include <cstdint>
#include <string>

class QSerialPort;

namespace Hardware {

class CoprocessorLink;

// The version fields of a firmware image's build-identification section (156 bytes).
struct BuildIdent
{
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t build = 0; // bits 0-6 the build number, bit 7 a beta build
};

// Reads the section at offset of the file at path (a host path); false after one log line when
// the file cannot be opened, is shorter than offset + 156 or the section's magics don't match.
bool readBuildIdent(const std::string &path, uint32_t offset, BuildIdent &section);

// The HDMI microcontroller's answer to "v", its line end removed: "major.minor.build" at its start
// as "%d.%d.%d" reads it (three decimal numbers of at most nine digits each, so that none
// overflows, separated by dots; what follows is not looked at), beta when the line holds "BETA".
// False when the three numbers are not there.
struct HdmiVersion
{
    int major = 0;
    int minor = 0;
    int build = 0;
    bool beta = false;
};
bool parseHdmiVersion(const std::string &line, HdmiVersion &version);

// The waits of the check; the defaults are the unit's.
struct FirmwareCheckTiming
{
    int linkPolls = 30; // isConnected checks while waiting for the link
    int linkPollMs = 100;
    uint32_t requestTimeoutMs = 1000;
    int serialReplyMs = 100; // for the first byte of the answer, and between its pieces
    int hdmiSettleMs = 500; // after an HDMI reload, before the next query
};

class FirmwareCheck
{
public:
    using Timing = FirmwareCheckTiming;

    static constexpr int attempts = 10;
    static constexpr uint32_t coprocessorIdentOffset = 0x410, hdmiIdentOffset = 0x100;
    static constexpr const char *coprocessorImage = "/usr/local/fw/trevok.bin";
    static constexpr const char *coprocessorRamApp = "/usr/local/fw/trevok_flash_programming_ram_app.bin";
    static constexpr const char *hdmiImage = "/usr/local/fw/hdmi_edid_manager.bin";
    static constexpr const char *hdmiRamApp = "/usr/local/fw/hdmi_flash_programming_ram_app.bin";
    static constexpr const char *controlFolder = "/run/kinetis_gpios";

    explicit FirmwareCheck(CoprocessorLink &link, const Timing &timing = Timing());

    // The whole check: true when both flags end true.
    bool run(bool &coprocessorGood, bool &hdmiGood);

    // One reload of target 0 or 1 from the two unit paths through the loader. noChip, when given,
    // tells whether it failed because no chip answered on the serial-wire line.
    bool reloadFirmware(unsigned target, const char *ramAppPath, const char *firmwarePath, bool *noChip = nullptr);
    // "/run/kinetis_gpios/k66_init_config_0": "1" for false, "0" for true.
    static void setInitConfigPin(bool flag);

private:
    bool checkCoprocessor();
    bool checkHdmi();
    bool waitForLink();
    // One "v" query: the answer line without its end, empty when none came.
    std::string queryHdmi(QSerialPort &port);

    CoprocessorLink &m_link;
    const Timing m_timing;
};

} // namespace Hardware
