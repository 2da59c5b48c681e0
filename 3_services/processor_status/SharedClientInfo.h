#pragma once
// The crash client information: a fixed 1920-byte record in the shared-memory segment of the key
// "CorvaneSMKey". The application fills it while it runs (identity and paths, the open project,
// the processor status record, the two crash-report preferences); the crash monitor attaches it
// first and stays attached so that it outlives a crashed application; the crash reporter reads it
// after a crash. All three programs compile this layout and the create-or-attach routine below.
//
// Integers in host order; texts 8-bit, NUL-terminated inside their field and zero-padded; every
// gap is a named member. No lock: the application is the only writer and stores from its main
// thread in place; the reporter reads only after the application has ended.

#include "processor_status/ProcessorStatus.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

class QSharedMemory;

struct SharedClientInfo
{
    static constexpr size_t Size = 1920;
    static constexpr size_t PathFieldSize = 256;
    static constexpr size_t ProcessorStatusOffset = 1136;
    static constexpr const char *Key = "CorvaneSMKey";

    uint8_t suppressProcessorStatus; // 0: crash reports include the processor status
    uint8_t reserved;
    SoftwareVersion softwareVersion;
    char buildRevision[23];
    char productName[64];
    char applicationPath[PathFieldSize]; // local 8-bit
    char crashDumpDirectory[PathFieldSize]; // local 8-bit
    char projectPath[PathFieldSize]; // UTF-8
    char projectWorkingFolder[PathFieldSize]; // UTF-8
    uint8_t projectUuid[16]; // RFC 4122 byte order
    uint8_t padding[3];
    ProcessorStatus processorStatus;
    uint32_t crashRestartTimeout; // seconds; 0 no countdown
    uint8_t showCrashDialog; // 0 or 1
    uint8_t tailPadding[3];
};

static_assert(sizeof(SharedClientInfo) == SharedClientInfo::Size);
static_assert(std::is_trivially_copyable_v<SharedClientInfo> && std::is_standard_layout_v<SharedClientInfo>);
static_assert(std::has_unique_object_representations_v<SharedClientInfo>, "every gap is a named member");
static_assert(offsetof(SharedClientInfo, suppressProcessorStatus) == 0);
static_assert(offsetof(SharedClientInfo, reserved) == 1);
static_assert(offsetof(SharedClientInfo, softwareVersion) == 2);
static_assert(offsetof(SharedClientInfo, buildRevision) == 6);
static_assert(offsetof(SharedClientInfo, productName) == 29);
static_assert(offsetof(SharedClientInfo, applicationPath) == 93);
static_assert(offsetof(SharedClientInfo, crashDumpDirectory) == 349);
static_assert(offsetof(SharedClientInfo, projectPath) == 605);
static_assert(offsetof(SharedClientInfo, projectWorkingFolder) == 861);
static_assert(offsetof(SharedClientInfo, projectUuid) == 1117);
static_assert(offsetof(SharedClientInfo, padding) == 1133);
static_assert(offsetof(SharedClientInfo, processorStatus) == SharedClientInfo::ProcessorStatusOffset);
static_assert(offsetof(SharedClientInfo, processorStatus) + offsetof(ProcessorStatus, productType) == 1262,
              "the crash reporter picks the unit's picture by this byte");
static_assert(offsetof(SharedClientInfo, crashRestartTimeout) == 1912);
static_assert(offsetof(SharedClientInfo, showCrashDialog) == 1916);

// Steps of the create-or-attach on a segment object: when attached, its data; else create it
// with size bytes (zero-filled) or, when it exists, attach it with its content kept. A segment
// that cannot be attached, or whose size is below size, gives "Failed to attach SharedClientInfo
// shared memory: %d" and null; one that cannot be created "Failed to create SharedClientInfo shared
// memory: %d" and null (Qt debug output). A failed call changes nothing; the next one tries again.
void *attachSharedClientInfo(QSharedMemory &memory, int size);

// The same on the process's one segment object, built from the key of the first call (a null key
// is an empty one) and destroyed at process exit. Every caller passes 1920 and "CorvaneSMKey".
void *attachSharedClientInfo(int size, const char *key);

// The record of the process's segment "CorvaneSMKey", or null when it cannot be had. Main thread.
SharedClientInfo *sharedClientInfo();

// A segment object of its own under key (for a second record in one process: tests), attached as
// above; the segment stays attached while the pointer lives. Null when it cannot be had.
std::shared_ptr<SharedClientInfo> openSharedClientInfo(const QString &key);
