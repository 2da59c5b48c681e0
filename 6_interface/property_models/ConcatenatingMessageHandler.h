#pragma once
// A message sink that keeps every message it receives, in order, as a string list; a message with
// a context keeps the text alone. Main thread.

#include "vortan_core/MessageHandler.h"

#include <QStringList>

class ConcatenatingMessageHandler : public QStringList, public MessageHandler
{
public:
    void report(const QString &text) override { append(text); }
    void reportWithContext(const QString &, const QString &text) override { append(text); }
};
