#include "hardware/FirmwareCheck.h"

#include "hardware/CoprocessorLink.h"
#include "hardware/SwdLine.h"
#include "hardware/SwdLoader.h"
#include "hardware/UnitSeams.h"

#include <QSerialPort>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace Hardware {

namespace {

constexpr uint32_t identBytes = 156;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t littleEndian32(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

const char *betaText(uint8_t build)
{
    return (build & 0x80) ? " beta" : "";
}

std::string hostPath(const char *unitPath)
{
    return storageRoots().path(std::string(unitPath));
}

bool readWholeFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::printf("failed to open file %s\n", path.c_str());
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

bool parseHdmiVersion(const std::string &line, HdmiVersion &version)
{
    int numbers[3] = {};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= line.size() || line[at] != '.')
                return false;
            ++at;
        }
        const size_t start = at;
        int value = 0;
        while (at < line.size() && at - start < 9 && line[at] >= '0' && line[at] <= '9')
            value = value * 10 + (line[at++] - '0');
        if (at == start)
            return false;
        numbers[i] = value;
    }
    version.major = numbers[0];
    version.minor = numbers[1];
    version.build = numbers[2];
    version.beta = line.find("BETA") != std::string::npos;
    return true;
}

bool readBuildIdent(const std::string &path, uint32_t offset, BuildIdent &section)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes))
        return false;
    if (bytes.size() < uint64_t(offset) + identBytes) {
        std::printf("failed to read entire buildident\n");
        return false;
    }
    const uint8_t *ident = bytes.data() + offset;
    if (littleEndian32(ident) != 0x00FFAA55 || littleEndian32(ident + 4) != 0x55AAFF00 ||
        littleEndian32(ident + 136) != 0x55AAFF00 || littleEndian32(ident + 140) != 0x00FFAA55 ||
        littleEndian32(ident + 148) != 0xA55A0FF0 || littleEndian32(ident + 152) != 0x0FF0A55A) {
        std::printf("buildident section's magics don't match\n");
        return false;
    }
    section.major = ident[144];
    section.minor = ident[145];
    section.build = ident[146];
    return true;
}

FirmwareCheck::FirmwareCheck(CoprocessorLink &link, const Timing &timing) : m_link(link), m_timing(timing) { }

void FirmwareCheck::setInitConfigPin(bool flag)
{
    const std::string path = hostPath("/run/kinetis_gpios/k66_init_config_0");
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        std::printf("failed to open trevok reset control file\n");
        return;
    }
    const char value = flag ? '0' : '1';
    if (::write(descriptor, &value, 1) != 1)
        std::printf("failed to write trevok reset control file\n");
    ::close(descriptor);
}

bool FirmwareCheck::reloadFirmware(unsigned target, const char *ramAppPath, const char *firmwarePath, bool *noChip)
{
    if (noChip)
        *noChip = false;
    std::vector<uint8_t> ramApp, firmware;
    if (!readWholeFile(hostPath(ramAppPath), ramApp) || !readWholeFile(hostPath(firmwarePath), firmware))
        return false;
    SwdLine line(swdDevice(), hostPath(controlFolder));
    SwdLoader loader(line);
    int status = loader.initialise();
    if (status != DONE_OK) {
        std::printf("nerin_swd_loader_initialise() failed with %s (%d)\n", nerin_swd_loader_statusString(status),
                    status);
        return false;
    }
    status = loader.connect(target, true);
    if (noChip)
        *noChip = status == FAILED_NO_CHIP_DETECETD;
    if (status != DONE_OK) {
        std::printf("Failed to connect to the target with %s (%d)\n", nerin_swd_loader_statusString(status), status);
        loader.deinitialise();
        return false;
    }
    uint32_t steps = 0;
    status = loader.firmwareReloadInit(ramApp.data(), ramApp.size(), firmware.data(), firmware.size(), true, steps);
    if (status != DONE_OK) {
        std::printf("nerin_swd_loader_firmwareReloadInit() failed with %s (%d)\n",
                    nerin_swd_loader_statusString(status), status);
        loader.deinitialise();
        return false;
    }
    const uint32_t total = steps + 1;
    uint32_t step = 1;
    do {
        std::printf("%u/%u\n", step++, total);
        status = loader.firmwareReload();
    } while (status == IN_PROGRESS);
    // Disconnecting releases the chip to run its new firmware.
    loader.deinitialise();
    if (status != DONE_OK) {
        std::printf("Reload failed with %s (%d)\n", nerin_swd_loader_statusString(status), status);
        return false;
    }
    std::printf("Reload completed successfully\n");
    return true;
}

