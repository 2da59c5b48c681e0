// "report.xml": its elements and their texts, the processor status only when asked, and a
// document that xmllint accepts against the report's schema whatever the output lines hold.
#include "crash_reporter/CrashReportXml.h"

#include "processor_status/ProcessorStatus.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

// Writes the report into memory. A failed write is recorded as a test failure, but the bytes
// written so far are still returned, since an assertion that ends the function cannot be used
// where a value is returned.
QByteArray reportBytes(const CrashReportData &data)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer;
    EXPECT_TRUE(writeCrashReportXml(writer, &buffer, data));
    return buffer.data();
}

// Day, month and time have single digits and day and month differ, so a lost zero or a swapped
// order would show: the expected date is 03/02/2026, the time 09:05:07. Output lines, comments and
// processor status keep their defaults.
CrashReportData sampleReport()
{
    CrashReportData data;
    data.crashTime = QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7));
    data.applicationName = QStringLiteral("Corvane");
    data.version = QStringLiteral("7.2");
    data.revision = QStringLiteral("a1b2c3d");
    return data;
}

// Element names under the root, in document order, with their texts: "Date=03/02/2026".
QStringList elementsOf(const QByteArray &bytes, QString *rootNamespace = nullptr)
{
    QStringList elements;
    QXmlStreamReader reader(bytes);
    // Counts the open elements: 0 before the root, 1 inside it.
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // The root's namespace goes to the caller. An element below it that has a namespace
            // adds an entry of its own, which spoils the comparison with the expected list.
            if (depth == 0 && rootNamespace)
                *rootNamespace = reader.namespaceUri().toString();
            else if (depth > 0 && !reader.namespaceUri().isEmpty())
                elements << QStringLiteral("namespaced ") + reader.name().toString();
            ++depth;
            // Depth 2 is a child of the root, depth 3 a grandchild such as Name in ApplicationInfo
            // or Entry in OutputLog. Grandchildren are skipped while the last entry starts with
            // "Processor", which leaves out the details of the processor status.
            if (depth == 2 ||
                (depth == 3 && elements.size() && !elements.last().startsWith(QLatin1String("Processor"))))
                elements << reader.name().toString();
        } else if (reader.isCharacters() && !reader.isWhitespace() && !elements.isEmpty()) {
            // The text joins the latest entry, so "Date" becomes "Date=03/02/2026"; the white
            // space of the indentation is passed over.
            elements.last() += QLatin1Char('=') + reader.text().toString();
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    // A parse error also ends the loop, so it is told from a complete document here.
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
    return elements;
}

TEST(CrashReportXml, HoldsTheElementsInOrderWithTheRootAloneInTheNamespace)
{
    CrashReportData data = sampleReport();
    data.outputLines = {QStringLiteral("first"), QStringLiteral("second")};
    data.comments = QStringLiteral("it went dark");
    const QByteArray bytes = reportBytes(data);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(bytes.contains("\n    <Date>")) << "indented by 4";
    QString rootNamespace;
    EXPECT_EQ(elementsOf(bytes, &rootNamespace).join(QLatin1Char('|')),
              QStringLiteral("Date=03/02/2026|Time=09:05:07|ApplicationInfo|Name=Corvane|Version=7.2 (Revision "
                             "a1b2c3d)|Platform=Linux|Hardware=Nerin|OutputLog|Entry=first|Entry=second|Comments=it "
                             "went dark"));
    EXPECT_EQ(rootNamespace, QString::fromLatin1(CrashReportNamespace));
}

TEST(CrashReportXml, WithoutOutputAndCommentsTheirElementsAreEmpty)
{
    const QStringList elements = elementsOf(reportBytes(sampleReport()));
    ASSERT_GE(elements.size(), 2);
    EXPECT_EQ(elements.mid(elements.size() - 2),
              (QStringList{QStringLiteral("OutputLog"), QStringLiteral("Comments")}));
}

TEST(CrashReportXml, TheProcessorStatusStandsBeforeTheOutputOnlyWhenGiven)
{
    ProcessorStatus status{};
    CrashReportData data = sampleReport();
    EXPECT_FALSE(reportBytes(data).contains("<ProcessorStatus"));
    data.processorStatus = &status;
    const QByteArray bytes = reportBytes(data);
    // The order is checked by byte positions; an absent element gives -1, which the assertion
    // stops first.
    const int at = bytes.indexOf("<ProcessorStatus");
    ASSERT_GE(at, 0);
    EXPECT_LT(bytes.indexOf("</ApplicationInfo>"), at);
    EXPECT_LT(at, bytes.indexOf("<OutputLog"));
}

TEST(CrashReportXml, XmllintAcceptsItAgainstTheReportSchema)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
    ProcessorStatus status{};
    CrashReportData plain = sampleReport();
    CrashReportData full = sampleReport();
    full.processorStatus = &status;
    // Terminal colour codes and a zero byte's neighbours: control characters XML cannot hold.
    full.outputLines = {QStringLiteral("\x1b[31mred\x1b[0m"), QString::fromLatin1("bell\x07 and \xe9"),
                        QStringLiteral("<&>\"")};
    full.comments = QStringLiteral("line one\nline two");
    QTemporaryDir folder;
    int index = 0;
    // One report without the optional parts and one with all of them, as the schema must accept
    // both.
    for (const CrashReportData *data : {&plain, &full}) {
        const QString path = folder.filePath(QStringLiteral("report%1.xml").arg(index++));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reportBytes(*data));
        // Closing writes out the buffered bytes before xmllint opens the file.
        file.close();
        QProcess xmllint;
        // xmllint writes its complaints to standard error; merged, they appear in the failure
        // message below.
        xmllint.setProcessChannelMode(QProcess::MergedChannels);
        xmllint.start(
            QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"), QStringLiteral(CRASH_REPORT_SCHEMA), path});
        ASSERT_TRUE(xmllint.waitForFinished(60000));
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAll().constData();
    }
    const QString replaced(QChar::ReplacementCharacter);
    const QStringList elements = elementsOf(reportBytes(full));
    // Each escape character becomes one replacement character, while the printable rest of the
    // colour code, such as "[31m", stays.
    EXPECT_TRUE(elements.contains(QStringLiteral("Entry=") + replaced + QStringLiteral("[31mred") + replaced +
                                  QStringLiteral("[0m")))
        << qPrintable(elements.join(QLatin1Char('|')));
    // Markup characters are escaped in the document, so the reader gives them back unchanged.
    EXPECT_TRUE(elements.contains(QStringLiteral("Entry=<&>\"")));
}

} // namespace
