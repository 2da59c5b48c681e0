#pragma once
// The fields of the crash client information (SharedClientInfo) that the application writes at
// start-up. Texts are local 8-bit, zero-terminated and cut to their maximum; a path longer
// than 254 characters is stored as an all-zero field. The application writes without a lock (the
// crash programs read from their own processes). Main thread.

#include "../../3_services/processor_status/ProcessorStatus.h" // buildRevision

#include <QByteArray>
#include <QString>

#include <cstdint>

struct SharedClientInfo;
struct SoftwareVersion;

namespace CrashClientInfo {

// Fills the identity fields (SharedClientInfo.h), zeroes the project fields and resets the processor status record to
// its defaults; leaves the two preference fields and the bytes the application does not own untouched.
void write(SharedClientInfo &info, const SoftwareVersion &version, const QByteArray &revision,
           const QString &applicationPath, const QString &crashDumpFolder);
void setCrashRestartTimeout(SharedClientInfo &info, uint32_t seconds);
void setShowCrashDialog(SharedClientInfo &info, bool show);

// The bytes of a stored path field: the local 8-bit text, or empty when longer than 254 characters.
QByteArray pathField(const QString &path);

} // namespace CrashClientInfo
