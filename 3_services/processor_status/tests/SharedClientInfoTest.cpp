/*
 * Checks the life of the shared memory segment that hands crash information to another program:
 * creation, a second holder, removal, refusal of a wrong size, and survival of a killed holder.
 * The last test starts a separate reader program and compares what it prints with what was stored
 * here. Each test works on a key of its own, since a segment belongs to the whole system and not
 * to the process. Failures are observed through Qt debug messages, which DebugCapture collects.
 */
#include "processor_status/SharedClientInfo.h"

#include <QProcess>
#include <QSharedMemory>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A random key keeps parallel runs apart, and a segment left by an aborted run cannot be picked up
// by the next.
QString uniqueKey()
{
    return QStringLiteral("CorvaneTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Global because a Qt message handler is a plain function pointer and cannot carry an object.
QStringList debugMessages;

void recordDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        debugMessages << message;
}

// Starts with an empty list and puts the previous handler back in the destructor, so that also
// happens when an ASSERT leaves the test early.
struct DebugCapture
{
    DebugCapture()
    {
        debugMessages.clear();
        previous = qInstallMessageHandler(recordDebug);
    }
    ~DebugCapture() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

// Clears the field first, then copies at most N - 1 characters, so the text ends in a NUL even
// when cut: a field of 8 keeps 7 characters.
template<size_t N> void store(char (&field)[N], const char *text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

} // namespace

TEST(SharedClientInfoTest, CreatedZeroFilledAttachedWithItsContentGoneAfterTheLastDetach)
{
    const QString key = uniqueKey();
    {
        QSharedMemory first(key);
        auto *data = static_cast<char *>(attachSharedClientInfo(first, int(SharedClientInfo::Size)));
        ASSERT_TRUE(data);
        EXPECT_EQ(QByteArray(data, int(SharedClientInfo::Size)), QByteArray(int(SharedClientInfo::Size), '\0'));
        EXPECT_EQ(attachSharedClientInfo(first, int(SharedClientInfo::Size)), data) << "attached: the same data";
        // Byte 1262 is the product type inside the processor status, as the check through the
        // second holder confirms.
        data[1262] = 9;

        // A second holder (the application after the crash monitor) keeps what is there.
        auto second = openSharedClientInfo(key);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->processorStatus.productType, 9);
    }
    // Both holders went out of scope at the brace above, so attaching must find nothing.
    QSharedMemory probe(key);
    EXPECT_FALSE(probe.attach()) << "no segment of the key after the last holder detached";
}

TEST(SharedClientInfoTest, ShortStaleSegmentIsRefused)
{
    const QString key = uniqueKey();
    QSharedMemory stale(key);
    ASSERT_TRUE(stale.create(100));
    std::memset(stale.data(), 0x5A, 100);

    DebugCapture capture;
    QSharedMemory memory(key);
    EXPECT_EQ(attachSharedClientInfo(memory, int(SharedClientInfo::Size)), nullptr);
    EXPECT_FALSE(memory.isAttached());
    EXPECT_EQ(openSharedClientInfo(key), nullptr);
    // One message for each of the two refused attempts.
    ASSERT_EQ(debugMessages.size(), 2);
    EXPECT_EQ(
        debugMessages[0],
        QStringLiteral("Failed to attach SharedClientInfo shared memory: %1").arg(int(QSharedMemory::InvalidSize)));
    EXPECT_EQ(QByteArray(static_cast<const char *>(stale.constData()), 100), QByteArray(100, 0x5A))
        << "nothing was written into it";
}

TEST(SharedClientInfoTest, FailedCreationGivesItsDebugTextAndNull)
{
    DebugCapture capture;
    QSharedMemory memory(uniqueKey());
    // A negative size cannot be created, which forces the failure without touching system limits.
    EXPECT_EQ(attachSharedClientInfo(memory, -1), nullptr);
    ASSERT_EQ(debugMessages.size(), 1);
    EXPECT_TRUE(debugMessages[0].startsWith(QStringLiteral("Failed to create SharedClientInfo shared memory: ")))
        << debugMessages[0].toStdString();
}

// The holder dies without detaching: the segment stays, and the next program attaches it with the
// content the holder left.
TEST(SharedClientInfoTest, SegmentSurvivesASigkilledHolder)
{
    const QString key = uniqueKey();
    // The child reports over this pipe once its data is stored, so the kill cannot come too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto info = openSharedClientInfo(key);
        if (info) {
            store(info->projectWorkingFolder, "/mnt/wf/show");
            info->crashRestartTimeout = 30;
        }
        const char state = info ? 'y' : 'n';
        (void)!write(ready[1], &state, 1);
        // The child must not return: it would run destructors, which detach, and go on with the
        // test program's other tests.
        for (;;)
            pause();
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'y');
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    close(ready[0]);
    close(ready[1]);

    // Attaches with no other holder alive, so these values can only come from what the child
    // stored.
    auto info = openSharedClientInfo(key);
    ASSERT_TRUE(info);
    EXPECT_STREQ(info->projectWorkingFolder, "/mnt/wf/show");
    EXPECT_EQ(info->crashRestartTimeout, 30u);
}

