// The serial-wire debug line driver against a recording device node (the records it sends, its
// control files, its refusals and log lines), and the SWD protocol above it on the simulated
// unit's two Kinetis chips, which answer only a correct bit sequence.

#include "hardware/Swd.h"
#include "hardware/SwdErrors.h"
#include "hardware/SwdLine.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/SwdNode.h"
#include "nerin_swd/uapi/nerin_swd.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Hardware::Swd;
using Hardware::SwdLine;

std::string readText(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path) << text;
}

// Records every request; read records come back with answer in their data bytes.
class RecordingSwdDevice : public Hardware::SwdDevice
{
public:
    int open(const char *path, int flags) override
    {
        opened.push_back(path);
        openFlags = flags;
        return openFails ? -1 : 5;
    }
    int close(int) override { return 0; }
    int ioctl(int descriptor, unsigned long request, void *argument) override
    {
        EXPECT_EQ(descriptor, 5);
        std::vector<uint8_t> bytes(static_cast<uint8_t *>(argument),
                                   static_cast<uint8_t *>(argument) + (request == NERIN_SWD_IOC_TRANSFER ? 6 : 2));
        requests.push_back({request, bytes});
        if (request == NERIN_SWD_IOC_TRANSFER && bytes[1] != NERIN_SWD_MODE_WRITE)
            std::memcpy(static_cast<nerin_swd_transfer *>(argument)->data, answer, 4);
        return result;
    }

    struct Request
    {
        unsigned long number;
        std::vector<uint8_t> record;
    };
    std::vector<std::string> opened;
    int openFlags = 0;
    bool openFails = false;
    int result = 0;
    uint8_t answer[4] = {0xA5, 0x5A, 0xC3, 0x3C};
    std::vector<Request> requests;
};

class SwdLineTest : public ::testing::Test
{
public:
    SwdLineTest() : line(device, folder.path().toStdString(), "/dev/nerin-swd")
    {
        for (const char *name : {"main_swd_en", "hdmi_swd_en", "trevok_reset", "hdmi_kinetis_reset"})
            writeText(file(name), "x");
    }
    std::string file(const char *name) const { return folder.path().toStdString() + "/" + name; }

    QTemporaryDir folder;
    RecordingSwdDevice device;
    SwdLine line;
};

TEST_F(SwdLineTest, OpeningSelectsTheTargetMainFileFirst)
{
    EXPECT_EQ(line.swdOpenTarget(2), Hardware::SwdErrorDriver);
    EXPECT_TRUE(device.opened.empty());

    ASSERT_EQ(line.swdOpenTarget(0), 0);
    EXPECT_EQ(readText(file("main_swd_en")), "1");
    EXPECT_EQ(readText(file("hdmi_swd_en")), "0");
    ASSERT_EQ(device.opened, std::vector<std::string>{"/dev/nerin-swd"});
    EXPECT_EQ(device.openFlags, O_RDWR | O_CLOEXEC);

    // Target 1 with the HDMI file gone: the main file is already "0" when the second write fails.
    writeText(file("main_swd_en"), "1");
    std::remove(file("hdmi_swd_en").c_str());
    EXPECT_EQ(line.swdOpenTarget(1), Hardware::SwdErrorDriver);
    EXPECT_EQ(readText(file("main_swd_en")), "0");

    writeText(file("hdmi_swd_en"), "x");
    ASSERT_EQ(line.swdOpenTarget(1), 0);
    EXPECT_EQ(readText(file("main_swd_en")), "0");
    EXPECT_EQ(readText(file("hdmi_swd_en")), "1");

    line.swdCloseTarget();
    EXPECT_EQ(readText(file("main_swd_en")), "0");
    EXPECT_EQ(readText(file("hdmi_swd_en")), "0");
    EXPECT_FALSE(line.isOpen());
}

