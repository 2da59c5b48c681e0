// The start-up firmware check on a simulated unit: the coprocessor on its USB link and the HDMI
// microcontroller on its pseudo-terminal, both reprogrammed through the simulated serial-wire debug
// node, whose chips then run what their flash holds. The package in "/usr/local/fw" is built by
// the tests: images with a flash configuration field and a build-identification section, and RAM
// applications for each chip.

#include "hardware/FirmwareCheck.h"
#include "FirmwarePackage.h"
#include "hardware/CoprocessorLink.h"
#include "hardware/UnitSeams.h"
#include "hardware_simulation/Unit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Hardware::BuildIdent;
using Hardware::FirmwareCheck;
using testing_support::packageImage;

// Returns an empty string when the count is right and otherwise a text with the count found, so
// comparing with "" makes a failed expectation explain itself. With 2 expected and 3 found, the
// result is the quoted line followed by "3 times".
std::string occurrences(const std::string &text, const std::string &line, int expected)
{
    int found = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++found;
    return found == expected ? std::string() : "\"" + line + "\" " + std::to_string(found) + " times";
}

// Each test gets its own unit in a temporary folder. The usual path is package() to write the
// firmware files, then changes to profile, answer or faults, then check(), and last the
// expectations on the two flags, the log, the link and the chips.
class FirmwareCheckTest : public ::testing::Test
{
public:
    // Static because it is called from the constructor's initializer list, before the members it
    // serves exist.
    static Simulation::UnitOptions options(const QString &root)
    {
        Simulation::UnitOptions options;
        options.root = root;
        return options;
    }

    FirmwareCheckTest() : unit(options(folder.path())), seams(unit.seams()), link(&unit.coprocessor()) { }
    // Runs before any member is destroyed, so the comms thread has ended while the unit and the
    // seams it works through are still there.
    ~FirmwareCheckTest() override { link.stopCommsThread(); }

