/*
 * Forks a child that mounts a tmpfs in its own mount namespace, runs the given body on it and
 * sends one report back through a pipe: a kind byte, then the message. The parent gathers bytes
 * until the pipe closes or the deadline passes, reaps the child, and only then turns the bytes
 * into an outcome. The temporary folder used as mount point belongs to the parent and outlives the
 * child.
 */
#include "testing/PrivateTmpfs.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

// First byte of the child's report: what happened; the rest is the message.
constexpr char ReportPassed = 'P';
constexpr char ReportFailed = 'F';
constexpr char ReportUnavailable = 'U';

// A pipe may take only part of the text, so each round goes on after the bytes already taken; an
// error other than an interruption drops the rest.
void writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Leaves through _exit so that the forked copy neither runs the parent's exit handlers nor flushes
// stdio buffers inherited from it.
[[noreturn]] void reportAndExit(int reportFd, char kind, const std::string &message)
{
    writeAll(reportFd, std::string(1, kind) + message);
    ::_exit(0);
}

[[noreturn]] void childMain(int reportFd, const QByteArray &mountPoint, uint64_t sizeBytes,
                            const std::function<std::string(const QString &)> &body)
{
    auto report = [reportFd](char kind, const std::string &message) { reportAndExit(reportFd, kind, message); };
    if (::unshare(CLONE_NEWNS) != 0)
        report(ReportUnavailable, std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno));
    // The copied mounts may still propagate to the originals after unshare; this has to come
    // before the tmpfs mount to keep that one out of the host's table.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        report(ReportUnavailable, std::string("making / private: ") + std::strerror(errno));
    const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0755";
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        report(ReportUnavailable, std::string("mounting tmpfs: ") + std::strerror(errno));
    std::string failure;
    try {
        failure = body(QFile::decodeName(mountPoint));
    } catch (const std::exception &e) {
        failure = std::string("exception: ") + e.what();
    }
    // A body that returns "disk full" is reported as "Fdisk full", one that returns an empty text
    // as a lone "P".
    reportAndExit(reportFd, failure.empty() ? ReportPassed : ReportFailed, failure);
}

} // namespace

PrivateTmpfsRun runOnPrivateTmpfs(uint64_t sizeBytes, const std::function<std::string(const QString &)> &body,
                                  int timeoutMs)
{
    // The outcome starts as Unavailable, so the early returns below make RUN_ON_PRIVATE_TMPFS skip
    // the test rather than fail it.
    PrivateTmpfsRun result;
    QTemporaryDir mountPoint;
    if (!mountPoint.isValid()) {
        result.message = "no temporary folder for the mount point";
        return result;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        result.message = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    const QByteArray path = QFile::encodeName(mountPoint.path());
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        result.message = std::string("fork: ") + std::strerror(errno);
        return result;
    }
    if (child == 0) {
        ::close(fds[0]);
        childMain(fds[1], path, sizeBytes, body);
    }
    ::close(fds[1]);

    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    // End of file comes only when no process holds the write end, hence the parent closed its own
    // copy first. Reading precedes waitpid because a child whose message fills the pipe would
    // block in write and never end.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        const int ready = ::poll(&pfd, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }

    // A timeout outranks any part of a report that had already arrived.
    if (timedOut) {
        result.outcome = PrivateTmpfsRun::Outcome::Failed;
        result.message = "the child did not finish within " + std::to_string(timeoutMs) + " ms";
    } else if (report.empty()) {
        // Without even a kind byte the child died before reporting, for instance on a signal
        // raised in the body.
        result.outcome = PrivateTmpfsRun::Outcome::Failed;
        result.message = "the child ended without a report (status " + std::to_string(status) + ")";
    } else {
        result.message = report.substr(1);
        result.outcome = report[0] == ReportPassed ? PrivateTmpfsRun::Outcome::Passed
            : report[0] == ReportFailed            ? PrivateTmpfsRun::Outcome::Failed
                                                   : PrivateTmpfsRun::Outcome::Unavailable;
    }
    return result;
}

} // namespace testing_support
