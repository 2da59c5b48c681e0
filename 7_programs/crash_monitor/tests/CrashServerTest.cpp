// The crash-dump server with the application's real crash-dump client: the client hands the crash
// over, the server writes the minidump and acknowledges, and the client's process dies by its
// signal. Messages that do not come from a child of the server's process are refused.
#include "crash_monitor/CrashGenerationServer.h"
#include "crash_monitor/Minidump.h"
#include "management_app_local/CrashDumpMessage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected pair of sequenced-packet sockets, so each crash message arrives whole. Both ends
// stay -1 when the pair cannot be made, which the tests check through server. The destructor
// closes only the client end; the server end's number goes to CrashGenerationServer.
struct Channel
{
    int server = -1;
    int client = -1;
    Channel()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0) {
            server = ends[0];
            client = ends[1];
        }
    }
    ~Channel()
    {
        if (client >= 0)
            close(client);
    }
};

// Collects the dump paths under a mutex, so the callback may run on another thread than the test.
// The callback holds this, so a recorder has to be declared before its server and thereby outlive
// it.
class DumpRecorder
{
public:
    CrashGenerationServer::DumpCallback callback()
    {
        return [this](const QString &path) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_paths << path;
        };
    }
    QStringList paths()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths;
    }

private:
    std::mutex m_mutex;
    QStringList m_paths;
};

// Copies four bytes in host byte order from an offset that need not be aligned. An offset outside
// the bytes gives 0, so a cut dump fails an expectation instead of being read past its end: of 32
// bytes, offset 28 is read and 29 gives 0.
uint32_t read32(const QByteArray &bytes, int offset)
{
    uint32_t value = 0;
    if (offset >= 0 && offset + 4 <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

TEST(CrashServer, WritesTheMinidumpOfACrashedChildAndTheChildDiesByItsSignal)
{
    QTemporaryDir dumps;
    Channel channel;
    ASSERT_GE(channel.server, 0);
    DumpRecorder recorder;
    CrashGenerationServer server(channel.server, recorder.callback(), true, dumps.path());
    ASSERT_TRUE(server.start());

    // The pair was made close-on-exec. Clearing the flag on the client end lets it survive into
    // the child under the same number, which is the child's first argument; the server end stays
    // out of the child.
    fcntl(channel.client, F_SETFD, 0);
    QTemporaryDir childFolder;
    QProcess child;
    child.setWorkingDirectory(childFolder.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QStringLiteral(CRASH_MONITOR_CHILD),
        {QString::number(channel.client), QStringLiteral("lines"), QStringLiteral("2"), QStringLiteral("segv")});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("Registered with crash dump server"))) << qPrintable(output);

    // With a server the client writes no dump of its own.
    EXPECT_TRUE(QDir(childFolder.path()).entryList({QStringLiteral("*.dmp")}, QDir::Files).isEmpty());
    // Stops the test here unless there is exactly one path, since first() needs a list that is not
    // empty.
    ASSERT_EQ(recorder.paths().size(), 1);
    const QString path = recorder.paths().first();
    EXPECT_EQ(QFileInfo(path).dir().path(), dumps.path());
    EXPECT_TRUE(path.endsWith(QStringLiteral(".dmp")));
    QFile dump(path);
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray bytes = dump.readAll();
    // Header: signature, version, stream count, directory.
    EXPECT_EQ(read32(bytes, 0), Minidump::Signature);
    EXPECT_EQ(read32(bytes, 4) & 0xFFFF, Minidump::Version);
    const uint32_t streams = read32(bytes, 8);
    const uint32_t directory = read32(bytes, 12);
    QList<uint32_t> types;
    uint32_t exception = 0;
    for (uint32_t i = 0; i < streams; ++i) {
        // An entry holds the stream's type at 0 and its file offset at 8. With a directory at 32
        // and entries of 12 bytes, entry 2 starts at 56 and its stream offset is read at 64.
        const int entry = int(directory + i * Minidump::DirectoryEntryBytes);
        types << read32(bytes, entry);
        if (types.last() == Minidump::ExceptionStream)
            exception = read32(bytes, entry + 8);
    }
    for (uint32_t type : {Minidump::ThreadListStream, Minidump::ModuleListStream, Minidump::MemoryListStream,
                          Minidump::ExceptionStream, Minidump::SystemInfoStream})
        EXPECT_TRUE(types.contains(type)) << type;
    ASSERT_NE(exception, 0u);
    // The exception stream begins with the thread id and four bytes of padding, so the code, on
    // Linux the signal number, is at 8.
    EXPECT_EQ(read32(bytes, int(exception) + 8), uint32_t(SIGSEGV));
}

