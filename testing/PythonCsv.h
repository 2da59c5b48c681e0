#pragma once
// Reads a comma-separated file back with Python's csv module (strict mode, UTF-8), so that tests
// of the files the program writes check them against an independent reader. Header-only.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

namespace testing_support {

struct CsvReadBack
{
    // False when there is no Python to read with; error then says so.
    bool available = false;
    // Empty when the file was read; else what went wrong.
    QString error;
    // One array of field texts per record.
    QJsonArray rows;
};

inline CsvReadBack readCsvWithPython(const QString &path)
{
    CsvReadBack result;
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python)) {
        result.error = QStringLiteral("no %1 to read the file back").arg(python);
        return result;
    }
    result.available = true;
    QProcess reader;
    reader.start(python,
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    json.dump(list(csv.reader(f, strict=True)), sys.stdout)\n"),
                  path});
    if (!reader.waitForFinished(60000)) {
        result.error = QStringLiteral("python3 did not finish: ") + reader.errorString();
        return result;
    }
    const QString errors = QString::fromUtf8(reader.readAllStandardError());
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        result.error = QStringLiteral("python3 exit code %1%2, error output: %3")
                           .arg(reader.exitCode())
                           .arg(reader.exitStatus() == QProcess::CrashExit ? QStringLiteral(" (crashed)") : QString())
                           .arg(errors);
        return result;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reader.readAllStandardOutput());
    if (!document.isArray()) {
        result.error = QStringLiteral("no records read; error output: ") + errors;
        return result;
    }
    result.rows = document.array();
    return result;
}

} // namespace testing_support
