/*
 * Decides whether the two coprocessors can be used, and reports whether their running firmware
 * matches the packaged images. The first chip is asked over the coprocessor link, which must be up
 * before the HDMI chip's turn, because that check reads the board revision over the same link
 * before it turns to the serial port. Packaged versions come from a marked section inside each
 * image, running ones from a reply struct or a text line, and both end up as FirmwareVersion
 * values to compare. A differing firmware version is only printed; failed communication, an
 * unsuitable board revision or another comms version makes a chip unusable.
 */
#include "hardware/FirmwareVersionCheck.h"

#include "hardware/CoprocessorLink.h"
#include "hardware/UnitSeams.h"
#include "os/threads/Clock.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace Hardware {

namespace {

// The last marker read starts at byte 152 and takes four bytes, which makes 156.
constexpr int64_t kBuildIdentBytes = 156;
constexpr int64_t kTrevokBuildIdentOffset = 0x410;
constexpr int64_t kHdmiBuildIdentOffset = 0x100;
const char kTrevokFirmware[] = "/usr/local/fw/trevok.bin";
const char kHdmiFirmware[] = "/usr/local/fw/hdmi_edid_manager.bin";
// Bounds what queryVersion collects: 64 bytes without a line end count as no reply.
constexpr int kHdmiLineBytes = 64;

// The bytes go through uint8_t because a plain char may be signed, and 0xAA would then spread its
// sign over the upper bits. The bytes 55 AA FF 00 give 0x00FFAA55.
uint32_t littleEndian32(const char *bytes)
{
    const auto *b = reinterpret_cast<const uint8_t *>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

const char *betaText(const FirmwareVersion &version)
{
    return version.beta() ? " beta" : "";
}

// The serial port of the HDMI microcontroller, raw at 115200 8N1 without flow control.
class SerialPort
{
public:
    // A bare name such as ttyS1 becomes /dev/ttyS1, while an absolute path is kept. A failure at
    // any step leaves the descriptor at -1, so callers must ask isOpen before a query.
    explicit SerialPort(const QString &name)
    {
        const QString path = name.startsWith('/') ? name : QStringLiteral("/dev/") + name;
        // O_NONBLOCK keeps the open from waiting for a carrier and lets reads return at once, so
        // poll alone does the waiting; O_NOCTTY keeps the port from becoming the controlling
        // terminal.
        m_descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_descriptor < 0)
            return;
        termios settings{};
        if (::tcgetattr(m_descriptor, &settings) != 0) {
            close();
            return;
        }
        ::cfmakeraw(&settings);
        ::cfsetispeed(&settings, B115200);
        ::cfsetospeed(&settings, B115200);
        // CSIZE is a mask over several bits and has to be cleared before CS8 is put in.
        settings.c_cflag &= tcflag_t(~(CSTOPB | PARENB | CRTSCTS | CSIZE));
        settings.c_cflag |= CS8 | CLOCAL | CREAD;
        if (::tcsetattr(m_descriptor, TCSANOW, &settings) != 0)
            close();
    }
    ~SerialPort() { close(); }
    // A copy would close the same descriptor a second time.
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    bool isOpen() const { return m_descriptor >= 0; }

    // Sends "v" and reads one line; empty when nothing (or no line end) came within waitMs.
    QByteArray queryVersion(int waitMs)
    {
        ::tcflush(m_descriptor, TCIFLUSH);
        // The flush before this drops input left from an earlier query, so that a late reply is
        // not read as the answer to this one.
        if (::write(m_descriptor, "v", 1) != 1)
            return {};
        ::tcdrain(m_descriptor);
        QByteArray line;
        // The deadline covers the whole line, not each byte, so a slow trickle of bytes cannot
        // extend the wait.
        const uint64_t deadline = monotonicMs() + uint64_t(waitMs);
        while (line.size() < kHdmiLineBytes) {
            const uint64_t now = monotonicMs();
            // Checked before the subtraction below, which is unsigned and would wrap once the
            // deadline has passed.
            if (now >= deadline)
                return {};
            pollfd readable{m_descriptor, POLLIN, 0};
            // A timeout, an error and an interrupted wait all go back to the deadline check, which
            // ends the loop.
            if (::poll(&readable, 1, int(deadline - now)) <= 0)
                continue;
            char byte = 0;
            const ssize_t count = ::read(m_descriptor, &byte, 1);
            if (count < 0 && errno != EAGAIN && errno != EINTR)
                return {};
            if (count != 1)
                continue;
            line.append(byte);
            if (byte == '\n')
                return line;
        }
        return {};
    }

private:
    // Resetting the descriptor makes a second call harmless, as when the destructor follows a
    // constructor that already closed the port.
    void close()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }

