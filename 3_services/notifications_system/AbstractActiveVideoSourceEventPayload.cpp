/*
 * Describes a video source that went away or came back, with the source as the only data. Both
 * final classes share the base's answers and streaming, and differ in name and in whether they
 * count as a clearing. The detail line built here also serves the timing source payload.
 */
#include "notifications_system/AbstractActiveVideoSourceEventPayload.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QObject>

Condition AbstractActiveVideoSourceEventPayload::condition() const
{
    return Condition::ActiveVideoSourceLost;
}

NotificationEventKind AbstractActiveVideoSourceEventPayload::eventKind() const
{
    return NotificationEventKind::ReversibleAggregable;
}

QStringList AbstractActiveVideoSourceEventPayload::details() const
{
    return {notificationSourceLine(source)};
}

bool AbstractActiveVideoSourceEventPayload::hasEqualFields(const AbstractNotificationEventPayload &other) const
{
    return source == dynamic_cast<const AbstractActiveVideoSourceEventPayload &>(other).source;
}

const char *ActiveVideoSourceLostEventPayload::name() const
{
    // The macro only marks the text for translation and returns it as it stands, so translating is
    // left to the caller.
    return QT_TRANSLATE_NOOP("NotificationEvents", "Video Source Lost");
}

const char *ActiveVideoSourceFoundEventPayload::name() const
{
    return QT_TRANSLATE_NOOP("NotificationEvents", "Video Source Found");
}

bool ActiveVideoSourceFoundEventPayload::isClearedEvent() const
{
    return true;
}

QString notificationSourceLine(const VideoInputKey &source)
{
    // Unlike the names, this line is translated at the call, in the language then installed.
    return QObject::tr("Source: %1").arg(notificationValueOrUnknown(videoInputKeyText(source)));
}

OutStream &operator<<(OutStream &out, const AbstractActiveVideoSourceEventPayload &payload)
{
    return out << payload.source;
}

InStream &operator>>(InStream &in, AbstractActiveVideoSourceEventPayload &payload)
{
    return in >> payload.source;
}
