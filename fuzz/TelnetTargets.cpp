// Target of the telnet server's line handling: any bytes from a client, fed to one session once
// whole and once split at points the input picks, with the commands run through the controller
// over the recording registry of the controller's tests. Both transcripts must be equal, and no
// more replies may come than lines (and over-long lines) were sent.

#include "FuzzTarget.h"

#include "ControllerRegistry.h"

#include "remote_api/controller/LoginLockOut.h"
#include "servers/TelnetSession.h"
#include "servers/TextCommandLine.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/OperationInput.h"

#include "os/threads/WaitClock.h"

#include <QCryptographicHash>

namespace fuzz {
namespace {

struct Transcript
{
    QByteArray written;
    int writes = 0;
    int closes = 0;
};

// The first input byte: bit 0 asks for a password ("secret"), the other bits seed the split sizes.
Transcript runSession(const QByteArray &bytes, bool password, int splitSeed)
{
    remote_test::installTestRegistry();
    RemoteIoController controller({});
    ManualWaitClock clock;
    LoginLockOut lockOut(clock);
    Transcript transcript;
    TelnetSession::Hooks hooks;
    hooks.runCommand = [&controller](const QString &line) {
        return runTextCommandLine(controller, line, RemoteApi::ServerKind::Telnet, 0);
    };
    hooks.passwordRequired = [password] { return password; };
    hooks.checkDigest = [](const QByteArray &digest) {
        return sameDigest(digest, QCryptographicHash::hash("secret", QCryptographicHash::Md5));
    };
    hooks.write = [&transcript](const QByteArray &written) {
        transcript.written += written;
        ++transcript.writes;
    };
    hooks.close = [&transcript] { ++transcript.closes; };
    TelnetSession session(std::move(hooks), lockOut, "10.0.0.1");
    session.greet(QStringLiteral("10.0.0.1"));
    if (splitSeed < 0) {
        session.receive(bytes);
    } else {
        int at = 0;
        int step = 0;
        while (at < bytes.size()) {
            const int size = 1 + (quint8(bytes[(at + step) % bytes.size()]) + splitSeed * step) % 61;
            session.receive(bytes.mid(at, size));
            at += size;
            ++step;
        }
    }
    if (session.heldBytes() > TelnetSession::MaxLineBytes + 61)
        fail("a session held more than one line");
    return transcript;
}

void runLines(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    const QByteArray bytes = bytesOf(data + 1, size - 1);
    const bool password = data[0] & 1;
    const Transcript whole = runSession(bytes, password, -1);
    const Transcript split = runSession(bytes, password, data[0] >> 1);
    if (whole.written != split.written || whole.writes != split.writes || whole.closes != split.closes)
        fail("the replies depend on how the bytes were split");
    if (whole.closes > 1)
        fail("a session closed twice");
    // The greeting, then at most one reply per line feed and per line too long.
    if (whole.writes > 1 + bytes.count('\n') + bytes.size() / TelnetSession::MaxLineBytes + 1)
        fail("more replies than lines");
}

NamedInput lines(const char *name, char flags, const QByteArray &text)
{
    return {QString::fromLatin1(name), QByteArray(1, flags) + text};
}

const char zeroAndUtf8[] = "set system/processor-name=caf\xc3\xa9\0x\n\n";

std::vector<NamedInput> linesSeeds()
{
    return {
        lines("commands", 6, "get system/uptime\r\nset override/blackout enabled=true\nlist output\n"),
        lines("partial", 8, "get output/network/bit-depth\nset system/proc"),
        lines("subscribe", 2, "subscribe devices/statistics\nunsubscribe devices/statistics\n"),
        lines("login", 3, "get system/uptime\nlogin wrong\nlogin secret\nget system/uptime\n"),
        lines("locked", 5, "login a\nlogin b\nlogin c\nlogin secret\n"),
        lines("zero-and-utf8", 0, QByteArray(zeroAndUtf8, sizeof zeroAndUtf8 - 1)),
    };
}

std::vector<NamedInput> linesRegressions()
{
    return {
        lines("over-long", 4, QByteArray(TelnetSession::MaxLineBytes + 1, 'x') + "\nget system/uptime\n"),
    };
}

} // namespace

std::vector<Target> telnetTargets()
{
    return {{"telnet-lines", runLines, linesSeeds, linesRegressions}};
}

} // namespace fuzz