TEST(CrashServer, AMessageFromAProcessThatIsNoChildIsRefusedAndNotAcknowledged)
{
    QTemporaryDir dumps;
    Channel channel;
    ASSERT_GE(channel.server, 0);
    DumpRecorder recorder;
    CrashGenerationServer server(channel.server, recorder.callback(), true, dumps.path());
    ASSERT_TRUE(server.start());

    // This process sends for itself: its credentials are right, but it is not the server's child.
    CrashDump::CrashDumpMessage message;
    message.crashingThread = getpid();
    message.signalNumber = SIGSEGV;
    int ack[2];
    ASSERT_EQ(pipe2(ack, O_CLOEXEC), 0);
    iovec part{&message, sizeof message};
    // Room for two control messages, aligned for their headers. It is zeroed because CMSG_NXTHDR
    // may look at the length field of the header that is still to be filled.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(sizeof(int))] = {};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr *credentials = CMSG_FIRSTHDR(&header);
    credentials->cmsg_level = SOL_SOCKET;
    credentials->cmsg_type = SCM_CREDENTIALS;
    credentials->cmsg_len = CMSG_LEN(sizeof(ucred));
    // The kernel checks these values against the sender, and without privileges a process can only
    // pass its own.
    const ucred own{getpid(), getuid(), getgid()};
    std::memcpy(CMSG_DATA(credentials), &own, sizeof own);
    cmsghdr *rights = CMSG_NXTHDR(&header, credentials);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    // The message carries the pipe's write end; the receiver gets a descriptor of its own for it.
    std::memcpy(CMSG_DATA(rights), &ack[1], sizeof(int));
    ASSERT_EQ(sendmsg(channel.client, &header, MSG_NOSIGNAL), ssize_t(sizeof message));
    // The pipe reports its end only when no write end is open, so this copy must go before the
    // wait below.
    close(ack[1]);

    // The server closes the pipe without the acknowledgement byte.
    pollfd wait{ack[0], POLLIN, 0};
    // A closed write end also wakes poll, as POLLHUP, though only POLLIN is asked for; a server
    // that neither answers nor closes fails the test after 60 seconds.
    ASSERT_EQ(poll(&wait, 1, 60000), 1);
    char byte = 0;
    // 0 is the end of the pipe; an acknowledgement byte would make it 1.
    EXPECT_EQ(read(ack[0], &byte, 1), 0);
    close(ack[0]);
    EXPECT_TRUE(recorder.paths().isEmpty());
    EXPECT_TRUE(QDir(dumps.path()).entryList(QDir::Files).isEmpty());
}

TEST(CrashServer, ChildrenAndTheirThreadsAreTold)
{
    EXPECT_FALSE(isChildProcess(getpid()));
    EXPECT_FALSE(isChildProcess(0));
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const pid_t pid = pid_t(child.processId());
    EXPECT_TRUE(isChildProcess(pid));
    // A process's main thread has the process id as its thread id.
    EXPECT_TRUE(isThreadOfProcess(pid, pid));
    EXPECT_FALSE(isThreadOfProcess(getpid(), pid));
    child.kill();
    child.waitForFinished();
}

} // namespace
