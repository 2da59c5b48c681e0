#pragma once
// The fuzz targets of corvane_fuzz, one per reader of outside input. A target feeds one input to
// its reader and aborts when the reader misbehaves in a way the sanitizers do not see themselves:
// an exception other than the reader's documented failure, a file written outside its folder, a
// value that does not survive the round trip the reader promises.
//
// Each target also names its seed inputs, made by the project's own writers, and the hostile
// inputs of faults found and mended (regression inputs); corvane_fuzz --write-inputs=<folder>
// writes both, and the checked-in corpora under fuzz/ are that output.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

struct NamedInput
{
    QString name;
    QByteArray bytes;
};

struct Target
{
    const char *name;
    void (*run)(const uint8_t *data, size_t size);
    std::vector<NamedInput> (*seeds)();
    // Crafted inputs of mended faults; may be null.
    std::vector<NamedInput> (*regressions)();
};

// The targets of each group, in the order they are listed.
std::vector<Target> archiveTargets();
std::vector<Target> commTargets();
std::vector<Target> crashTargets();
std::vector<Target> objectTargets();
std::vector<Target> remoteApiTargets();
std::vector<Target> globalColourTargets();
std::vector<Target> frameRemappingTargets();
std::vector<Target> spectrelPanelTypeTargets();
std::vector<Target> hiddenMarkerTargets();
std::vector<Target> networkRedundancyTargets();
std::vector<Target> genlockQuentTargets();
std::vector<Target> videoInputTargets();
std::vector<Target> overrideTargets();
std::vector<Target> groupPresetTargets();
std::vector<Target> systemTargets();
std::vector<Target> systemEndPointTargets();
std::vector<Target> processorCommsTargets();
std::vector<Target> firmwareTargets();
std::vector<Target> fixtureLibraryTargets();
std::vector<Target> sessionTargets();
std::vector<Target> hardwareTargets();
std::vector<Target> redundancyTargets();
std::vector<Target> notificationTargets();
std::vector<Target> liveControlTargets();
std::vector<Target> panelTargets();
std::vector<Target> clipboardTargets();
std::vector<Target> frameTargets();
std::vector<Target> backgroundTargets();
std::vector<Target> panelDeviceTargets();
std::vector<Target> httpTargets();
std::vector<Target> upstreamTargets();
std::vector<Target> telnetTargets();
std::vector<Target> dmxTransportTargets();
std::vector<Target> cameraTargets();
std::vector<Target> fileBrowserTargets();
std::vector<Target> wallPackTargets();
std::vector<Target> stackingTargets();

// A failure of a target's own check: prints the reason and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const char *reason);

// A scratch folder on a memory file system, private to the process, made on first use.
const QString &scratchFolder();

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// JSON arrays nested a thousand deep (2,000 bytes, within libFuzzer's default input length): the
// body of a remote crash, once Qt's conversion to variants recursed through it on a worker's stack.
inline QByteArray thousandDeepJson()
{
    return QByteArray(1000, '[') + QByteArray(1000, ']');
}

} // namespace fuzz