    int m_descriptor = -1;
};

// The version of the packaged firmware (a unit path), or none: then the chip's is taken as correct.
std::optional<FirmwareVersion> packagedVersion(const char *unitPath, int64_t offset, const char *chip)
{
    const std::optional<FirmwareVersion> version = readBuildIdentVersion(storageRoots().path(unitPath), offset);
    if (version)
        std::printf("Package %s fw version %d.%d%s %d\n", chip, version->major, version->minor, betaText(*version),
                    version->buildNumber());
    else
        std::printf("Failed to find fw version of packaged %s fw, assuming correct\n", chip);
    return version;
}

// Nothing here can reprogram a chip: the difference is reported and the chip runs on.
void reportMismatch(const char *chip, const FirmwareVersion &running, const FirmwareVersion &packaged)
{
    std::printf("%s fw %s differs from the packaged %s: reload required, but no reload is available; running on\n",
                chip, qPrintable(firmwareVersionText(running)), qPrintable(firmwareVersionText(packaged)));
}

} // namespace

// A beta of 1.4 with build number 5 reads "1.4 beta 5"; without the flag it is "1.4 5".
QString firmwareVersionText(const FirmwareVersion &version)
{
    return QStringLiteral("%1.%2%3 %4")
        .arg(version.major)
        .arg(version.minor)
        .arg(QString::fromLatin1(betaText(version)))
        .arg(version.buildNumber());
}

std::optional<FirmwareVersion> readBuildIdentVersion(const QString &path, int64_t offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("failed to open file %s\n", qPrintable(path));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // An image must hold the full section: with the offset 0x100 that is at least 256 + 156 = 412
    // bytes. A negative offset is refused first, as it would point before the data.
    if (offset < 0 || bytes.size() < offset + kBuildIdentBytes) {
        std::printf("failed to read entire buildident\n");
        return std::nullopt;
    }
    const char *section = bytes.constData() + offset;
    // Markers on both sides of the version bytes 144 to 146 must match, so an image with another
    // layout gives no version instead of arbitrary numbers.
    if (littleEndian32(section) != 0x00FFAA55 || littleEndian32(section + 4) != 0x55AAFF00 ||
        littleEndian32(section + 136) != 0x55AAFF00 || littleEndian32(section + 140) != 0x00FFAA55 ||
        littleEndian32(section + 148) != 0xA55A0FF0 || littleEndian32(section + 152) != 0x0FF0A55A) {
        std::printf("buildident section's magics don't match\n");
        return std::nullopt;
    }
    FirmwareVersion version;
    version.major = uint8_t(section[144]);
    version.minor = uint8_t(section[145]);
    version.build = uint8_t(section[146]);
    return version;
}

// Takes "major.minor.build" with an optional ".BETA" and a line end. "2.5.12.BETA\r\n" gives 2, 5
// and 12 | 0x80 = 0x8C; without the suffix the build is 0x0C.
std::optional<FirmwareVersion> parseHdmiVersionLine(const QByteArray &line)
{
    QByteArray text = line;
    if (!text.endsWith('\n'))
        return std::nullopt;
    text.chop(1);
    if (text.endsWith('\r'))
        text.chop(1);
    // The suffix has to go before the split, where it would count as a fourth field.
    const bool beta = text.endsWith(".BETA");
    if (beta)
        text.chop(5);
    const QList<QByteArray> fields = text.split('.');
    if (fields.size() != 3)
        return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; i++) {
        bool ok = false;
        numbers[i] = fields[i].toInt(&ok);
        // toInt takes a leading sign, so signs are refused here. The build stops at 0x7F because
        // bit 7 carries the beta flag: "1.2.128" gives no version.
        if (!ok || fields[i].isEmpty() || fields[i].startsWith('+') || fields[i].startsWith('-') ||
            numbers[i] > (i == 2 ? 0x7F : 0xFF))
            return std::nullopt;
    }
    FirmwareVersion version;
    version.major = uint8_t(numbers[0]);
    version.minor = uint8_t(numbers[1]);
    version.build = uint8_t(numbers[2] | (beta ? 0x80 : 0));
    return version;
}

