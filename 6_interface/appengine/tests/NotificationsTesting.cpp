/*
 * Gives notification tests ids that encode a letter, and turns each controller signal into a word
 * and that letter, collected until take() empties the list.
 */
#include "NotificationsTesting.h"

namespace appengine_testing {

NotificationId letterId(char letter)
{
    // 'A' is 0x41, so its id ends in 000000000041; the two padded hex digits keep the ids in
    // letter order.
    return NotificationId(
        QStringLiteral("{00000000-0000-4000-8000-0000000000%1}").arg(int(letter), 2, 16, QLatin1Char('0')));
}

QString letterOf(const NotificationId &id)
{
    if (id.isNull())
        return QStringLiteral("null");
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (letterId(letter) == id)
            return QString(QLatin1Char(letter));
    }
    return QStringLiteral("?");
}

NotificationRecorder::NotificationRecorder()
{
    listenerId =
        NotificationController::addListener([this](const NotificationId &id, NotificationController::SignalType type,
                                                   void *) { heard << describe(id, type); },
                                            nullptr);
}

NotificationRecorder::~NotificationRecorder()
{
    // The listener's lambda holds this, so it has to be removed before the object goes.
    NotificationController::removeListener(listenerId);
}

QString NotificationRecorder::describe(const NotificationId &id, NotificationController::SignalType type)
{
    // Indexed by SignalType, so the words must stay in the order of the enum's values.
    static const char *const names[] = {"added", "changed", "removed"};
    return QString::fromLatin1(names[type]) + QLatin1Char(':') + letterOf(id);
}

QString NotificationRecorder::take()
{
    const QString all = heard.join(' ');
    heard.clear();
    return all;
}

Notification notificationWith(uint flags, const QString &text)
{
    Notification notification;
    notification.text = [text] { return text; };
    notification.flags = flags;
    return notification;
}

} // namespace appengine_testing
