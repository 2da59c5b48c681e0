#include "processor_status/SharedClientInfo.h"

#include <QDebug>
#include <QSharedMemory>

#include <cstring>

void *attachSharedClientInfo(QSharedMemory &memory, int size)
{
    if (memory.isAttached())
        return memory.data();
    if (memory.create(size, QSharedMemory::ReadWrite)) {
        std::memset(memory.data(), 0, size_t(size));
        return memory.data();
    }
    if (memory.error() != QSharedMemory::AlreadyExists) {
        qDebug("Failed to create SharedClientInfo shared memory: %d", int(memory.error()));
        return nullptr;
    }
    if (!memory.attach(QSharedMemory::ReadWrite)) {
        qDebug("Failed to attach SharedClientInfo shared memory: %d", int(memory.error()));
        return nullptr;
    }
    // A segment of the key left by another build may be smaller than the record: writing the
    // record into it would run past its end.
    if (memory.size() < size) {
        qDebug("Failed to attach SharedClientInfo shared memory: %d", int(QSharedMemory::InvalidSize));
        memory.detach();
        return nullptr;
    }
    return memory.data();
}

void *attachSharedClientInfo(int size, const char *key)
{
    static QSharedMemory memory(QString::fromLocal8Bit(key ? key : ""));
    return attachSharedClientInfo(memory, size);
}

SharedClientInfo *sharedClientInfo()
{
    return static_cast<SharedClientInfo *>(attachSharedClientInfo(int(SharedClientInfo::Size), SharedClientInfo::Key));
}

std::shared_ptr<SharedClientInfo> openSharedClientInfo(const QString &key)
{
    auto memory = std::make_shared<QSharedMemory>(key);
    auto *info = static_cast<SharedClientInfo *>(attachSharedClientInfo(*memory, int(SharedClientInfo::Size)));
    if (!info)
        return nullptr;
    // The pointer keeps the segment attached.
    return std::shared_ptr<SharedClientInfo>(memory, info);
}