bool FirmwareCheck::waitForLink()
{
    for (int poll = 0; poll < m_timing.linkPolls; ++poll) {
        if (m_link.waitForConnection(m_timing.linkPollMs))
            return true;
    }
    return m_link.isConnected();
}

bool FirmwareCheck::checkCoprocessor()
{
    setInitConfigPin(false);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        m_link.startCommsThread();
        BuildIdent package;
        const bool havePackage = readBuildIdent(hostPath(coprocessorImage), coprocessorIdentOffset, package);
        if (havePackage)
            std::printf("Package Trevok fw version %d.%d%s %d\n", package.major, package.minor, betaText(package.build),
                        package.build & 0x7F);
        else
            std::printf("Failed to find fw version of packaged Trevok fw, assuming correct\n");

        bool reloadUsed = false;
        bool linkSeen = false;
        bool noChip = false;
        for (;;) {
            version_reply reply;
            bool versionRead = false;
            const bool linked = waitForLink();
            linkSeen = linkSeen || linked;
            if (!linked) {
                std::printf("Failed to connect to Trevok\n");
            } else if (!m_link.requestVersion(reply, m_timing.requestTimeoutMs)) {
                std::printf("Failed to send version request\n");
            } else {
                versionRead = true;
                std::printf("version_reply: %d.%d%s %d, comms %d, board_rev %d\n", reply.major, reply.minor,
                            betaText(reply.build), reply.build & 0x7F, reply.commsVersion, reply.boardRevision);
                m_link.keepVersionReply(reply);
            }
            if (versionRead) {
                if (reply.boardRevision > 7) {
                    std::printf("Found unknown board rev, not considering firmware reload\n");
                    return true;
                }
                const bool same = havePackage && reply.major == package.major && reply.minor == package.minor &&
                    reply.build == package.build;
                if (!havePackage || same) {
                    if (same)
                        std::printf("using correct trevok version\n");
                    std::printf("We are using comms version %d\n", CoprocessorLink::commsVersion());
                    if (reply.commsVersion == CoprocessorLink::commsVersion())
                        return true;
                    std::printf("MISMATCHED comms version, comms may not work, aborting\n");
                    break;
                }
                std::printf("reload required\n");
            }
            if (reloadUsed) {
                std::printf("Already re-programmed, aborting\n");
                break;
            }
            std::printf("Attempting a fw reload\n");
            if (!reloadFirmware(0, coprocessorRamApp, coprocessorImage, &noChip))
                break;
            // The comms thread keeps scanning and finds the restarted coprocessor.
            reloadUsed = true;
        }
        m_link.stopCommsThread();
        // Neither on its link nor on the serial-wire line: no coprocessor is fitted or powered,
        // and the further attempts (each waiting for the link) would only hold the start-up.
        if (noChip && !linkSeen) {
            std::printf("No Trevok answers on its link or on the serial-wire line, giving up\n");
            break;
        }
    }
    return false;
}

std::string FirmwareCheck::queryHdmi(QSerialPort &port)
{
    port.clear(QSerialPort::Input);
    port.write("v", 1);
    port.flush();
    std::string line;
    if (!port.waitForReadyRead(m_timing.serialReplyMs)) {
        std::printf("no reply from hdmi kinetis\n");
        return line;
    }
    QByteArray received = port.readAll();
    while (!received.contains('\n') && received.size() < 256 && port.waitForReadyRead(m_timing.serialReplyMs))
        received += port.readAll();
    const int end = received.indexOf('\n');
    line = received.left(end < 0 ? received.size() : end).toStdString();
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
        line.pop_back();
    if (line.empty())
        std::printf("no reply from hdmi kinetis\n");
    return line;
}

