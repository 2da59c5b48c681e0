#pragma once
// The pieces of the project life cycle (ManagementApp's create, open, conversion and close) that
// stand on their own: the checks made on the stream versions a load found (with the project
// version record of ProjectVersionRecord.h, stored in every project database), and the project
// fields of the crash client information. Plain functions of values; any thread.

#include "main/ProjectDatabase.h"
#include "main/ProjectVersionRecord.h"
#include "vortan_core/SoftwareVersion.h"
#include "zentavo_objects/ProjectStreamVersion.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>

struct SharedClientInfo;

// The name of the database inside a working folder.
constexpr char ProjectStreamFileName[] = "archive.zvb";
// How long the recovery question waits for an answer.
constexpr int RecoverQuestionTimeoutMs = 10000;
// How long the open, create and conversion may keep the main thread without a watchdog kick.
constexpr uint32_t ProjectLoadWatchdogSeconds = 60;

// 0.x and 1.0 to 1.3 are old: such projects cannot use the newer colour features.
bool isOldProjectVersion(const SoftwareVersion &version);
// Every key is the current stream version; an empty map counts as current.
bool arraysAllCurrent(const ArrayVersionMap &versions);
// The lowest key; the current stream version for an empty map.
uint16_t lowestStreamVersion(const ArrayVersionMap &versions);
// The array versions of a new project: the current version for the arrays 0 to 4, 10 and 16.
ArrayVersionMap newProjectArrayVersions();
// "v" and the stored version when it is known, else the lowest stream version as a number: the
// name of the backup of an old project.
QString oldProjectVersionText(const ProjectVersionRecord &record, const ArrayVersionMap &versions);

// The project fields of the crash client information, in the bytes the start-up leaves zeroed:
// the project file path and its working folder (UTF-8, zero-terminated, zeroed when 256 bytes or
// longer) and the project UUID (RFC 4122 order).
namespace ProjectCrashInfo {
constexpr size_t ProjectPathOffset = 605;
constexpr size_t WorkingFolderOffset = 861;
constexpr size_t ProjectUuidOffset = 1117;
constexpr size_t PathFieldBytes = 256;
constexpr size_t UuidBytes = 16;

// Zeroes all three fields, then stores what is given: an empty path and a null UUID clear them.
void write(SharedClientInfo &info, const QString &projectPath, const QString &workingFolder, const QUuid &uuid);
} // namespace ProjectCrashInfo
