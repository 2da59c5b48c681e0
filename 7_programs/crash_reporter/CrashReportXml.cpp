/*
 * Writes the plain values of a crash report as one XML document, streamed straight to the given
 * device. Texts that the application or the user supplied pass through a character filter first,
 * because the stream writer does not make them valid XML by itself; fixed texts and the formatted
 * time skip it. The processor status, when there is one, writes its own part into the same writer
 * between the application details and the output log.
 */
#include "crash_reporter/CrashReportXml.h"

#include "processor_status/ProcessorStatus.h"

#include <QXmlStreamWriter>

const char CrashReportNamespace[] = "http://www.rezozidezinology.com/CrashReport";

namespace {

// Output lines carry what the application printed, terminal colour codes and other control
// characters too, which XML 1.0 cannot hold at all: each becomes U+FFFD, so the report still
// parses.
QString xmlText(const QString &text)
{
    QString clean = text;
    for (QChar &c : clean) {
        const ushort code = c.unicode();
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows: 0x1B of a colour code is replaced, 0x0A stays.
        const bool control = code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D;
        if (control || code == 0xFFFE || code == 0xFFFF)
            c = QChar(QChar::ReplacementCharacter);
    }
    // Lone surrogates: half a character.
    for (int i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        // A high half followed by a low one is a whole character and is stepped over as a pair;
        // D83D followed by "A" becomes U+FFFD and "A". The size check keeps the look-ahead in
        // range when the text ends in a high half.
        if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            clean[i] = QChar(QChar::ReplacementCharacter);
    }
    return clean;
}

} // namespace

bool writeCrashReportXml(QXmlStreamWriter &writer, QIODevice *device, const CrashReportData &data)
{
    writer.setDevice(device);
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QString::fromLatin1(CrashReportNamespace), QStringLiteral("CrashReport"));
    writer.writeTextElement(QStringLiteral("Date"), data.crashTime.toString(QStringLiteral("dd/MM/yyyy")));
    writer.writeTextElement(QStringLiteral("Time"), data.crashTime.toString(QStringLiteral("hh:mm:ss")));
    writer.writeStartElement(QStringLiteral("ApplicationInfo"));
    writer.writeTextElement(QStringLiteral("Name"), xmlText(data.applicationName));
    // The two-argument arg() fills both places in one pass, so a "%2" inside the version text is
    // not taken for a placeholder.
    writer.writeTextElement(QStringLiteral("Version"),
                            xmlText(QStringLiteral("%1 (Revision %2)").arg(data.version, data.revision)));
    writer.writeTextElement(QStringLiteral("Platform"), QStringLiteral("Linux"));
    writer.writeTextElement(QStringLiteral("Hardware"), QStringLiteral("Nerin"));
    writer.writeEndElement();
    if (data.processorStatus)
        data.processorStatus->writeXml(writer);
    writer.writeStartElement(QStringLiteral("OutputLog"));
    for (const QString &line : data.outputLines)
        writer.writeTextElement(QStringLiteral("Entry"), xmlText(line));
    writer.writeEndElement();
    writer.writeTextElement(QStringLiteral("Comments"), xmlText(data.comments));
    writer.writeEndElement();
    writer.writeEndDocument();
    // The writer keeps its error state once a write has failed, so this one check covers every
    // call above.
    return !writer.hasError();
}
