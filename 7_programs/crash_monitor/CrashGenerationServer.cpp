/*
 * Waits on a socket, in a thread of its own, for crash dump requests from a child process, writes
 * a minidump for an accepted one if dumps are on, and acknowledges it through a pipe that came
 * with the request. start() launches run(), which polls the socket together with a wake pipe and
 * hands messages to serveMessage(). stop() writes to the wake pipe and joins the thread; the
 * destructor calls it before closing the socket, which the object owns. The dump callback runs on
 * the server thread, not on the caller's.
 */
#include "crash_monitor/CrashGenerationServer.h"

#include "crash_monitor/MinidumpWriter.h"
#include "management_app_local/CrashDumpMessage.h"

#include <QDebug>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool isChildProcess(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (command) state ppid ...": the command may hold spaces and brackets, so the fields
    // start after the last closing bracket.
    const QByteArray text = stat.read(4096);
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skips the bracket and the space after it: "42 (a b) S 17 ..." gives "S" and "17", so the
    // parent's pid is fields[1].
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    bool ok = false;
    return fields.size() > 1 && fields[1].toInt(&ok) == getpid() && ok;
}

bool isThreadOfProcess(pid_t thread, pid_t pid)
{
    // A live thread is listed under its own process, as /proc/40/task/42 for thread 42 of process
    // 40, so an id from another process is not found.
    return thread > 0 && pid > 0 && QFile::exists(QStringLiteral("/proc/%1/task/%2").arg(pid).arg(thread));
}

CrashGenerationServer::CrashGenerationServer(int listenDescriptor, DumpCallback onDumpWritten, bool generateDumps,
                                             const QString &dumpDirectory)
    : m_descriptor(listenDescriptor),
      m_onDumpWritten(std::move(onDumpWritten)),
      m_generateDumps(generateDumps),
      m_dumpDirectory(dumpDirectory)
{ }

CrashGenerationServer::~CrashGenerationServer()
{
    stop();
    if (m_descriptor >= 0)
        close(m_descriptor);
}

bool CrashGenerationServer::start()
{
    if (m_thread.joinable())
        return true;
    const int on = 1;
    // SO_PASSCRED makes the kernel attach the sender's pid to each message; serveMessage() refuses
    // a message without it.
    if (m_descriptor < 0 || setsockopt(m_descriptor, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
        return false;
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        return false;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // The pipe stays open here; stop() closes it even though no thread runs.
        return false;
    }
    return true;
}

void CrashGenerationServer::stop()
{
    if (m_thread.joinable()) {
        const char byte = 0;
        (void)!write(m_wake[1], &byte, 1);
        // A dump being written is finished first. The callback runs on this thread, so it must not
        // call stop().
        m_thread.join();
    }
    for (int &end : m_wake) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

void CrashGenerationServer::run()
{
    for (;;) {
        pollfd waits[2] = {{m_descriptor, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // The wake pipe is looked at first, so a stop wins over a waiting message.
        if (ready < 0 || waits[1].revents)
            return;
        if (waits[0].revents & POLLIN)
            serveMessage();
        else if (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            break;
    }
    // The client's end is gone: wait for the stop only.
    pollfd wake{m_wake[0], POLLIN, 0};
    while (poll(&wake, 1, -1) < 0 && errno == EINTR) { }
}

void CrashGenerationServer::serveMessage()
{
    CrashDump::CrashDumpMessage message;
    iovec part{&message, sizeof message};
    alignas(cmsghdr) char control[512];
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got;
    do {
        // MSG_DONTWAIT keeps the thread from blocking here, where the wake pipe could not reach
        // it.
        got = recvmsg(m_descriptor, &header, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return;

    bool haveCredentials = false;
    ucred credentials{};
    int ackDescriptor = -1;
    for (cmsghdr *entry = CMSG_FIRSTHDR(&header); entry; entry = CMSG_NXTHDR(&header, entry)) {
        if (entry->cmsg_level != SOL_SOCKET)
            continue;
        if (entry->cmsg_type == SCM_CREDENTIALS && entry->cmsg_len >= CMSG_LEN(sizeof credentials)) {
            std::memcpy(&credentials, CMSG_DATA(entry), sizeof credentials);
            haveCredentials = true;
        } else if (entry->cmsg_type == SCM_RIGHTS) {
            // Every descriptor received is closed but the first, the acknowledgement pipe.
            const size_t count = (entry->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            // Where CMSG_LEN(0) is 16 and an int is 4 bytes, a cmsg_len of 24 gives two
            // descriptors.
            for (size_t i = 0; i < count; ++i) {
                int descriptor;
                std::memcpy(&descriptor, CMSG_DATA(entry) + i * sizeof(int), sizeof descriptor);
                if (ackDescriptor < 0)
                    ackDescriptor = descriptor;
                else
                    close(descriptor);
            }
        }
    }
    const bool truncated = header.msg_flags & (MSG_TRUNC | MSG_CTRUNC);
    // The pid is taken from the socket's credentials, not from the message body, and the thread
    // named in the message must belong to that pid.
    if (truncated || !CrashDump::isCrashDumpMessage(&message, size_t(got)) || !haveCredentials ||
        !isChildProcess(credentials.pid) || !isThreadOfProcess(message.crashingThread, credentials.pid)) {
        qDebug("Refused a crash dump request that is not from the application");
        if (ackDescriptor >= 0)
            close(ackDescriptor);
        return;
    }

    QString dumpPath;
    if (m_generateDumps) {
        const QString path = m_dumpDirectory + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
            QStringLiteral(".dmp");
        QString error;
        if (MinidumpWriter::write(path, credentials.pid, message, &error))
            dumpPath = path;
        else
            qDebug("Failed to write crash dump: %s", qPrintable(error));
    }
    // The callback first: once acknowledged, the process dies, and whoever watches its end must
    // already know that the crash has its dump.
    if (!dumpPath.isEmpty() && m_onDumpWritten)
        m_onDumpWritten(dumpPath);
    // Acknowledged even when dumps are off or the write failed; only the callback is skipped then.
    if (ackDescriptor >= 0) {
        const char byte = 1;
        (void)!write(ackDescriptor, &byte, 1);
        close(ackDescriptor);
    }
}
