#pragma once
// The fields of the crash client information that the application writes at start-up, at the
// byte offsets the crash monitor and the crash reporter read (the one definition of the layout
// for both sides). Texts are local 8-bit, zero-terminated and cut to their maximum; a path longer
// than 254 characters is stored as an all-zero field. The application writes without a lock (the
// crash programs read from their own processes). Main thread.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

struct SharedClientInfo;
struct SoftwareVersion;

namespace CrashClientInfo {

constexpr size_t StateOffset = 0;
constexpr size_t VersionOffset = 2; // four bytes: major, minor, patch, suffix
constexpr size_t RevisionOffset = 6;
constexpr size_t RevisionLength = 22; // byte 28 is the terminator
constexpr size_t ProductOffset = 29;
constexpr size_t ProductLength = 63; // byte 92
constexpr size_t ApplicationPathOffset = 93;
constexpr size_t PathLength = 255; // a path field's characters, terminator included in the next byte
constexpr size_t CrashDumpFolderOffset = 349;
constexpr size_t ReservedOffset = 605;
constexpr size_t ReservedEnd = 1133; // one past the last reserved byte
constexpr size_t CrashRestartTimeoutOffset = 1912; // unsigned 32-bit, host order
constexpr size_t ShowCrashDialogOffset = 1916; // byte, 0 or 1

// Fills the fields above and resets the processor status record to its defaults; leaves the two
// preference fields and the bytes the application does not own untouched.
void write(SharedClientInfo &info, const SoftwareVersion &version, const QByteArray &revision,
           const QString &applicationPath, const QString &crashDumpFolder);
void setCrashRestartTimeout(SharedClientInfo &info, uint32_t seconds);
void setShowCrashDialog(SharedClientInfo &info, bool show);

// The bytes of a stored path field: the local 8-bit text, or empty when longer than 254 characters.
QByteArray pathField(const QString &path);

} // namespace CrashClientInfo

// The source revision of this build (7 hexadecimal digits), "unknown" without one.
QByteArray buildRevision();
