/*
 * Fills the fixed-size record that the crash programs read. Each text field is zeroed before the
 * copy, so nothing of a longer earlier text remains behind a shorter one. Plain texts are cut to
 * fit, but a path that is too long is dropped whole, because a cut path would name another place.
 */
#include "main/CrashClientInfo.h"

#include "../../3_services/processor_status/SharedClientInfo.h"
#include "vortan_core/SoftwareVersion.h"

#include <algorithm>
#include <cstring>

namespace CrashClientInfo {

namespace {

// Copies at most the field's size - 1 bytes; the rest of the field, its last byte included, is 0.
template<size_t N> void storeText(char (&field)[N], const QByteArray &text)
{
    std::memset(field, 0, N);
    // In an 8-byte field, a 10-byte text keeps its first 7 bytes and a 3-byte text is followed by
    // five zeros.
    std::memcpy(field, text.constData(), std::min(size_t(text.size()), N - 1));
}

} // namespace

QByteArray pathField(const QString &path)
{
    const QByteArray local = path.toLocal8Bit();
    // The limit counts bytes after the conversion, so a path with multi-byte characters reaches it
    // with fewer characters.
    if (local.size() > int(SharedClientInfo::PathFieldSize) - 2)
        return {};
    return local;
}

void write(SharedClientInfo &info, const SoftwareVersion &version, const QByteArray &revision,
           const QString &applicationPath, const QString &crashDumpFolder)
{
    info.suppressProcessorStatus = 0;
    info.softwareVersion = version;
    storeText(info.buildRevision, revision);
    storeText(info.productName, QByteArrayLiteral("Corvane"));
    storeText(info.applicationPath, pathField(applicationPath));
    storeText(info.crashDumpDirectory, pathField(crashDumpFolder));
    std::memset(info.projectPath, 0, sizeof(info.projectPath));
    std::memset(info.projectWorkingFolder, 0, sizeof(info.projectWorkingFolder));
    std::memset(info.projectUuid, 0, sizeof(info.projectUuid));
    info.processorStatus = ProcessorStatus();
}

void setCrashRestartTimeout(SharedClientInfo &info, uint32_t seconds)
{
    info.crashRestartTimeout = seconds;
}

void setShowCrashDialog(SharedClientInfo &info, bool show)
{
    info.showCrashDialog = show ? 1 : 0;
}

} // namespace CrashClientInfo
