#pragma once
// A message handler that turns user messages into log lines at a fixed priority (the processor
// side uses 132, warning).

#include "vortan_core/Log.h"
#include "vortan_core/MessageHandler.h"

class LoggingMessageHandler : public MessageHandler
{
public:
    explicit LoggingMessageHandler(int32_t priority) : m_priority(priority) { }

    void report(const QString &text) override;
    // Logs "[<context>] <text>".
    void reportWithContext(const QString &context, const QString &text) override;

private:
    int32_t m_priority;
};
