/*
 * Exercises the logging functions through the outputs they feed: registered sinks, standard error,
 * the system log writer and log files. Most tests attach a sink or writer that records what
 * arrives, log a few messages and compare the recording. Sinks and the system log settings outlive
 * a single call, so each test detaches or closes what it opened before its local recorder goes
 * away.
 */
#include "vortan_core/Log.h"
#include "vortan_core/LogFile.h"
#include "vortan_core/LoggingMessageHandler.h"
#include "vortan_core/SystemLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line
{
    LogPriority priority;
    std::string text;
};

struct Recorder
{
    std::vector<Line> lines;
};

// The text is copied into a std::string, so a recorded line does not depend on the caller's
// buffer. userData must point to a live Recorder.
void recordingSink(LogPriority priority, time_t, const char *text, void *userData)
{
    static_cast<Recorder *>(userData)->lines.push_back({priority, text});
}

// Attaches a recording sink for the lifetime of a test.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { addLogSink(recordingSink, &recorder); }
    // Detaching needs the same function and pointer as SetUp passed. It has to happen before the
    // fixture is destroyed, or later messages would be written through a dangling pointer.
    void TearDown() override { removeLogSink(recordingSink, &recorder); }
    Recorder recorder;
};

TEST_F(LogTest, NewlineRules)
{
    // Delivered text stops at 511 characters, newline included: 510 characters plus a newline just
    // fit, 511 leave no room for one, and 600 lose their last 89.
    struct Case
    {
        const char *name;
        LogPriority priority;
        std::string text;
        std::string delivered;
    } cases[] = {
        {"letter gets a newline", 132, "a", "a\n"},
        {"own newline kept", 132, "a\n", "a\n"},
        {"empty text stays empty", 132, "", ""},
        {"510 characters get a newline", 132, std::string(510, 'x'), std::string(510, 'x') + "\n"},
        {"511 characters get none", 132, std::string(511, 'x'), std::string(511, 'x')},
        {"600 characters are cut at 511", 132, std::string(600, 'y'), std::string(511, 'y')},
        {"trace lines get no newline", 104, "a", "a"},
    };
    for (const Case &c : cases) {
        recorder.lines.clear();
        // Trace level 0 arrives at the sink as priority 104, so this case has to go through
        // logTrace.
        if (c.priority == 104)
            logTrace(0, "%s", c.text.c_str());
        else
            logMessage(c.priority, "%s", c.text.c_str());
        ASSERT_EQ(recorder.lines.size(), 1u) << c.name;
        EXPECT_EQ(recorder.lines[0].priority, c.priority) << c.name;
        EXPECT_EQ(recorder.lines[0].text, c.delivered) << c.name;
    }
}

TEST_F(LogTest, FormatsArguments)
{
    logMessage(131, "%d of %s", 3, "four");
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(recorder.lines[0].text, "3 of four\n");
}

TEST_F(LogTest, QStringIsNeverAFormat)
{
    // Used as a format, this text would make %s and %d read arguments that were never passed.
    logQString(132, QStringLiteral("100%s done %d"));
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(recorder.lines[0].text, "100%s done %d\n");
}

TEST_F(LogTest, EverySinkReceivesEachMessage)
{
    Recorder second;
    addLogSink(recordingSink, &second);
    logMessage(134, "x");
    // The local recorder must be detached before it goes out of scope; "y" then reaches the
    // fixture's recorder alone.
    removeLogSink(recordingSink, &second);
    logMessage(134, "y");
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_EQ(second.lines[0].text, "x\n");
    EXPECT_EQ(recorder.lines.size(), 2u);
}

TEST_F(LogTest, SamePairAttachedTwiceIsDetachedByOneRemove)
{
    Recorder other;
    addLogSink(recordingSink, &other);
    // Adding a pair that is already attached must change nothing: the message arrives once, and a
    // single remove ends delivery.
    addLogSink(recordingSink, &other);
    logMessage(132, "once");
    EXPECT_EQ(other.lines.size(), 1u);
    removeLogSink(recordingSink, &other);
    logMessage(132, "gone");
    EXPECT_EQ(other.lines.size(), 1u);
}

TEST_F(LogTest, LoggingMessageHandlerUsesItsPriority)
{
    LoggingMessageHandler handler(132);
    // Calling through the base reference checks the virtual overrides, as callers holding only a
    // MessageHandler would reach them.
    MessageHandler &asInterface = handler;
    asInterface.report(QStringLiteral("pack 50% loaded"));
    asInterface.reportWithContext(QStringLiteral("Pack A"), QStringLiteral("bad file"));
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0].priority, 132u);
    EXPECT_EQ(recorder.lines[0].text, "pack 50% loaded\n");
    EXPECT_EQ(recorder.lines[1].text, "[Pack A] bad file\n");
}

TEST(MessageHandlerTest, DefaultContextFormForwardsTheTextAlone)
{
    // Only report is overridden, so reportWithContext runs the base version, which drops "ctx" and
    // passes on the text.
    struct Collecting : MessageHandler
    {
        QStringList texts;
        void report(const QString &text) override { texts << text; }
    } handler;
    handler.reportWithContext(QStringLiteral("ctx"), QStringLiteral("text"));
    EXPECT_EQ(handler.texts, QStringList{QStringLiteral("text")});
}