bool FirmwareCheck::checkHdmi()
{
    setInitConfigPin(true);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        uint8_t boardRevision = 0;
        if (!m_link.requestBoardRevision(boardRevision, m_timing.requestTimeoutMs)) {
            std::printf("Failed to send board rev request\n");
            continue;
        }
        if (boardRevision < 2) {
            std::printf("This board rev does not support HDMI Kinetis FW reload\n");
            continue;
        }
        const QString portName = hdmiControllerPort();
        QSerialPort port(portName);
        if (!port.open(QIODevice::ReadWrite) || !port.setBaudRate(QSerialPort::Baud115200) ||
            !port.setDataBits(QSerialPort::Data8) || !port.setParity(QSerialPort::NoParity) ||
            !port.setStopBits(QSerialPort::OneStop) || !port.setFlowControl(QSerialPort::NoFlowControl)) {
            std::printf("failed to open serial port %s\n", portName.toLocal8Bit().constData());
            continue;
        }
        BuildIdent package;
        const bool havePackage = readBuildIdent(hostPath(hdmiImage), hdmiIdentOffset, package);
        if (havePackage)
            std::printf("Package HDMI fw version %d.%d%s %d\n", package.major, package.minor, betaText(package.build),
                        package.build & 0x7F);
        else
            std::printf("Failed to find fw version of packaged HDMI fw, assuming correct\n");

        bool reloadUsed = false;
        for (;;) {
            const std::string line = queryHdmi(port);
            HdmiVersion running;
            bool parsed = false;
            if (!line.empty()) {
                std::printf("hdmi kinetis version: %s\n", line.c_str());
                parsed = parseHdmiVersion(line, running);
            }
            if (parsed) {
                m_link.keepHdmiFirmwareVersion(uint8_t(running.major), uint8_t(running.minor), uint8_t(running.build),
                                               boardRevision);
                // The build byte's bit 7 marks a beta package; the chip says so with ".BETA".
                const bool same = running.major == package.major && running.minor == package.minor &&
                    running.build == (package.build & 0x7F) && running.beta == bool(package.build & 0x80);
                if (!havePackage || same) {
                    if (same)
                        std::printf("using correct HDMI fw version\n");
                    return true;
                }
                std::printf("reload required\n");
            }
            if (reloadUsed) {
                std::printf("Already re-programmed, aborting\n");
                break;
            }
            std::printf("Attempting a fw reload\n");
            if (!reloadFirmware(1, hdmiRamApp, hdmiImage))
                break;
            reloadUsed = true;
            sleepMs(m_timing.hdmiSettleMs);
        }
    }
    return false;
}

bool FirmwareCheck::run(bool &coprocessorGood, bool &hdmiGood)
{
    coprocessorGood = checkCoprocessor();
    hdmiGood = checkHdmi();
    return coprocessorGood && hdmiGood;
}

bool CoprocessorLink::checkFirmware(bool &coprocessorGood, bool &hdmiGood)
{
    return FirmwareCheck(*this).run(coprocessorGood, hdmiGood);
}

std::array<uint8_t, 3> CoprocessorLink::firmwareVersion() const
{
    std::lock_guard<std::mutex> lock(m_versionLock);
    return {m_versionReply.major, m_versionReply.minor, m_versionReply.build};
}

std::array<uint8_t, 3> CoprocessorLink::hdmiFirmwareVersion() const
{
    std::lock_guard<std::mutex> lock(m_versionLock);
    return m_hdmiVersion;
}

version_reply CoprocessorLink::lastVersionReply() const
{
    std::lock_guard<std::mutex> lock(m_versionLock);
    return m_versionReply;
}

uint8_t CoprocessorLink::hdmiBoardRevision() const
{
    std::lock_guard<std::mutex> lock(m_versionLock);
    return m_hdmiBoardRevision;
}

void CoprocessorLink::keepVersionReply(const version_reply &reply)
{
    std::lock_guard<std::mutex> lock(m_versionLock);
    m_versionReply = reply;
}

void CoprocessorLink::keepHdmiFirmwareVersion(uint8_t major, uint8_t minor, uint8_t build, uint8_t boardRevision)
{
    std::lock_guard<std::mutex> lock(m_versionLock);
    m_hdmiVersion = {major, minor, build};
    m_hdmiBoardRevision = boardRevision;
}

} // namespace Hardware
