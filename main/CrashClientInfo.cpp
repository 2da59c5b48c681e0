/*
 * Fills the crash client record by copying bytes to fixed offsets instead of assigning named
 * members, apart from the processor status. In write() each text goes through storeText, which
 * zeroes the field and cuts what is too long. Paths pass pathField first, which empties an
 * overlong path, since a shortened one would name another place. The two setters each overwrite
 * one field and can be called repeatedly.
 */
#include "main/CrashClientInfo.h"

#include "processor_comms/SharedClientInfo.h"
#include "vortan_core/SoftwareVersion.h"

#include <algorithm>
#include <cstring>

namespace CrashClientInfo {

namespace {

char *bytes(SharedClientInfo &info)
{
    return reinterpret_cast<char *>(&info);
}

// Copies at most maxLength bytes and terminates them; the field is zeroed first.
void storeText(SharedClientInfo &info, size_t offset, size_t maxLength, const QByteArray &text)
{
    // The extra byte is the terminator: a revision of 22 characters clears bytes 6 to 28, and the
    // product starts at 29.
    std::memset(bytes(info) + offset, 0, maxLength + 1);
    std::memcpy(bytes(info) + offset, text.constData(), std::min(size_t(text.size()), maxLength));
}

} // namespace

QByteArray pathField(const QString &path)
{
    const QByteArray local = path.toLocal8Bit();
    // Counts encoded bytes, not characters, so 254 bytes still fit and 255 give an empty result.
    if (local.size() > int(PathLength) - 1)
        return {};
    return local;
}

void write(SharedClientInfo &info, const SoftwareVersion &version, const QByteArray &revision,
           const QString &applicationPath, const QString &crashDumpFolder)
{
    bytes(info)[StateOffset] = 0;
    const QByteArray versionBytes = version.toByteArray();
    // Exactly four bytes are copied, so the version's byte form must hold at least that many.
    std::memcpy(bytes(info) + VersionOffset, versionBytes.constData(), 4);
    storeText(info, RevisionOffset, RevisionLength, revision);
    storeText(info, ProductOffset, ProductLength, QByteArrayLiteral("Corvane"));
    storeText(info, ApplicationPathOffset, PathLength, pathField(applicationPath));
    storeText(info, CrashDumpFolderOffset, PathLength, pathField(crashDumpFolder));
    std::memset(bytes(info) + ReservedOffset, 0, ReservedEnd - ReservedOffset);
    info.processorStatus = ProcessorStatus();
}

void setCrashRestartTimeout(SharedClientInfo &info, uint32_t seconds)
{
    std::memcpy(bytes(info) + CrashRestartTimeoutOffset, &seconds, sizeof(seconds));
}

void setShowCrashDialog(SharedClientInfo &info, bool show)
{
    bytes(info)[ShowCrashDialogOffset] = show ? 1 : 0;
}

} // namespace CrashClientInfo

QByteArray buildRevision()
{
#ifdef CORVANE_BUILD_REVISION
    // The macro must expand to a quoted string, because QByteArrayLiteral accepts only a literal.
    return QByteArrayLiteral(CORVANE_BUILD_REVISION);
#else
    return QByteArrayLiteral("unknown");
#endif
}
