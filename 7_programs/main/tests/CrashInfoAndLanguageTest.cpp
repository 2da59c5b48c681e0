/*
 * Checks the crash information the application keeps in shared memory, the Qt message handler that
 * feeds the log, and switching the interface language. The shared memory cases fix the byte
 * layout: one writes through CrashClientInfo and has child processes compare bytes at literal
 * offsets, the other drives the same fields through the application. The message cases look at log
 * lines in this process and, for a fatal message, at the output of a child that dies. The language
 * cases compare action and notification texts after a switch.
 */
#include "main/tests/TestManagementApp.h"

#include "appengine/settings/ApplicationVersion.h"
#include "main/CrashClientInfo.h"
#include "main/QtMessageLog.h"
#include "processor_status/SharedClientInfo.h"
#include "testing/LogCapture.h"
#include "vortan_core/SoftwareVersion.h"

#include <QAction>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

// A segment of its own per test process, so runs in parallel never meet.
QString segmentKey()
{
    static const QString key = QStringLiteral("CorvaneTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return key;
}

// What a reader in another process finds at an offset: the bytes of the segment, attached afresh
// under its key. Ends the child with 0 when the bytes equal the expected ones.
[[noreturn]] void readBackInChild(size_t offset, const QByteArray &expected)
{
    // Exit code 2 tells a failed attach from the 1 for differing bytes. _Exit skips destructors
    // and exit handlers, so the child does not tear down objects it merely inherited from the test
    // process.
    QSharedMemory reader(segmentKey());
    if (!reader.attach(QSharedMemory::ReadOnly))
        std::_Exit(2);
    // Built with an explicit length, because the expected bytes contain zeros that would otherwise
    // end the text early.
    const QByteArray found(static_cast<const char *>(reader.constData()) + offset, expected.size());
    if (found != expected) {
        std::fprintf(stderr, "found %s\n", found.toHex().constData());
        std::_Exit(1);
    }
    std::_Exit(0);
}

// Pads text with zeros to the fixed width of a field: "abc1234" in a field of 23 gets 16 zero
// bytes. The text must not be longer than the length.
QByteArray field(const QByteArray &text, int length)
{
    QByteArray bytes = text;
    bytes.append(QByteArray(length - text.size(), '\0'));
    return bytes;
}

// A death test matches its pattern against the child's standard error, so log lines have to be
// sent there to be seen.
void printToStandardError(LogPriority, time_t, const char *text, void *)
{
    std::fprintf(stderr, "%s\n", text);
}

} // namespace

