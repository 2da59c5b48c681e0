/*
 * Starts the external edid-decode program, feeds it bytes on standard input and turns its report
 * into a verdict or a list of messages. check() goes through run(); passed() and failures() then
 * read the Result it filled. A program that cannot start leaves ran false and puts the reason in
 * the output.
 */
#include "EdidDecode.h"

#include <QProcess>

namespace edid_decode {

Result run(const QStringList &arguments, const QByteArray &input)
{
    Result result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("edid-decode"), arguments);
    if (!process.waitForStarted(30000)) {
        result.output =
            QStringLiteral("edid-decode did not start (scripts/install-deps installs it): ") + process.errorString();
        return result;
    }
    process.write(input);
    // Ends the input; a program that reads - to its end would otherwise wait until the 60 second
    // limit.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(60000);
    // Read before looking at finished, so a timeout still keeps partial output.
    result.output = QString::fromUtf8(process.readAll());
    result.ran = finished && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = result.ran ? process.exitCode() : -1;
    return result;
}

Result check(const QByteArray &edid)
{
    return run({QStringLiteral("-c"), QStringLiteral("-")}, edid);
}

bool passed(const Result &result)
{
    return result.ran && result.exitCode == 0 && !result.output.contains(QLatin1String("Failures:"));
}

QStringList failures(const Result &result)
{
    // "Failures:", then block names and indented "Section: message" lines, up to the verdict.
    QStringList messages;
    bool inFailures = false;
    for (const QString &line : result.output.split('\n')) {
        if (line == QLatin1String("Failures:"))
            inFailures = true;
        else if (line.startsWith(QLatin1String("EDID conformity")))
            inFailures = false;
        else if (inFailures && line.startsWith(QLatin1String("  ")))
            messages += line.trimmed();
    }
    return messages;
}

} // namespace edid_decode
