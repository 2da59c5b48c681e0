// The start-up firmware check on a simulated unit: the coprocessor on its USB link and the HDMI
// microcontroller on its pseudo-terminal, both reprogrammed through the simulated serial-wire debug
// node, whose chips then run what their flash holds. The package in "/usr/local/fw" is built by
// the tests: images with a flash configuration field and a build-identification section, and RAM
// applications for each chip.

#include "hardware/FirmwareCheck.h"
#include "hardware/CoprocessorLink.h"
#include "hardware/UnitSeams.h"
#include "hardware/simulation/Unit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Hardware::BuildIdent;
using Hardware::FirmwareCheck;

void putWord(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// An image of size bytes: an unsecured flash configuration field at 0x400 and the version's
// build-identification section at identOffset.
std::vector<uint8_t> packageImage(size_t size, uint32_t identOffset, BuildIdent version)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 13 + 7);
    for (size_t i = 0x400; i < 0x410; ++i)
        bytes[i] = i == 0x40C ? 0xFE : 0xFF;
    for (uint32_t at : {0u, 140u})
        putWord(bytes, identOffset + at, 0x00FFAA55);
    for (uint32_t at : {4u, 136u})
        putWord(bytes, identOffset + at, 0x55AAFF00);
    putWord(bytes, identOffset + 148, 0xA55A0FF0);
    putWord(bytes, identOffset + 152, 0x0FF0A55A);
    bytes[identOffset + 144] = version.major;
    bytes[identOffset + 145] = version.minor;
    bytes[identOffset + 146] = version.build;
    return bytes;
}