    void writeFile(const char *unitPath, const std::vector<uint8_t> &bytes)
    {
        testing_support::writeUnitFile(unit, unitPath, bytes);
    }
    // Replaces all four files of the package, so a test may call it again for each case; files
    // altered through writeFile() must be written after it.
    void package(BuildIdent coprocessor, BuildIdent hdmi) { firmware.write(unit, coprocessor, hdmi); }
    std::string readControl(const char *name)
    {
        QFile file(unit.path(QString("/run/kinetis_gpios/") + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<none>";
    }
    // Runs the check, capturing its log.
    bool check(bool &coprocessorGood, bool &hdmiGood, Hardware::FirmwareCheckTiming timing = {})
    {
        // Only one capture may be active at a time, so each start needs its matching end below.
        // The log is replaced with each call, and counts taken from it cover the latest check
        // only.
        testing::internal::CaptureStdout();
        const bool result = FirmwareCheck(link, timing).run(coprocessorGood, hdmiGood);
        log = testing::internal::GetCapturedStdout();
        return result;
    }
    bool flashHolds(unsigned chip, const std::vector<uint8_t> &bytes)
    {
        return testing_support::flashHolds(unit, chip, bytes);
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The unit needs the folder's path, the seams come from the unit, and the link uses
    // the unit's coprocessor.
    QTemporaryDir folder;
    Simulation::Unit unit;
    Hardware::ScopedUnitSeams seams;
    Hardware::CoprocessorLink link;
    testing_support::FirmwarePackage firmware;
    std::string log;
};

// The simulated unit's chips run 2.7 build 12 (coprocessor) and 1.4.7 (HDMI microcontroller).
const BuildIdent running{2, 7, 12}, runningHdmi{1, 4, 7};

// Zero transfers on the serial-wire node is the proof that neither chip was touched. Both flags
// start false, so the check itself must have set them.
TEST_F(FirmwareCheckTest, EqualVersionsTouchNoChip)
{
    package(running, runningHdmi);
    bool coprocessorGood = false, hdmiGood = false;
    EXPECT_TRUE(check(coprocessorGood, hdmiGood)) << log;
    EXPECT_TRUE(coprocessorGood);
    EXPECT_TRUE(hdmiGood);
    EXPECT_EQ(unit.swdNode().transfers(), 0);
    EXPECT_TRUE(link.isConnected()) << "the comms thread stays running";
    EXPECT_EQ(link.firmwareVersion(), (std::array<uint8_t, 3>{2, 7, 12}));
    EXPECT_EQ(link.hdmiFirmwareVersion(), (std::array<uint8_t, 3>{1, 4, 7}));
    EXPECT_EQ(link.hdmiBoardRevision(), 3);
    EXPECT_EQ(readControl("k66_init_config_0"), "0");
    EXPECT_NE(log.find("Package Trevok fw version 2.7 12\n"
                       "version_reply: 2.7 12, comms 3, board_rev 3\n"
                       "using correct trevok version\n"
                       "We are using comms version 3\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Package HDMI fw version 1.4 7\nhdmi kinetis version: 1.4.7\nusing correct HDMI fw version\n"),
              std::string::npos)
        << log;
}

TEST_F(FirmwareCheckTest, DifferentVersionsAreReprogrammed)
{
    package({2, 8, 3}, {1, 5, 0});
    bool coprocessorGood = false, hdmiGood = false;
    EXPECT_TRUE(check(coprocessorGood, hdmiGood)) << log;
    EXPECT_TRUE(flashHolds(0, firmware.coprocessorImage));
    EXPECT_TRUE(flashHolds(1, firmware.hdmiImage));
    EXPECT_EQ(link.firmwareVersion(), (std::array<uint8_t, 3>{2, 8, 3}));
    EXPECT_EQ(link.hdmiFirmwareVersion(), (std::array<uint8_t, 3>{1, 5, 0}));
    // 3000 bytes in 1024-byte chunks: three programming steps and the verifying one.
    EXPECT_NE(log.find("version_reply: 2.7 12, comms 3, board_rev 3\nreload required\nAttempting a fw reload\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("1/5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("4/5\n"), std::string::npos) << log;
    // The 2000-byte HDMI image needs only two chunks, so counted the same way it ends earlier
    // still, and the longer coprocessor image sets the highest step in the log.
    EXPECT_EQ(log.find("5/5\n"), std::string::npos) << log;
    // Once for each chip.
    EXPECT_EQ(occurrences(log, "Reload completed successfully\n", 2), "") << log;
    // The versions are read again after the reload: the chip now runs the new image, and only the
    // matching answer gets it accepted.
    EXPECT_NE(log.find("version_reply: 2.8 3, comms 3, board_rev 3\nusing correct trevok version\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("hdmi kinetis version: 1.5.0\nusing correct HDMI fw version\n"), std::string::npos) << log;
}

// The USB fault leaves the serial-wire line working, so each reload succeeds although the link
// never appears. Ten attempts with two failed waits each give the 20 connection failures, against
// 10 reloads.
TEST_F(FirmwareCheckTest, CoprocessorNeverFound)
{
    package({2, 8, 3}, runningHdmi);
    unit.faults().inject("usb.scan", 1, Simulation::Faults::Always);
    Hardware::FirmwareCheckTiming timing;
    // Shortens the polling, as the test sits through all twenty waits.
    timing.linkPollMs = 5;
    // Both start true, so the expectations below show that the check clears them, including the
    // HDMI flag whose chip has no fault.
    bool coprocessorGood = true, hdmiGood = true;
    EXPECT_FALSE(check(coprocessorGood, hdmiGood, timing));
    EXPECT_FALSE(coprocessorGood);
    EXPECT_FALSE(hdmiGood);
    EXPECT_FALSE(link.isConnected());
    // Each attempt: a wait, one reload, a second wait, then the end of the attempt.
    EXPECT_EQ(occurrences(log, "Failed to connect to Trevok\n", 20), "") << log;
    EXPECT_EQ(occurrences(log, "Reload completed successfully\n", 10), "") << log;
    EXPECT_EQ(occurrences(log, "Already re-programmed, aborting\n", 10), "");
    EXPECT_EQ(occurrences(log, "Failed to send board rev request\n", 10), "");
    EXPECT_TRUE(flashHolds(0, firmware.coprocessorImage));
}

// Nothing on USB and no chip answering on the serial-wire line: one attempt finds that out, and
// the check ends there instead of waiting for the link nine times more.
TEST_F(FirmwareCheckTest, NoCoprocessorAnywhereEndsTheCheckAfterOneAttempt)
{
    package({2, 8, 3}, runningHdmi);
    unit.faults().inject("usb.scan", 1, Simulation::Faults::Always);
    // This second fault makes the reload itself fail at reading the IDCODE. Without it the reload
    // would succeed and the check would go through all its attempts, as in the test above.
    unit.faults().inject("swd.ioctl", 5, Simulation::Faults::Always);
    Hardware::FirmwareCheckTiming timing;
    timing.linkPollMs = 5;
    bool coprocessorGood = true, hdmiGood = true;
    EXPECT_FALSE(check(coprocessorGood, hdmiGood, timing));
    EXPECT_FALSE(coprocessorGood);
    EXPECT_FALSE(hdmiGood);
    // One failure, not two: after the failed reload there is no second wait for the link.
    EXPECT_EQ(occurrences(log, "Failed to connect to Trevok\n", 1), "") << log;
    EXPECT_EQ(occurrences(log, "failed to read the expected IDCODE\n", 1), "") << log;
    EXPECT_EQ(occurrences(log, "No Trevok answers on its link or on the serial-wire line, giving up\n", 1), "") << log;
}

TEST_F(FirmwareCheckTest, CommsVersionMismatchIsNeverReprogrammed)
{
    Simulation::CoprocessorProfile profile = unit.profile().coprocessor;
    profile.commsVersion = 2;
    // The profile is what the simulated coprocessor reports, so it has to be set before the check
    // asks for the version.
    unit.coprocessor().setProfile(profile);
    package(running, runningHdmi);
    bool coprocessorGood = true, hdmiGood = true;
    EXPECT_FALSE(check(coprocessorGood, hdmiGood));
    EXPECT_FALSE(coprocessorGood);
    EXPECT_FALSE(link.isConnected());
    // The mismatch ends each of the ten attempts, and the link is left disconnected.
    EXPECT_EQ(occurrences(log, "MISMATCHED comms version, comms may not work, aborting\n", 10), "") << log;
    EXPECT_EQ(log.find("Attempting a fw reload"), std::string::npos);
    EXPECT_EQ(unit.swdNode().transfers(), 0);
}

// Revision 1 accepts the coprocessor but not the HDMI chip, so the check fails; revision 8 passes
// both at once, though package 2.8.3 differs from the running 2.7.12.
TEST_F(FirmwareCheckTest, BoardRevisions)
{
    struct Case
    {
        uint8_t revision;
        BuildIdent coprocessorPackage;
        bool coprocessorGood, hdmiGood;
        const char *line;
    };
    const Case cases[] = {
        {1, running, true, false, "This board rev does not support HDMI Kinetis FW reload\n"},
        // Accepted without comparing the versions.
        {8, {2, 8, 3}, true, true, "Found unknown board rev, not considering firmware reload\n"},
    };
    for (const Case &c : cases) {
        // The cast makes the trace print a number; a uint8_t would come out as a character.
        SCOPED_TRACE(int(c.revision));
        Simulation::CoprocessorProfile profile = unit.profile().coprocessor;
        profile.boardRevision = c.revision;
        unit.coprocessor().setProfile(profile);
        package(c.coprocessorPackage, runningHdmi);
        // The unit is shared by the cases and its counter keeps running, so the comparison is with
        // the value before the check.
        const int queriesBefore = unit.hdmiController().queries();
        bool coprocessorGood = false, hdmiGood = false;
        EXPECT_EQ(check(coprocessorGood, hdmiGood), c.coprocessorGood && c.hdmiGood) << log;
        EXPECT_EQ(coprocessorGood, c.coprocessorGood);
        EXPECT_EQ(hdmiGood, c.hdmiGood);
        // With revision 1 the HDMI flag never becomes good and all ten attempts log the line;
        // revision 8 is settled in the first.
        EXPECT_EQ(occurrences(log, c.line, c.revision == 1 ? 10 : 1), "") << log;
        EXPECT_EQ(unit.swdNode().transfers(), 0) << "no reload";
        if (c.revision == 1) {
            EXPECT_EQ(unit.hdmiController().queries(), queriesBefore) << "the serial port is never opened";
        }
    }
}

// Bit 0x80 of a package's build number marks a beta, and the other bits are the number: 0x84 is
// beta 4. A chip is left alone only when both number and beta mark agree, so "3.1.4" against 0x84
// is reloaded, as is an answer that holds no version.
TEST_F(FirmwareCheckTest, BetaBuilds)
{
    struct Case
    {
        const char *answer;
        BuildIdent package;
        bool reloaded;
    };
    const Case cases[] = {
        {"3.1.4.BETA\n", {3, 1, 0x84}, false}, // a beta package on a beta chip
        {"3.1.4\n", {3, 1, 4}, false},         {"3.1.4\n", {3, 1, 0x84}, true}, {"3.1.4.BETA\n", {3, 1, 4}, true},
        {"3.1.5.BETA\n", {3, 1, 0x84}, true},  {"garbage\n", {3, 1, 4}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // Sets what the chip reports before the check; a reload replaces it with the version of
        // the image written.
        unit.hdmiController().setAnswer(c.answer);
        package(running, c.package);
        const int transfersBefore = unit.swdNode().transfers();
        bool coprocessorGood = false, hdmiGood = false;
        EXPECT_TRUE(check(coprocessorGood, hdmiGood)) << log;
        EXPECT_EQ(unit.swdNode().transfers() > transfersBefore, c.reloaded) << log;
        // The same for every case: the chip either had 3.1.4 already or has it after the reload,
        // and the link gives the build as 4 without the beta bit.
        EXPECT_EQ(link.hdmiFirmwareVersion(), (std::array<uint8_t, 3>{3, 1, 4}));
        const char *packaged =
            c.package.build & 0x80 ? "Package HDMI fw version 3.1 beta 4\n" : "Package HDMI fw version 3.1 4\n";
        EXPECT_NE(log.find(packaged), std::string::npos) << log;
        if (c.reloaded) {
            const char *after = c.package.build & 0x80
                ? "hdmi kinetis version: 3.1.4.BETA\nusing correct HDMI fw version\n"
                : "hdmi kinetis version: 3.1.4\nusing correct HDMI fw version\n";
            EXPECT_NE(log.find(after), std::string::npos) << log;
        }
    }
}

TEST_F(FirmwareCheckTest, UnreadablePackageIsTakenAsCorrect)
{
    package({9, 9, 9}, {9, 9, 9});
    // Too short for the section, and a section without its magics.
    writeFile(FirmwareCheck::coprocessorImage, std::vector<uint8_t>(1100, 0));
    // Both images of the package above are now overwritten. With no version to compare, the check
    // accepts the running chips, and the zero transfers show that nothing was reloaded.
    writeFile(FirmwareCheck::hdmiImage, std::vector<uint8_t>(2000, 0));
    bool coprocessorGood = false, hdmiGood = false;
    EXPECT_TRUE(check(coprocessorGood, hdmiGood)) << log;
    EXPECT_EQ(unit.swdNode().transfers(), 0);
    EXPECT_NE(log.find("failed to read entire buildident\n"
                       "Failed to find fw version of packaged Trevok fw, assuming correct\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("buildident section's magics don't match\n"
                       "Failed to find fw version of packaged HDMI fw, assuming correct\n"),
              std::string::npos)
        << log;
}

// An unknown package version does not excuse a chip that gives no answer: the coprocessor is
// accepted because it replies, while the silent HDMI chip leads to a reload in each of the ten
// attempts.
TEST_F(FirmwareCheckTest, SilentHdmiMicrocontrollerWithoutPackage)
{
    // No package at all: the silent chip cannot be reloaded, so every attempt ends at the reload.
    unit.faults().inject("hdmi.silent", 1, Simulation::Faults::Always);
    Hardware::FirmwareCheckTiming timing;
    // Keeps the ten waits for a reply short.
    timing.serialReplyMs = 20;
    bool coprocessorGood = false, hdmiGood = true;
    EXPECT_FALSE(check(coprocessorGood, hdmiGood, timing));
    EXPECT_TRUE(coprocessorGood);
    EXPECT_FALSE(hdmiGood);
    // The link stays up although the check as a whole failed, since the coprocessor was accepted.
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(occurrences(log, "no reply from hdmi kinetis\n", 10), "") << log;
    EXPECT_EQ(occurrences(log, "Failed to find fw version of packaged HDMI fw, assuming correct\n", 10), "") << log;
    EXPECT_EQ(occurrences(log, "Attempting a fw reload\n", 10), "") << log;
    // The reloads were attempted, but ended before anything went over the serial-wire line.
    EXPECT_EQ(unit.swdNode().transfers(), 0);
}

TEST(BuildIdentTest, ReadsTheSection)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("image.bin").toStdString();
    // The section takes 156 bytes and ends exactly at the end of the file: 0x410 is 1040, and 1040
    // + 156 gives 1196 bytes. Reading from 0x411 would need one byte more, hence the short read
    // below.
    const auto bytes = packageImage(0x410 + 156, 0x410, {2, 7, 0x8C});
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read back.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
    BuildIdent section;
    EXPECT_TRUE(Hardware::readBuildIdent(path, 0x410, section));
    EXPECT_EQ(section.major, 2);
    EXPECT_EQ(section.minor, 7);
    // The build byte comes back as stored, with the beta bit still in it: 0x8C is 0x80 plus 12.
    EXPECT_EQ(section.build, 0x8C);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Hardware::readBuildIdent(path, 0x411, section));
    EXPECT_FALSE(Hardware::readBuildIdent(path + ".missing", 0x410, section));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "failed to read entire buildident\nfailed to open file " + path + ".missing\n");
}

// Each number needs one to nine digits, which always fits an int, and may exceed a byte: 256 stays
// 256. An empty part, a letter or a minus sign refuses the line.
TEST(HdmiVersionLine, Parsing)
{
    // Lines as the serial port gives them, their line end removed; what follows the three numbers
    // is not looked at.
    const struct
    {
        const char *line;
        int major, minor, build; // -1: refused
        bool beta;
    } cases[] = {
        {"1.4.7", 1, 4, 7, false},
        {"3.1.4.BETA", 3, 1, 4, true},
        {"1.4.7\r", 1, 4, 7, false},
        {"1.4.128", 1, 4, 128, false}, // never equal to a 7-bit build number
        {"1.4.7.8", 1, 4, 7, false},
        {"256.0.0", 256, 0, 0, false},
        {"999999999.0.1", 999999999, 0, 1, false},
        {"1234567890.0.1", -1, 0, 0, false}, // ten digits
        {"1.4", -1, 0, 0, false},
        {"1..7", -1, 0, 0, false},
        {"a.b.c", -1, 0, 0, false},
        {"-1.0.0", -1, 0, 0, false},
        {"BETA", -1, 0, 0, false},
        {"", -1, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        Hardware::HdmiVersion version;
        // An assertion and not an expectation, so the test stops here on a wrong verdict and the
        // fields below are compared only after a successful parse.
        ASSERT_EQ(Hardware::parseHdmiVersion(c.line, version), c.major >= 0);
        if (c.major >= 0) {
            EXPECT_EQ(version.major, c.major);
            EXPECT_EQ(version.minor, c.minor);
            EXPECT_EQ(version.build, c.build);
            EXPECT_EQ(version.beta, c.beta);
        }
    }
}

} // namespace
