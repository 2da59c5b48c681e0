#pragma once
// The crash client information: the 1920-byte shared-memory segment (key "CorvaneSMKey") that the
// application fills and the crash monitor and reporter read. Stand-in until the processor-side
// application builds the whole record: of its fields only the processor status block, at byte
// 1136, is laid out; the bytes around it are kept as they are. A plain byte block; the writer is
// the main thread.

#include "processor_comms/ProcessorStatus.h"

#include <QString>

#include <cstddef>
#include <memory>

struct SharedClientInfo
{
    static constexpr size_t Size = 1920;
    static constexpr size_t ProcessorStatusOffset = 1136;

    char head[ProcessorStatusOffset];
    ProcessorStatus processorStatus;
    char tail[Size - ProcessorStatusOffset - ProcessorStatus::Size];
};

static_assert(sizeof(SharedClientInfo) == SharedClientInfo::Size);
static_assert(offsetof(SharedClientInfo, processorStatus) == SharedClientInfo::ProcessorStatusOffset);

// The segment under the key, created zero-filled or attached when it exists; null when it can be
// neither (logged). The segment stays attached while the pointer lives.
std::shared_ptr<SharedClientInfo> openSharedClientInfo(const QString &key = QStringLiteral("CorvaneSMKey"));
