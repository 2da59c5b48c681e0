/*
 * Forwards to report, so handlers that need no context implement that alone.
 */
#include "vortan_core/MessageHandler.h"

void MessageHandler::reportWithContext(const QString &, const QString &text)
{
    report(text);
}
