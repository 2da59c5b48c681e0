#pragma once
// The interface through which long operations (pack loading, library reloads) report user
// messages. The operation never takes ownership of the handler.

#include <QString>

class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    virtual void report(const QString &text) = 0;
    // The default ignores the context and reports the text alone.
    virtual void reportWithContext(const QString &context, const QString &text);
};