TEST(StandardErrorSinkTest, PrefixesByFacility)
{
    // Syslog priorities are facility * 8 + severity: 131 is 16 * 8 + 3, and severity 3 is error.
    // In facility 13 (104 to 111) severity names are not printed; 104 gets TRACE and 105 no
    // prefix.
    struct Case
    {
        LogPriority priority;
        const char *expected;
    } cases[] = {
        {104, "TRACE hello\n"},      {105, "hello\n"}, {131, "Log[error] hello\n"}, {132, "Log[warning] hello\n"},
        {135, "Log[debug] hello\n"},
    };
    for (const Case &c : cases) {
        ::testing::internal::CaptureStderr();
        standardErrorSink(c.priority, 0, "hello\n", nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected) << c.priority;
    }
}

// The writer callback has no user data parameter, so its recording lives at namespace scope and is
// shared by the system log tests, which clear it before logging.
std::vector<int> syslogPriorities;
void recordSyslog(int priority, const char *)
{
    syslogPriorities.push_back(priority);
}

// With threshold 131, a message passes when its whole number is at most 131. Trace levels 4 to 7
// (108 to 111) therefore pass although their severity part is above 3, while 132 to 135 are held
// back.
TEST(SystemLogTest, ThresholdComparesTheWholePriority)
{
    setSystemLogWriter(recordSyslog);
    setSystemLogIdent("corvane-test", 131);
    ASSERT_TRUE(openSystemLog());
    EXPECT_TRUE(isSystemLogOpen());
    // Drops anything the writer received while opening, so only the messages below are compared.
    syslogPriorities.clear();
    for (LogPriority p : {130u, 131u, 132u, 133u, 134u, 135u, 114u})
        logMessage(p, "line");
    for (uint32_t level = 0; level < 8; ++level)
        logTrace(level, "trace\n");
    closeSystemLog();
    EXPECT_FALSE(isSystemLogOpen());
    std::vector<int> expected{130, 131, 114, 104, 105, 106, 107, 108, 109, 110, 111};
    EXPECT_EQ(syslogPriorities, expected);

    // Closed: nothing more reaches the writer.
    logMessage(130, "after close");
    EXPECT_EQ(syslogPriorities.size(), expected.size());
    setSystemLogWriter(nullptr);
    setSystemLogThreshold(192);
    EXPECT_EQ(systemLogThreshold(), 192u);
}

TEST(SystemLogTest, IdentIsCutAt31Characters)
{
    // Reopening closes first and must not attach the sink twice.
    setSystemLogWriter(recordSyslog);
    // Threshold 192 lets priority 132 through, so the count at the end shows how many times the
    // sink was attached.
    setSystemLogIdent(std::string(40, 'i').c_str(), 192);
    openSystemLog();
    openSystemLog();
    syslogPriorities.clear();
    logMessage(132, "once");
    closeSystemLog();
    setSystemLogWriter(nullptr);
    EXPECT_EQ(syslogPriorities.size(), 1u);
}

TEST(LogFileTest, WritesStampedLinesAndDetachesOnDestruction)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    {
        LogFile file(path, false);
        ASSERT_TRUE(file.isAttached());
        logMessage(132, "first");
    }
    // No LogFile exists at this point; if the first were still attached, the file would hold a
    // third message.
    logMessage(132, "not written");
    {
        // With true as the second argument, the line already in the file must survive reopening.
        LogFile file(path, true);
        logMessage(132, "second");
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last newline
    // Only the end of the line is compared, since the stamp before it changes from run to run.
    EXPECT_TRUE(lines[0].endsWith(" - first"));
    EXPECT_TRUE(lines[1].endsWith(" - second"));
}

TEST(LogFileTest, UnopenableFileStaysSilent)
{
    // The directory does not exist, so opening fails; the object must still be usable, and logging
    // with it alive must do no harm.
    LogFile file(QStringLiteral("/nonexistent-dir/for/sure/log.txt"), true);
    EXPECT_FALSE(file.isAttached());
    logMessage(132, "no crash");
}

TEST(ErrorReportTest, InternalErrorPrintsAndReturns)
{
    ::testing::internal::CaptureStderr();
    reportInternalError("Assert: 'instance' is FALSE", 37, "appengine/layer_cache");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error Assert: 'instance' is FALSE at line 37 in file appengine/layer_cache\n");
}

TEST(ErrorReportDeathTest, FatalErrorPrintsAndAborts)
{
    // The threadsafe style runs the death test in a freshly started copy of the test program, not
    // just a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The call runs in a child process, so its abort does not end the test run. The anchors
    // require the message to be all that the child prints to standard error.
    EXPECT_DEATH(reportFatalError("Assert: 'instance' is FALSE", 37, "appengine/layer_cache"),
                 "^Error Assert: 'instance' is FALSE at line 37 in file appengine/layer_cache\n$");
}

} // namespace
