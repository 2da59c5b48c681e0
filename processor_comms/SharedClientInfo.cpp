/*
 * Creates or attaches the shared segment and hands it out as a typed pointer that owns the
 * attachment.
 */
#include "processor_comms/SharedClientInfo.h"

#include "vortan_core/Log.h"

#include <QSharedMemory>

#include <cstring>

std::shared_ptr<SharedClientInfo> openSharedClientInfo(const QString &key)
{
    auto memory = std::make_shared<QSharedMemory>(key);
    // create fails when the segment exists already, and then attach is tried. A segment smaller
    // than the record is refused, since access to its last fields would run past the end.
    if (memory->create(int(SharedClientInfo::Size))) {
        std::memset(memory->data(), 0, SharedClientInfo::Size);
    } else if (!memory->attach() || size_t(memory->size()) < SharedClientInfo::Size) {
        logQString(
            LogPriorities::Error,
            QStringLiteral("Crash client information segment %1 unavailable: %2").arg(key, memory->errorString()));
        return nullptr;
    }
    auto *info = static_cast<SharedClientInfo *>(memory->data());
    // The pointer keeps the segment attached.
    return std::shared_ptr<SharedClientInfo>(memory, info);
}
