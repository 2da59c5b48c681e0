// The program's entry: the crash-dump server argument, the console claim, and crashes that leave a
// dump in process and end the process by their signal (under the crash monitor's dump server:
// crash_monitor/tests).
#include "management_app_local/tests/LocalTestSupport.h"

#include "management_app_local/CrashDumpMessage.h"
#include "management_app_local/CrashHandler.h"
#include "management_app_local/ProgramEntry.h"

#include "hardware/ConsoleClaim.h"
#include "hardware/UnitSeams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A null argument means none at all (argc 1), which differs from an empty one (argc 2). The string
// copy provides the writable characters that argv requires and lives until the call has returned.
int crashServerDescriptorOf(const char *argument)
{
    char program[] = "corvane-app";
    std::string text = argument ? argument : "";
    char *argv[] = {program, argument ? text.data() : nullptr, nullptr};
    return crashServerDescriptor(argument ? 2 : 1, argv);
}

TEST(CrashServerArgument, OnlyAnOpenSocketNamedInDecimalIsTaken)
{
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets), 0);
    const int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    // Yields a number that was valid a moment ago but is closed now. No descriptor may be opened
    // between here and the checks, since the system could hand out the same number again.
    int closed = dup(file);
    close(closed);
    const std::string socketText = std::to_string(sockets[0]);
    const std::string fileText = std::to_string(file);
    const std::string closedText = std::to_string(closed);
    // With socket 7 these are " 7" and "7x", which a lenient number parser would read as 7. Both
    // must be refused although the socket is open.
    const std::string padded = " " + socketText;
    const std::string trailing = socketText + "x";

    // The twenty nines exceed even an unsigned 64-bit integer, so overflow must lead to -1 and not
    // to a wrapped descriptor number.
    const struct
    {
        const char *argument;
        int expected;
    } cases[] = {
        {nullptr, -1},
        {socketText.c_str(), sockets[0]},
        {"abc", -1}, // not a number: must not become standard input
        {"-1", -1},
        {closedText.c_str(), -1},
        {fileText.c_str(), -1}, // open, but no socket
        {padded.c_str(), -1},
        {trailing.c_str(), -1},
        {"99999999999999999999", -1},
        {"", -1},
    };
    for (const auto &row : cases)
        EXPECT_EQ(crashServerDescriptorOf(row.argument), row.expected) << (row.argument ? row.argument : "(none)");
    close(sockets[0]);
    close(sockets[1]);
    close(file);
}

// A console whose open or lock fails with the given errors.
class FailingConsole : public Hardware::ConsoleClaim
{
public:
    // An error of 0 lets that step succeed, so each failure can be tried separately.
    FailingConsole(int openError, int lockError) : m_openError(openError), m_lockError(lockError) { }
    int openConsole() override
    {
        // Sets errno and returns -1 as a system call would, so the caller can report the reason.
        if (m_openError) {
            errno = m_openError;
            return -1;
        }
        // A duplicate, so that closing the console leaves standard input open.
        return dup(STDIN_FILENO);
    }
    int lockSwitching(int) override
    {
        if (m_lockError) {
            errno = m_lockError;
            return -1;
        }
        return 0;
    }
    int setKeyboardLeds(int, unsigned long) override { return 0; }

private:
    int m_openError;
    int m_lockError;
};

void runWithConsole(int openError, int lockError)
{
    // Static because the installed seams keep a pointer to it. It takes its arguments from the
    // first call in a process only; that works here because each EXPECT_EXIT runs its statement in
    // a child process.
    static FailingConsole console(openError, lockError);
    Hardware::UnitSeams seams = Hardware::unitSeams();
    seams.console = &console;
    Hardware::installUnitSeams(seams);
    char program[] = "corvane-app";
    char *argv[] = {program, nullptr};
    // Has to end the process itself: if it returned, the death test would fail.
    runProgram(1, argv);
}

TEST(ProgramEntryDeathTest, AConsoleThatCannotBeClaimedEndsTheProgramWith255)
{
    EXPECT_EXIT(runWithConsole(EACCES, 0), ::testing::ExitedWithCode(255),
                "opening console \\(/dev/tty0\\): Permission denied");
    EXPECT_EXIT(runWithConsole(0, ENOTTY), ::testing::ExitedWithCode(255), "locking console \\(/dev/tty0/\\)");
}

TEST(ProgramEntry, TheSimulatedConsoleIsClaimed)
{
    EXPECT_TRUE(claimConsole());
}

// The status is the raw value from waitpid, to be read with WIFSIGNALED and WTERMSIG.
struct ChildResult
{
    int status = 0;
    std::string errorOutput;
};

