#pragma once
// The "EmailAddress" element of the notification settings file: "SmtpServer", "Address" and
// "EnabledForConditions" with one "Condition" per condition the recipient is sent (its untranslated
// name). Made by the settings streamer for each recipient with the document's stream version; its
// messages (unknown condition names) are collected by that streamer. One load or save, one thread.

#include "notifications_system/EmailSettings.h"

#include "fixture_library/ZentavoXmlStreamer.h"

#include <QStringList>

class EmailSettingsStreamer : public ZentavoXmlStreamer<EmailSettings>
{
public:
    static constexpr quint32 CurrentStreamVersion = 60;

    explicit EmailSettingsStreamer(quint32 streamVersion = CurrentStreamVersion);

    void parse(QXmlStreamReader &reader, EmailSettings &entry) override;
    // "EnabledForConditions" only when at least one condition is enabled.
    void write(QXmlStreamWriter &writer, const EmailSettings &entry) override;

    QStringList messages;
};