bool VersionComparingCheck::check(CoprocessorLink &link, bool &coprocessorUsable, bool &hdmiCoprocessorUsable)
{
    coprocessorUsable = checkCoprocessor(link);
    // A failed first check has stopped the link's thread, so the HDMI chip is then not asked and
    // counts as unusable.
    hdmiCoprocessorUsable = coprocessorUsable && checkHdmiCoprocessor(link);
    std::fflush(stdout);
    return coprocessorUsable && hdmiCoprocessorUsable;
}

// On success the comms thread is left running for the HDMI check and later use; each failure falls
// through to the end, which stops it.
bool VersionComparingCheck::checkCoprocessor(CoprocessorLink &link)
{
    link.startCommsThread();
    const std::optional<FirmwareVersion> packaged = packagedVersion(kTrevokFirmware, kTrevokBuildIdentOffset, "Trevok");

    // Waits at most ConnectPolls times ConnectPollMs and stops as soon as the link is up; the test
    // below tells the two endings apart.
    for (int poll = 0; poll < ConnectPolls && !link.isConnected(); poll++)
        sleepMs(ConnectPollMs);
    version_reply reply;
    if (!link.isConnected()) {
        std::printf("Failed to connect to Trevok\n");
    } else if (!link.requestVersion(reply, ReplyTimeoutMs)) {
        std::printf("Failed to send version request\n");
    } else {
        const FirmwareVersion running{reply.major, reply.minor, reply.build};
        std::printf("version_reply: %d.%d%s %d, comms %d, board_rev %d\n", running.major, running.minor,
                    betaText(running), running.buildNumber(), reply.commsVersion, reply.boardRevision);
        // This return comes before both comparisons, so such a board is accepted whatever its
        // firmware and comms versions.
        if (reply.boardRevision > UnknownBoardRevisionAbove) {
            std::printf("Found unknown board rev, not considering firmware reload\n");
            return true;
        }
        if (!packaged || *packaged == running)
            std::printf("using correct trevok version\n");
        else
            reportMismatch("Trevok", running, *packaged);
        std::printf("We are using comms version %d\n", CommsVersion);
        // Only the comms version decides here; a firmware mismatch reported above still ends in
        // success when it agrees.
        if (reply.commsVersion == CommsVersion)
            return true;
        std::printf("MISMATCHED comms version, comms may not work, aborting\n");
    }
    link.stopCommsThread();
    return false;
}

// Unlike checkCoprocessor, a failure here leaves the comms thread running, since the first chip
// has already been found usable.
bool VersionComparingCheck::checkHdmiCoprocessor(CoprocessorLink &link)
{
    uint8_t boardRevision = 0;
    if (!link.requestBoardRevision(boardRevision, ReplyTimeoutMs)) {
        std::printf("Failed to send board rev request\n");
        return false;
    }
    if (boardRevision < FirstHdmiBoardRevision) {
        std::printf("This board rev does not support HDMI Kinetis FW reload\n");
        return false;
    }
    SerialPort port(hdmiControllerPort());
    if (!port.isOpen()) {
        std::printf("failed to open serial port %s\n", qPrintable(hdmiControllerPort()));
        return false;
    }
    const std::optional<FirmwareVersion> packaged = packagedVersion(kHdmiFirmware, kHdmiBuildIdentOffset, "HDMI");

    // An empty reply and a line that does not parse each use up one try; the first line that
    // parses ends the loop with success, even when its version differs.
    for (int query = 0; query < HdmiQueries; query++) {
        const QByteArray line = port.queryVersion(HdmiReplyWaitMs);
        if (line.isEmpty()) {
            std::printf("no reply from hdmi kinetis\n");
            continue;
        }
        // The text has no line end of its own because a line that is not empty still carries the
        // one it was read with.
        std::printf("hdmi kinetis version: %s", line.constData());
        const std::optional<FirmwareVersion> running = parseHdmiVersionLine(line);
        if (!running)
            continue;
        // The beta flag is compared with the ".BETA" suffix, the build number with bits 0-6.
        if (!packaged || *packaged == *running)
            std::printf("using correct HDMI fw version\n");
        else
            reportMismatch("HDMI", *running, *packaged);
        return true;
    }
    return false;
}

} // namespace Hardware