// Runs the crashing child in the folder, with the server descriptor when given (>= 0).
ChildResult runCrashChild(const char *mode, const QString &folder, int serverDescriptor,
                          const std::function<void(pid_t)> &whileRunning = {})
{
    int errors[2];
    // Both ends close on exec, but the copy that dup2 makes on standard error does not inherit the
    // flag and stays open in the new program.
    if (pipe2(errors, O_CLOEXEC) != 0)
        return {};
    const std::string descriptorText = std::to_string(serverDescriptor);
    const std::string folderText = folder.toStdString();
    const pid_t child = fork();
    if (child == 0) {
        dup2(errors[1], STDERR_FILENO);
        // The dump is expected in the current folder. Failures before the child program runs exit
        // with 120 or 121, which the callers can tell from death by a signal.
        if (chdir(folderText.c_str()) != 0)
            _exit(120);
        if (serverDescriptor >= 0)
            fcntl(serverDescriptor, F_SETFD, 0);
        const char *arguments[] = {CRASH_DUMP_CHILD, mode, serverDescriptor >= 0 ? descriptorText.c_str() : nullptr,
                                   nullptr};
        execv(CRASH_DUMP_CHILD, const_cast<char **>(arguments));
        _exit(121);
    }
    // While the parent held its own write end, the read loop below would never see the end of the
    // output.
    close(errors[1]);
    if (whileRunning)
        whileRunning(child);
    ChildResult result;
    char buffer[256];
    ssize_t got;
    // Reads until the child's end is closed, and only then waits for it; waiting first could block
    // forever if the child filled the pipe.
    while ((got = read(errors[0], buffer, sizeof buffer)) > 0)
        result.errorOutput.append(buffer, size_t(got));
    close(errors[0]);
    waitpid(child, &result.status, 0);
    return result;
}

// Overflowing the stack touches memory that is not accessible, so it ends in SIGSEGV just as the
// null read does.
const struct CrashCase
{
    const char *mode;
    int signal;
} crashCases[] = {{"segv", SIGSEGV}, {"abort", SIGABRT}, {"overflow", SIGSEGV}};

TEST(CrashDumps, InProcessACrashLeavesADumpInTheCurrentFolderAndDiesByItsSignal)
{
    for (const CrashCase &row : crashCases) {
        SCOPED_TRACE(row.mode);
        // A fresh folder for each row, so that exactly one dump file can be expected.
        QTemporaryDir folder;
        // -1 passes no server descriptor, which makes the child write the dump itself.
        const ChildResult result = runCrashChild(row.mode, folder.path(), -1);
        ASSERT_TRUE(WIFSIGNALED(result.status)) << "status " << result.status;
        EXPECT_EQ(WTERMSIG(result.status), row.signal);
        EXPECT_NE(result.errorOutput.find("Internal crash dump generation"), std::string::npos);
        const QStringList dumps = QDir(folder.path()).entryList({QStringLiteral("*.dmp")}, QDir::Files);
        ASSERT_EQ(dumps.size(), 1);
        QFile dump(QDir(folder.path()).filePath(dumps.first()));
        ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
        const QByteArray bytes = dump.readAll();
        EXPECT_TRUE(bytes.startsWith("CORVDUMP"));
        // The message section: tag 1, the message's length, then the message itself.
        ASSERT_GE(size_t(bytes.size()), 16 + sizeof(CrashDump::CrashDumpMessage));
        // The 8 characters of "CORVDUMP" fill bytes 0 to 7, the two header words bytes 8 to 15,
        // and the message starts at byte 16. Copying avoids reading the words from a possibly
        // unaligned address.
        uint32_t header[2];
        std::memcpy(header, bytes.constData() + 8, sizeof header);
        EXPECT_EQ(header[0], 1u);
        ASSERT_EQ(header[1], sizeof(CrashDump::CrashDumpMessage));
        CrashDump::CrashDumpMessage message;
        std::memcpy(&message, bytes.constData() + 16, sizeof message);
        EXPECT_TRUE(CrashDump::isCrashDumpMessage(&message, sizeof message));
        EXPECT_EQ(message.signalNumber, row.signal);
        EXPECT_GT(message.crashingThread, 0);
    }
}

// Under the crash monitor's dump server: crash_monitor/tests (CrashServerTest).

TEST(CrashDumps, RemovingTheHandlerBringsBackTheEarlierAction)
{
    struct sigaction before
    { };
    // A null new action only queries the current one and changes nothing.
    sigaction(SIGSEGV, nullptr, &before);
    {
        // Default settings name no server, hence the in-process expectation. The end of this scope
        // destroys the handler, which must restore the action saved in before.
        CrashHandler handler{CrashHandlerSettings()};
        struct sigaction during
        { };
        sigaction(SIGSEGV, nullptr, &during);
        EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
        EXPECT_FALSE(handler.isOutOfProcess());
    }
    struct sigaction after
    { };
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
