// The crash information file: its stream form, and a reader that refuses what is cut or damaged.
#include "crash_monitor/CrashInformation.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

namespace {

// The bytes that the writer produces for the information; a failed write is recorded as a test
// failure, and what was written is still returned.
QByteArray written(const CrashInformation &information)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writeCrashInformation(&buffer, information));
    return buffer.data();
}

bool readBack(const QByteArray &bytes, CrashInformation &information)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readCrashInformation(&buffer, information);
}

TEST(CrashInformationFile, IsTheDumpPathTheTimeAndTheLinesInTheStreamsOwnForms)
{
    CrashInformation information;
    information.dumpPath = QStringLiteral("/tmp/a.dmp");
    information.crashTime = QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7));
    information.outputLines = {QStringLiteral("one"), QStringLiteral("two")};
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out << information.dumpPath << information.crashTime << information.outputLines;
    }
    // The expected bytes come from plain stream operators, so this fixes the order of the three
    // fields and rules out any header or trailer around them.
    EXPECT_EQ(written(information), expected);
    CrashInformation back;
    ASSERT_TRUE(readBack(expected, back));
    EXPECT_EQ(back, information);
}

TEST(CrashInformationFile, AnEmptyDumpPathAndNoLinesReadBack)
{
    CrashInformation information;
    information.crashTime = QDateTime(QDate(2026, 3, 1), QTime(14, 3, 9));
    CrashInformation back;
    ASSERT_TRUE(readBack(written(information), back));
    EXPECT_EQ(back, information);
}

TEST(CrashInformationFile, ACutOrDamagedFileIsRefused)
{
    CrashInformation information;
    information.dumpPath = QStringLiteral("/tmp/a.dmp");
    information.crashTime = QDateTime::currentDateTime();
    information.outputLines = {QStringLiteral("one"), QStringLiteral("two")};
    const QByteArray whole = written(information);
    CrashInformation back;
    // The cuts leave nothing, one byte, just the four-byte length of the first string, half the
    // file, and all but the last byte, which splits the final character of "two".
    for (int length : {0, 1, 4, whole.size() / 2, whole.size() - 1})
        EXPECT_FALSE(readBack(whole.left(length), back)) << length;

    // A count of lines far beyond the file is refused before anything is reserved for it.
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // The list's 32-bit count says 4294967280 lines, and no line follows it.
        out << information.dumpPath << information.crashTime << quint32(0xFFFFFFF0);
    }
    EXPECT_FALSE(readBack(huge, back));
    QByteArray beyond;
    {
        QDataStream out(&beyond, QIODevice::WriteOnly);
        // Here the count of 1000 is plausible in itself, but the data ends after the first line.
        out << information.dumpPath << information.crashTime << quint32(1000) << QStringLiteral("only one");
    }
    EXPECT_FALSE(readBack(beyond, back));

    // A crash time in a zone this system does not know.
    QByteArray unknownZone;
    {
        QDataStream out(&unknownZone, QIODevice::WriteOnly);
        // A date and time written out by hand: the date, the time, a byte for the kind of time
        // and, for a named zone, its name. The final zero is an empty list of lines, so the zone
        // is the only thing wrong with the file.
        out << information.dumpPath << QDate(2026, 2, 3) << QTime(9, 5, 7) << qint8(Qt::TimeZone)
            << QStringLiteral("No/Such_Zone") << quint32(0);
    }
    EXPECT_FALSE(readBack(unknownZone, back));
}

} // namespace
