/*
 * Turns a response code into its message by using the code as an index into a table of source
 * texts and translating the text found on each call, so the wording follows the translators
 * installed at that moment.
 */
#include "remote_api/controller/ResponseCode.h"

#include <QCoreApplication>

namespace RemoteApi {

QString responseCodeMessage(int code)
{
    // The source texts of the catalogue, indexed by code; 3 (success) has none.
    static const char *const messages[] = {
        QT_TRANSLATE_NOOP("RemoteIO Response", "Access denied"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "Not supported"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "Not implemented"),
        nullptr,
        QT_TRANSLATE_NOOP("RemoteIO Response", "Path not found"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "Object not found"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "No project loaded"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "Bad operation"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "Missing or malformed input parameter(s)"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "Bad input parameter type"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "Bad input parameter value"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "Internal error"),
        QT_TRANSLATE_NOOP("RemoteIO Response", "Operation failed"),
    };
    // The mask comes first, so 259 counts as 3 and gives an empty text, while -1 becomes 255 and
    // ends as unmapped.
    const quint8 low = quint8(code & 0xFF);
    if (low == Code::Ok)
        return QString();
    // The table has 13 entries, 0 to 12, and its order must match the numbers in Code. The null
    // entry at 3 is not reached, because success has returned above.
    const char *source = low < sizeof messages / sizeof messages[0]
        ? messages[low]
        : QT_TRANSLATE_NOOP("RemoteIO Response", "Unmapped response code");
    return QCoreApplication::translate("RemoteIO Response", source);
}

} // namespace RemoteApi