// A second program attaches the segment like the crash reporter will and reads its fields.
TEST(SharedClientInfoTest, ReadByASecondProcessLikeTheCrashReporter)
{
    const QString key = uniqueKey();
    auto info = openSharedClientInfo(key);
    ASSERT_TRUE(info);
    info->showCrashDialog = 1;
    info->crashRestartTimeout = 30;
    info->softwareVersion = SoftwareVersion(3, 6, 1);
    store(info->buildRevision, "abc1234");
    store(info->productName, "Corvane");
    store(info->crashDumpDirectory, "/data/crash_dumps");
    store(info->projectWorkingFolder, "/mnt/wf/show");
    const QUuid uuid = QUuid::createUuid();
    std::memcpy(info->projectUuid, uuid.toRfc4122().constData(), 16);
    // A new segment is all zeros, and family 0 is Casko; assigning a default record sets "no
    // family" and the other defaults that are not 0.
    info->processorStatus = ProcessorStatus();
    info->processorStatus.productType = 9;
    info->processorStatus.setSerialNumber(QStringLiteral("OR-77"));

    QProcess reader;
    reader.start(QStringLiteral(CRASH_READER_PROGRAM), {key});
    ASSERT_TRUE(reader.waitForFinished(10000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString output = QString::fromUtf8(reader.readAllStandardOutput());
    // The XML follows the fields in the same output, so its declaration marks where they end.
    const QString fields = output.left(output.indexOf(QStringLiteral("<?xml")));
    EXPECT_EQ(fields.toStdString(),
              QStringLiteral("showCrashDialog=1\n"
                             "crashRestartTimeout=30\n"
                             "productType=9\n"
                             "softwareVersion=3.6.1\n"
                             "buildRevision=abc1234\n"
                             "crashDumpDirectory=/data/crash_dumps\n"
                             "projectWorkingFolder=/mnt/wf/show\n"
                             "projectUuid=%1\n"
                             "suppressProcessorStatus=0\n"
                             "productName=Corvane\n")
                  .arg(uuid.toString(QUuid::WithoutBraces))
                  .toStdString());
    EXPECT_TRUE(output.contains(QStringLiteral("<ProductType>Orlen</ProductType>"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("<SerialNumber>OR-77</SerialNumber>")));

    QProcess absent;
    // No one holds this key. The exit status 0 shows that a missing segment is created and is not
    // an error.
    absent.start(QStringLiteral(CRASH_READER_PROGRAM), {uniqueKey()});
    ASSERT_TRUE(absent.waitForFinished(10000));
    EXPECT_EQ(absent.exitCode(), 0) << "a reader alone creates the segment";
}