// A RAM application for the target in a RAM from ramBase.
std::vector<uint8_t> packageRamApp(uint32_t target, uint32_t ramBase, uint32_t chunkSize)
{
    std::vector<uint8_t> bytes(64, 0);
    const uint32_t words[7] = {0x7239FFC0,      3 | target << 24, ramBase,       ramBase + 0x100,
                               ramBase + 0x200, chunkSize,        ramBase + 0x41};
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

std::string occurrences(const std::string &text, const std::string &line, int expected)
{
    int found = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++found;
    return found == expected ? std::string() : "\"" + line + "\" " + std::to_string(found) + " times";
}

class FirmwareCheckTest : public ::testing::Test
{
public:
    static constexpr uint32_t k66Ram = 0x1FFF0000, ke04Ram = 0x1FFFFC00;

    static Simulation::UnitOptions options(const QString &root)
    {
        Simulation::UnitOptions options;
        options.root = root;
        return options;
    }

    FirmwareCheckTest() : unit(options(folder.path())), seams(unit.seams()), link(&unit.coprocessor()) { }
    ~FirmwareCheckTest() override { link.stopCommsThread(); }

    void writeFile(const char *unitPath, const std::vector<uint8_t> &bytes)
    {
        std::ofstream(unit.path(unitPath).toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The package: both images (3000 and 2000 bytes) and both RAM applications (1024-byte chunks).
    void package(BuildIdent coprocessor, BuildIdent hdmi)
    {
        coprocessorImage = packageImage(3000, FirmwareCheck::coprocessorIdentOffset, coprocessor);
        hdmiImage = packageImage(2000, FirmwareCheck::hdmiIdentOffset, hdmi);
        writeFile(FirmwareCheck::coprocessorImage, coprocessorImage);
        writeFile(FirmwareCheck::hdmiImage, hdmiImage);
        writeFile(FirmwareCheck::coprocessorRamApp, packageRamApp(0, k66Ram + 0x1000, 1024));
        writeFile(FirmwareCheck::hdmiRamApp, packageRamApp(1, ke04Ram, 1024));
    }
    std::string readControl(const char *name)
    {
        QFile file(unit.path(QString("/run/kinetis_gpios/") + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<none>";
    }
    // Runs the check, capturing its log.
    bool check(bool &coprocessorGood, bool &hdmiGood, Hardware::FirmwareCheckTiming timing = {})
    {
        testing::internal::CaptureStdout();
        const bool result = FirmwareCheck(link, timing).run(coprocessorGood, hdmiGood);
        log = testing::internal::GetCapturedStdout();
        return result;
    }
    bool flashHolds(unsigned chip, const std::vector<uint8_t> &bytes)
    {
        const auto &flash = unit.swdNode().chip(chip).flash();
        return std::equal(bytes.begin(), bytes.end(), flash.begin());
    }

    QTemporaryDir folder;
    Simulation::Unit unit;
    Hardware::ScopedUnitSeams seams;
    Hardware::CoprocessorLink link;
    std::vector<uint8_t> coprocessorImage, hdmiImage;
    std::string log;
};

// The simulated unit's chips run 2.7 build 12 (coprocessor) and 1.4.7 (HDMI microcontroller).
const BuildIdent running{2, 7, 12}, runningHdmi{1, 4, 7};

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
    EXPECT_TRUE(flashHolds(0, coprocessorImage));
    EXPECT_TRUE(flashHolds(1, hdmiImage));
    EXPECT_EQ(link.firmwareVersion(), (std::array<uint8_t, 3>{2, 8, 3}));
    EXPECT_EQ(link.hdmiFirmwareVersion(), (std::array<uint8_t, 3>{1, 5, 0}));
    // 3000 bytes in 1024-byte chunks: three programming steps and the verifying one.
    EXPECT_NE(log.find("version_reply: 2.7 12, comms 3, board_rev 3\nreload required\nAttempting a fw reload\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("1/5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("4/5\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("5/5\n"), std::string::npos) << log;
    EXPECT_EQ(occurrences(log, "Reload completed successfully\n", 2), "") << log;
    EXPECT_NE(log.find("version_reply: 2.8 3, comms 3, board_rev 3\nusing correct trevok version\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("hdmi kinetis version: 1.5.0\nusing correct HDMI fw version\n"), std::string::npos) << log;
}

TEST_F(FirmwareCheckTest, CoprocessorNeverFound)
{
    package({2, 8, 3}, runningHdmi);
    unit.faults().inject("usb.scan", 1, Simulation::Faults::Always);
    Hardware::FirmwareCheckTiming timing;
    timing.linkPollMs = 5;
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
    EXPECT_TRUE(flashHolds(0, coprocessorImage));
}

TEST_F(FirmwareCheckTest, CommsVersionMismatchIsNeverReprogrammed)
{
    Simulation::CoprocessorProfile profile = unit.profile().coprocessor;
    profile.commsVersion = 2;
    unit.coprocessor().setProfile(profile);
    package(running, runningHdmi);
    bool coprocessorGood = true, hdmiGood = true;
    EXPECT_FALSE(check(coprocessorGood, hdmiGood));
    EXPECT_FALSE(coprocessorGood);
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(occurrences(log, "MISMATCHED comms version, comms may not work, aborting\n", 10), "") << log;
    EXPECT_EQ(log.find("Attempting a fw reload"), std::string::npos);
    EXPECT_EQ(unit.swdNode().transfers(), 0);
}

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
        SCOPED_TRACE(int(c.revision));
        Simulation::CoprocessorProfile profile = unit.profile().coprocessor;
        profile.boardRevision = c.revision;
        unit.coprocessor().setProfile(profile);
        package(c.coprocessorPackage, runningHdmi);
        const int queriesBefore = unit.hdmiController().queries();
        bool coprocessorGood = false, hdmiGood = false;
        EXPECT_EQ(check(coprocessorGood, hdmiGood), c.coprocessorGood && c.hdmiGood) << log;
        EXPECT_EQ(coprocessorGood, c.coprocessorGood);
        EXPECT_EQ(hdmiGood, c.hdmiGood);
        EXPECT_EQ(occurrences(log, c.line, c.revision == 1 ? 10 : 1), "") << log;
        EXPECT_EQ(unit.swdNode().transfers(), 0) << "no reload";
        if (c.revision == 1) {
            EXPECT_EQ(unit.hdmiController().queries(), queriesBefore) << "the serial port is never opened";
        }
    }
}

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
        unit.hdmiController().setAnswer(c.answer);
        package(running, c.package);
        const int transfersBefore = unit.swdNode().transfers();
        bool coprocessorGood = false, hdmiGood = false;
        EXPECT_TRUE(check(coprocessorGood, hdmiGood)) << log;
        EXPECT_EQ(unit.swdNode().transfers() > transfersBefore, c.reloaded) << log;
        EXPECT_EQ(link.hdmiFirmwareVersion(), (std::array<uint8_t, 3>{3, 1, 4}));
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

TEST_F(FirmwareCheckTest, SilentHdmiMicrocontrollerWithoutPackage)
{
    // No package at all: the silent chip cannot be reloaded, so every attempt ends at the reload.
    unit.faults().inject("hdmi.silent", 1, Simulation::Faults::Always);
    Hardware::FirmwareCheckTiming timing;
    timing.serialReplyMs = 20;
    bool coprocessorGood = false, hdmiGood = true;
    EXPECT_FALSE(check(coprocessorGood, hdmiGood, timing));
    EXPECT_TRUE(coprocessorGood);
    EXPECT_FALSE(hdmiGood);
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(occurrences(log, "no reply from hdmi kinetis\n", 10), "") << log;
    EXPECT_EQ(occurrences(log, "Failed to find fw version of packaged HDMI fw, assuming correct\n", 10), "") << log;
    EXPECT_EQ(occurrences(log, "Attempting a fw reload\n", 10), "") << log;
    EXPECT_EQ(unit.swdNode().transfers(), 0);
}

TEST(BuildIdentTest, ReadsTheSection)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("image.bin").toStdString();
    const auto bytes = packageImage(0x410 + 156, 0x410, {2, 7, 0x8C});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
    BuildIdent section;
    EXPECT_TRUE(Hardware::readBuildIdent(path, 0x410, section));
    EXPECT_EQ(section.major, 2);
    EXPECT_EQ(section.minor, 7);
    EXPECT_EQ(section.build, 0x8C);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Hardware::readBuildIdent(path, 0x411, section));
    EXPECT_FALSE(Hardware::readBuildIdent(path + ".missing", 0x410, section));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "failed to read entire buildident\nfailed to open file " + path + ".missing\n");
}

} // namespace
