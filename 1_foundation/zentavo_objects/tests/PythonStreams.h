#pragma once
// The output of a stream builder script of this folder (a JSON object printed by a Python script
// that builds the bytes apart from the C++ code), run with Debian's /usr/bin/python3. An empty
// object, with the reason in whyNot, when the script cannot run.

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace object_test {

inline QJsonObject pythonStreams(const QString &script, QString &whyNot)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python)) {
        whyNot = QStringLiteral("no /usr/bin/python3 to build the streams");
        return {};
    }
    QProcess process;
    process.start(python, {script});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        whyNot = script + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    const QJsonObject cases = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    if (cases.isEmpty())
        whyNot = script + QStringLiteral(" gave no cases");
    return cases;
}

inline QByteArray hexBytes(const QJsonObject &cases, const char *name)
{
    return QByteArray::fromHex(cases.value(QLatin1String(name)).toString().toLatin1());
}

} // namespace object_test
