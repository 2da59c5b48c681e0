#pragma once
// The unit's status snapshot: the processor status as an XML document and the FPGA driver's
// debugfs listing, packed into one zip archive, S + "_processor_status_" + T + ".zip" in the
// temporary folder with the entries S + "_debugfs.txt" and S + "_state.xml" (in that order, mode
// 0644, stamped with the time of writing). S is the serial number with every character other than
// a letter, digit, "-" or "_" replaced by "_", so that no serial number leads out of the folder
// (the XML keeps it as it is); T is the local time, "yyyy-MM-dd_hh-mm-ss". An archive of that
// name already there is not overwritten: the later one gets "_2", "_3" ... before ".zip".
//
// Every function reports failure (logged with the reason) and never leaves a broken file behind
// under the name it reports. The listing waits up to 30 s for its external commands, so callers
// on the main thread use exportProcessorStatusInBackground; the others are quick.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class QObject;
struct ProcessorStatus;

namespace ProcessorStatusExport {

using DebugfsDump = std::function<QByteArray()>;

struct Options
{
    // Where the archive is written; empty: QDir::tempPath().
    QString directory;
    // The debugfs listing; empty: the driver's (Hardware::dumpDriverDebugfs).
    DebugfsDump dump;
    // The time in the name; invalid: the current local time.
    QDateTime time;
};

// The text with every character outside letters, digits, "-" and "_" replaced by "_".
QString fileNamePart(const QString &text);

} // namespace ProcessorStatusExport

// Writes the archive and returns its full path; a null string when the XML, the file or the
// archive failed (nothing is left under the name). Blocks for the listing; any thread.
QString exportProcessorStatus(const ProcessorStatus &status, const ProcessorStatusExport::Options &options = {});

// The same on a pool thread with a copy of the status taken now: `done` runs on the context's
// thread with the path (null on failure) once the archive is written, never after the context
// is destroyed (an archive finished after that stays in the folder). Main thread.
void exportProcessorStatusInBackground(const ProcessorStatus &status, QObject *context,
                                       std::function<void(const QString &path)> done,
                                       ProcessorStatusExport::Options options = {});

// Moves a written archive to the target the user chose: the copy goes to a temporary file beside
// the target and is renamed over it, and the source is removed only then. A null target (the
// choice was cancelled) only removes the source. False, with the source kept, when the copy
// failed; error (when given) then holds the reason.
bool moveProcessorStatusExport(const QString &sourcePath, const QString &targetPath, QString *error = nullptr);

// Writes the XML document alone, as a whole or not at all. A null path (cancelled) writes nothing
// and is no failure. On failure error (when given) holds the reason.
bool writeProcessorStateXml(const ProcessorStatus &status, const QString &path, QString *error = nullptr);
