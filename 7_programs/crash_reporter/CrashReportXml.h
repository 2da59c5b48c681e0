#pragma once
// "report.xml" of a crash report package: UTF-8 with the XML declaration, formatted with an
// indent of 4 spaces. The root "CrashReport" is in the namespace CrashReportNamespace (declared
// on it with a prefix the writer makes); every other element has none:
//   Date ("dd/MM/yyyy"), Time ("hh:mm:ss"),
//   ApplicationInfo: Name, Version ("<version> (Revision <revision>)"), Platform ("Linux"),
//                    Hardware ("Nerin"),
//   ProcessorStatus (only when the report carries the unit's status),
//   OutputLog: one Entry per output line, oldest first,
//   Comments.
// Any thread; plain values.

#include <QDateTime>
#include <QList>
#include <QString>

struct ProcessorStatus;
class QIODevice;
class QXmlStreamWriter;

extern const char CrashReportNamespace[];

struct CrashReportData
{
    QDateTime crashTime;
    QString applicationName;
    QString version; // the short software version text
    QString revision;
    // Not owned; null for a report without the processor status.
    const ProcessorStatus *processorStatus = nullptr;
    QList<QString> outputLines;
    QString comments;
};

// Sets the writer's device and writes the whole document onto it; false when the device took it
// not.
bool writeCrashReportXml(QXmlStreamWriter &writer, QIODevice *device, const CrashReportData &data);