TEST_F(SwdLineTest, FailedControlFileOrOpenIsADriverError)
{
    std::remove(file("main_swd_en").c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(line.swdOpenTarget(0), Hardware::SwdErrorDriver);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open " + file("main_swd_en") + "\n");
    EXPECT_TRUE(device.opened.empty());

    writeText(file("main_swd_en"), "x");
    device.openFails = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(line.swdOpenTarget(0), Hardware::SwdErrorDriver);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: failed to open fd /dev/nerin-swd\n");

    EXPECT_EQ(SwdLine::writeGpioFile("/dev/full", "1"), Hardware::SwdErrorDriver);
}

TEST_F(SwdLineTest, ResetFollowsTheSelectedTarget)
{
    ASSERT_EQ(line.swdOpenTarget(0), 0);
    EXPECT_EQ(line.swdSetReset(true), 0);
    EXPECT_EQ(readText(file("trevok_reset")), "1");
    EXPECT_EQ(readText(file("hdmi_kinetis_reset")), "x");
    ASSERT_EQ(line.swdOpenTarget(1), 0);
    EXPECT_EQ(line.swdSetReset(false), 0);
    EXPECT_EQ(readText(file("hdmi_kinetis_reset")), "0");
    EXPECT_EQ(readText(file("trevok_reset")), "1");
}

TEST_F(SwdLineTest, BitTransferRecords)
{
    ASSERT_EQ(line.swdOpenTarget(1), 0);
    // A 3-bit read with target 1: count 3, mode 2, zeroed data, one byte copied back.
    uint8_t read[4] = {0, 0x77, 0x77, 0x77};
    EXPECT_EQ(line.swdReadBits(read, 3, false), 3);
    ASSERT_EQ(device.requests.size(), 1u);
    EXPECT_EQ(device.requests[0].number, 0xC0066FD0ul);
    EXPECT_EQ(device.requests[0].record, (std::vector<uint8_t>{3, 2, 0, 0, 0, 0}));
    EXPECT_EQ(read[0], 0xA5);
    EXPECT_EQ(read[1], 0x77);

    ASSERT_EQ(line.swdOpenTarget(0), 0);
    EXPECT_EQ(line.swdReadBits(read, 1, false), 1);
    EXPECT_EQ(device.requests.back().record[1], 1);

    const uint8_t data[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(line.swdWriteBits(data, 32, false), 32);
    EXPECT_EQ(device.requests.back().record, (std::vector<uint8_t>{32, 0, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(line.swdWriteBits(data, 9, false), 9);
    EXPECT_EQ(device.requests.back().record, (std::vector<uint8_t>{9, 0, 0x12, 0x34, 0, 0}));

    EXPECT_EQ(line.swdTurnaroundToRead(1), 1);
    EXPECT_EQ(device.requests.back().number, 0xC0026FD1ul);
    EXPECT_EQ(device.requests.back().record, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(line.swdTurnaroundToWrite(2), 2);
    EXPECT_EQ(device.requests.back().record, (std::vector<uint8_t>{2, 1}));

    EXPECT_EQ(line.context().queue.size(), 6u);
    line.swdClearCommandQueue();
    EXPECT_TRUE(line.context().queue.empty());
}

TEST_F(SwdLineTest, RefusedTransfersSendNothing)
{
    ASSERT_EQ(line.swdOpenTarget(0), 0);
    uint8_t data[8] = {};
    struct Case
    {
        int bitCount;
        bool msbFirst;
        uint8_t *data;
        int result;
    };
    for (const Case &c : {Case{8, true, data, -5}, Case{0, false, data, -5}, Case{33, false, data, -5},
                          Case{-1, false, data, -5}, Case{8, false, nullptr, -2}}) {
        EXPECT_EQ(line.swdWriteBits(c.data, c.bitCount, c.msbFirst), c.result) << c.bitCount;
        EXPECT_EQ(line.swdReadBits(c.data, c.bitCount, c.msbFirst), c.result) << c.bitCount;
    }
    EXPECT_TRUE(device.requests.empty());

    device.result = -22;
    testing::internal::CaptureStdout();
    EXPECT_EQ(line.swdWriteBits(data, 8, false), -35);
    EXPECT_EQ(line.swdReadBits(data, 8, false), -35);
    EXPECT_EQ(line.swdTurnaroundToRead(1), -35);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ioctl spi_tx failed -22\nioctl spi_rx failed -22\nioctl turn failed -22\n");
}

TEST_F(SwdLineTest, LogFollowsTheContextLevel)
{
    Hardware::SwdContext context;
    EXPECT_EQ(context.logLevel, Hardware::SwdLogSilent);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SwdLine::swdLog(&context, Hardware::SwdLogError, "error %d\n", 1), 0);
    EXPECT_EQ(SwdLine::swdLogLevelInherit(&context, Hardware::SwdLogNormal), 0);
    EXPECT_EQ(SwdLine::swdLog(&context, Hardware::SwdLogNormal, "normal %d\n", 3), 0);
    EXPECT_EQ(SwdLine::swdLog(&context, Hardware::SwdLogInfo, "info\n"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "normal 3\n");
    EXPECT_EQ(SwdLine::swdLog(nullptr, 1, "x"), -10);
    EXPECT_EQ(SwdLine::swdLog(&context, 7, "x"), -5);
    EXPECT_EQ(SwdLine::swdLogLevelInherit(nullptr, 1), -10);
    EXPECT_EQ(SwdLine::swdLogLevelInherit(&context, 7), -5);
    EXPECT_EQ(context.logLevel, Hardware::SwdLogNormal);
}

// The protocol on the simulated chips.
class SwdProtocolTest : public ::testing::Test
{
public:
    SwdProtocolTest() : node(folder.path().toStdString(), faults), line(node, folder.path().toStdString()), swd(line)
    {
        for (const char *name : {"main_swd_en", "hdmi_swd_en", "trevok_reset", "hdmi_kinetis_reset"})
            writeText(folder.path().toStdString() + "/" + name, "0");
    }
    // Opens target t, activates the port and reads its IDCODE.
    void connect(unsigned target)
    {
        ASSERT_EQ(line.swdOpenTarget(target), 0);
        ASSERT_EQ(swd.dapActivate(), 0);
        uint32_t idcode = 0;
        ASSERT_EQ(swd.dpReadIdcode(idcode), 0);
        ASSERT_EQ(idcode, target == 0 ? Simulation::SwdNode::k66Idcode : Simulation::SwdNode::ke04Idcode);
        ASSERT_EQ(swd.memapInit(), 0);
    }

    QTemporaryDir folder;
    Simulation::Faults faults;
    Simulation::SwdNode node;
    SwdLine line;
    Swd swd;
};

TEST_F(SwdProtocolTest, IdcodeOfEachTarget)
{
    connect(0);
    const int k66Requests = node.chip(0).completedRequests();
    EXPECT_GT(k66Requests, 0);
    EXPECT_EQ(node.chip(1).completedRequests(), 0);
    connect(1);
    EXPECT_EQ(node.chip(0).completedRequests(), k66Requests);
    EXPECT_GT(node.chip(1).completedRequests(), 0);
    EXPECT_EQ(node.chip(0).protocolErrors() + node.chip(1).protocolErrors(), 0);
}

TEST_F(SwdProtocolTest, NoAnswerWithoutTheSwitchOrOnTheWrongLine)
{
    ASSERT_EQ(line.swdOpenTarget(0), 0);
    ASSERT_EQ(swd.dapReset(), 0);
    uint32_t idcode = 0;
    EXPECT_EQ(swd.dpReadIdcode(idcode), Hardware::SwdErrorAckUnknown);

    // Both chips switched, then the SWD lines moved to target 1 behind the line driver's back:
    // reads sample target 0's silent line.
    ASSERT_EQ(swd.dapActivate(), 0);
    writeText(folder.path().toStdString() + "/main_swd_en", "0");
    writeText(folder.path().toStdString() + "/hdmi_swd_en", "1");
    EXPECT_EQ(swd.dpReadIdcode(idcode), Hardware::SwdErrorAckUnknown);

    // After a line reset only IDCODE is answered.
    ASSERT_EQ(line.swdOpenTarget(0), 0);
    ASSERT_EQ(swd.dapActivate(), 0);
    uint32_t status = 0;
    EXPECT_EQ(swd.dpRead(Swd::dpCtrlStat, status), Hardware::SwdErrorAckUnknown);
    ASSERT_EQ(swd.dapReset(), 0);
    EXPECT_EQ(swd.dpReadIdcode(idcode), 0);
    EXPECT_EQ(swd.dpRead(Swd::dpCtrlStat, status), 0);
}

TEST_F(SwdProtocolTest, MemoryAccessesOfEachSize)
{
    connect(0);
    const uint32_t ram = 0x1FFF0000;
    EXPECT_EQ(swd.memapWrite32(ram, 0x11223344), 0);
    uint32_t value = 0;
    EXPECT_EQ(swd.memapRead32(ram, value), 0);
    EXPECT_EQ(value, 0x11223344u);
    EXPECT_EQ(swd.memapWrite(Swd::csw8Increment, ram + 1, 0xAB), 0);
    EXPECT_EQ(swd.memapWrite(Swd::csw16Increment, ram + 2, 0xCDEF), 0);
    EXPECT_EQ(swd.memapRead32(ram, value), 0);
    EXPECT_EQ(value, 0xCDEFAB44u);
    EXPECT_EQ(swd.memapRead(Swd::csw8Fixed, ram + 3, value), 0);
    EXPECT_EQ(value, 0xCDu);
    EXPECT_EQ(swd.memapRead(Swd::csw16Increment, ram, value), 0);
    EXPECT_EQ(value, 0xAB44u);
    EXPECT_EQ(node.chip(0).readMemory(ram, 4, value), true);
    EXPECT_EQ(value, 0xCDEFAB44u);
}

TEST_F(SwdProtocolTest, BlocksCrossTheTarIncrementLimit)
{
    connect(1);
    const uint32_t ram = 0x1FFFFC00;
    std::vector<uint8_t> data(2052);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13 + (i >> 8));
    ASSERT_EQ(swd.memapWriteBlock(ram + 0x3F8, data.data(), data.size()), 0);
    std::vector<uint8_t> back(data.size());
    ASSERT_EQ(swd.memapReadBlock(ram + 0x3F8, back.data(), back.size()), 0);
    EXPECT_EQ(back, data);
    uint32_t word = 0;
    ASSERT_TRUE(node.chip(1).readMemory(ram + 0x400, 4, word));
    uint32_t expected;
    std::memcpy(&expected, &data[8], 4);
    EXPECT_EQ(word, expected);
    EXPECT_EQ(swd.memapWriteBlock(ram + 2, data.data(), 4), Hardware::SwdErrorParameter);
}

TEST_F(SwdProtocolTest, WaitIsRetriedAndFaultCleared)
{
    connect(0);
    node.chip(0).answerWait(5);
    uint32_t value = 0;
    EXPECT_EQ(swd.memapRead32(0x1FFF0000, value), 0);

    node.chip(0).answerWait(Swd::waitRetries + 1);
    EXPECT_EQ(swd.memapWrite32(0x1FFF0000, 1), Hardware::SwdErrorMaxRetry);
    node.chip(0).answerWait(0);

    // An address outside the chip's memory: FAULT, cleared through ABORT for the next access.
    EXPECT_EQ(swd.memapRead32(0x40000000, value), Hardware::SwdErrorAckFault);
    EXPECT_EQ(node.chip(0).ctrlStat() & 0x20, 0u);
    EXPECT_EQ(swd.memapWrite32(0x1FFF0004, 0xFEEDF00D), 0);
    EXPECT_EQ(swd.memapRead32(0x1FFF0004, value), 0);
    EXPECT_EQ(value, 0xFEEDF00Du);
    EXPECT_STREQ(Hardware::swdErrorText(Hardware::SwdErrorAckFault), "Acknowledge FAULT");
}

TEST_F(SwdProtocolTest, MdmApAndCoreHalt)
{
    connect(0);
    uint32_t idr = 0, status = 0;
    EXPECT_EQ(swd.apRead(1, Swd::apIdr, idr), 0);
    EXPECT_EQ(idr, 0x001C0000u);
    node.chip(0).setMdmStatus(0x26);
    EXPECT_EQ(swd.apRead(1, 0x00, status), 0);
    EXPECT_EQ(status, 0x2Eu); // and bit 3: out of reset
    EXPECT_EQ(swd.apWrite(1, 0x04, 0x10), 0);
    EXPECT_EQ(node.chip(0).mdmControl(), 0x10u);
    // Back on access port 0: SELECT and CSW are written again.
    EXPECT_EQ(swd.debugHalt(), 0);
    EXPECT_TRUE(node.chip(0).halted());
    EXPECT_EQ(node.chip(0).select() >> 24, 0u);
    EXPECT_EQ(swd.debugRun(), 0);
    EXPECT_FALSE(node.chip(0).halted());
    EXPECT_EQ(node.chip(0).protocolErrors(), 0);
}

TEST_F(SwdProtocolTest, DeviceRefusals)
{
    ASSERT_EQ(line.swdOpenTarget(0), 0);
    faults.inject("swd.ioctl", EIO);
    testing::internal::CaptureStdout();
    EXPECT_EQ(swd.dapReset(), Hardware::SwdErrorDriver);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ioctl spi_tx failed -1\n");

    nerin_swd_transfer tooLong{33, 0, {}};
    EXPECT_EQ(node.ioctl(700, NERIN_SWD_IOC_TRANSFER, &tooLong), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(node.ioctl(12345, NERIN_SWD_IOC_TRANSFER, &tooLong), -1);
    EXPECT_EQ(errno, EBADF);

    line.swdCloseTarget();
    node.setPresent(false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(line.swdOpenTarget(0), Hardware::SwdErrorDriver);
    testing::internal::GetCapturedStdout();
}

} // namespace