TEST(CrashClientInfoTest, FieldsAtTheirOffsetsReadByAnotherProcess)
{
    // The pointer is held to the end of the case, which keeps the segment in existence while the
    // children attach to it.
    auto info = openSharedClientInfo(segmentKey());
    ASSERT_TRUE(info);
    auto *bytes = reinterpret_cast<char *>(info.get());
    // Filling with a value other than zero tells bytes that write() leaves alone from bytes it
    // sets to zero.
    std::memset(bytes, 0x5A, SharedClientInfo::Size);

    const SoftwareVersion version(3, 6, 0, 0x81);
    // One slash and 253 letters make 254 characters, the longest path the 256-byte field keeps.
    // The next path has 255 and is refused whole, not shortened.
    const QString path254 = QLatin1Char('/') + QString(253, QLatin1Char('p'));
    const QString path255 = QLatin1Char('/') + QString(254, QLatin1Char('q'));
    const QString folder = QStringLiteral("/data/crash_dumps");
    CrashClientInfo::write(*info, version, QByteArrayLiteral("abc1234"), path254, folder);

    // The offsets follow from the widths: 2 + 4 = 6, 6 + 23 = 29, 29 + 64 = 93, 93 + 256 = 349,
    // 349 + 256 = 605. The processor status starts at 1136 and its 776 bytes end at 1912, where
    // the timeout begins.
    const struct
    {
        const char *name;
        size_t offset;
        QByteArray expected;
    } rows[] = {
        {"state", 0, QByteArray(1, '\0')},
        {"byte 1 untouched", 1, QByteArray(1, 0x5A)},
        {"version", 2, QByteArray("\x03\x06\x00\x81", 4)},
        {"revision", 6, field("abc1234", 23)},
        {"product", 29, field("Corvane", 64)},
        {"254-character path kept", 93, field(path254.toLatin1(), 256)},
        {"crash dump folder", 349, field(folder.toLatin1(), 256)},
        {"reserved", 605, QByteArray(1132 - 605 + 1, '\0')},
        {"bytes 1133 to 1135 untouched", 1133, QByteArray(3, 0x5A)},
        {"processor status reset", 1136, QByteArray(reinterpret_cast<const char *>(&info->processorStatus), 776)},
    };
    // The last row takes its expected bytes from the segment itself and so proves only the offset.
    // This comparison with a fresh object proves that the values were reset.
    ProcessorStatus defaults;
    EXPECT_EQ(std::memcmp(&info->processorStatus, &defaults, sizeof(defaults)), 0);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each check runs in its own child process; the empty pattern accepts whatever the child
        // prints.
        EXPECT_EXIT(readBackInChild(row.offset, row.expected), ::testing::ExitedWithCode(0), "");
    }

    // One character more and the field is zero; a long revision is cut to 22 characters.
    CrashClientInfo::write(*info, version, QByteArray(30, 'r'), path255, path255);
    EXPECT_EXIT(readBackInChild(93, QByteArray(256, '\0')), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(readBackInChild(349, QByteArray(256, '\0')), ::testing::ExitedWithCode(0), "");
    // 22 characters and a closing zero fill the 23 bytes.
    EXPECT_EXIT(readBackInChild(6, field(QByteArray(22, 'r'), 23)), ::testing::ExitedWithCode(0), "");

    CrashClientInfo::setCrashRestartTimeout(*info, 0x01020304);
    CrashClientInfo::setShowCrashDialog(*info, true);
    // The four bytes all differ, so a wrong byte order would show. The expected bytes come from a
    // number in memory, which means the field is in the machine's own order, with the one-byte
    // dialog flag right behind it at 1916.
    quint32 timeout = 0x01020304;
    EXPECT_EXIT(readBackInChild(1912, QByteArray(reinterpret_cast<const char *>(&timeout), 4) + QByteArray(1, '\1')),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(readBackInChild(1917, QByteArray(3, 0x5A)), ::testing::ExitedWithCode(0), "");
}

// Preference 7 ends up in the restart timeout at 1912 and preference 8 in the dialog flag at 1916.
TEST(CrashClientInfoTest, ApplicationWritesItsOwnFieldsAndFollowsThePreferences)
{
    auto info = openSharedClientInfo(segmentKey());
    ASSERT_TRUE(info);
    // Without a segment nothing is written and the crash preferences change nothing.
    app().engine().sharedClientInfo.reset();
    app().writeCrashInfo();
    app().handlePreferenceValueChange(7, 30);
    app().handlePreferenceValueChange(8, true);

    app().engine().sharedClientInfo = info;
    app().writeCrashInfo();
    auto *bytes = reinterpret_cast<const char *>(info.get());
    EXPECT_EQ(QByteArray(bytes + 2, 4), applicationSoftwareVersion().toByteArray());
    // Without a length the byte array stops at the first zero, so this and the path checks below
    // also rely on the fields being zero-terminated.
    EXPECT_EQ(QByteArray(bytes + 6), buildRevision());
    EXPECT_EQ(QByteArray(bytes + 93), QCoreApplication::applicationFilePath().toLocal8Bit());
    EXPECT_TRUE(QByteArray(bytes + 349).endsWith("/crash_dumps"));

    app().handlePreferenceValueChange(7, 30);
    // Written as false and then as true, so the flag is seen to follow the preference both ways.
    app().handlePreferenceValueChange(8, false);
    quint32 timeout = 0;
    std::memcpy(&timeout, bytes + 1912, 4);
    EXPECT_EQ(timeout, 30u);
    EXPECT_EQ(bytes[1916], 0);
    app().handlePreferenceValueChange(8, true);
    EXPECT_EQ(bytes[1916], 1);
    // Drops the engine's hold on the test segment so that later cases do not write to it.
    app().engine().sharedClientInfo.reset();
}

TEST(QtMessageLogTest, CriticalMessagesLogOneLineOthersNone)
{
    testing_support::LogCapture log;
    const auto previous = qInstallMessageHandler(qtMessageHandler);
    qDebug("a debug message");
    qInfo("an information");
    qWarning("a warning");
    EXPECT_TRUE(log.lines().empty()) << log.text();
    qCritical("something broke");
    // The previous handler goes back before the assertions, since a failing ASSERT leaves the
    // function at once and would leave this one installed.
    qInstallMessageHandler(previous);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(lines[0].rfind("QMessage Critical: something broke(", 0), 0u) << lines[0];
    // The context ends the line: "(<file>:<line>,<function>)", empty fields where Qt gives none.
    EXPECT_EQ(lines[0][lines[0].find_last_not_of('\n')], ')') << lines[0];
}

TEST(QtMessageLogTest, FatalMessageEndsTheProcessAfterLogging)
{
    // Sink and handler are installed inside the statement, which runs in the child, so this
    // process keeps its own. The pattern is a regular expression, hence the escaped bracket.
    EXPECT_DEATH(
        {
            addLogSink(printToStandardError, nullptr);
            qInstallMessageHandler(qtMessageHandler);
            qFatal("cannot go on");
        },
        "QMessage Fatal: cannot go on\\(");
}

TEST(LanguageTest, SwitchRetranslatesAndSignalsEvenWithoutAFile)
{
    QSignalSpy switched(&app(), &ManagementApp::onLanguageChange);
    // This is a function, not a text. It is made once before any switch and called after each one,
    // which shows that the wording is looked up at the call.
    const auto backupText = ManagementApp::notificationText(ManagementApp::ProjectVersionChangedNotificationId,
                                                            QStringLiteral("a.bck_1.0.zvb"));
#ifdef CORVANE_TEST_TRANSLATION
    app().changeAppLanguage(QStringLiteral("xx"));
    app().retranslate();
    EXPECT_EQ(switched.count(), 1);
    EXPECT_EQ(ManagementApp::saveAsAction->text(), QStringLiteral("XX Save As..."));
    EXPECT_EQ(ManagementApp::deleteAction->text(), QStringLiteral("XX Delete"));
    EXPECT_EQ(ManagementApp::deleteAction->statusTip(), QStringLiteral("XX Delete the selected items"));
    EXPECT_EQ(ManagementApp::calvioProfilesAction->toolTip(), QStringLiteral("XX Upload Calvio Profiles"));
    EXPECT_EQ(backupText(), QStringLiteral("XX backup a.bck_1.0.zvb"));
#else
    // The skip returns from the case, so without a translation file the fallback below is not
    // checked either.
    GTEST_SKIP() << "lrelease was not found when the tests were configured";
#endif
    // No file for the language: the untranslated texts, and the signal all the same.
    app().changeAppLanguage(QStringLiteral("zz"));
    app().retranslate();
    // The spy counts on from the first switch, so 2 means one more signal.
    EXPECT_EQ(switched.count(), 2);
    EXPECT_EQ(ManagementApp::saveAsAction->text(), QStringLiteral("Save As..."));
    EXPECT_EQ(backupText(),
              QStringLiteral("The project file version has changed. A backup of the old project "
                             "(a.bck_1.0.zvb) has been created."));
}

TEST(LanguageTest, NotificationTextsByIdentifier)
{
    EXPECT_EQ(ManagementApp::OldProjectNotificationId, QUuid(QStringLiteral("{2243AB2A-8490-43D6-A360-D845AEB02A82}")));
    EXPECT_TRUE(ManagementApp::notificationText(ManagementApp::OldProjectNotificationId, QString())().startsWith(
        QStringLiteral("This project file was created in an earlier version of software")));
    // An unknown identifier still gives a function that can be called, and its text is empty.
    EXPECT_EQ(ManagementApp::notificationText(QUuid::createUuid(), QStringLiteral("x"))(), QString());
}
