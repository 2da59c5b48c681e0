#include "appengine/notifications_settings/EmailSettingsStreamer.h"

#include <QObject>

#include <algorithm>

EmailSettingsStreamer::EmailSettingsStreamer(quint32 streamVersion) : ZentavoXmlStreamer<EmailSettings>(streamVersion)
{ }

void EmailSettingsStreamer::parse(QXmlStreamReader &reader, EmailSettings &entry)
{
    ElementParserMap conditionParsers;
    conditionParsers[QStringLiteral("Condition")] = [this](QXmlStreamReader &r, EmailSettings &e) {
        const QString name = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (r.hasError())
            return;
        if (const std::optional<Condition> condition = notificationConditionFromString(name)) {
            e.setEnabledForCondition(*condition, true);
            return;
        }
        messages << QObject::tr("Invalid notification condition in email address setting '%1'(invalid name = '%2').")
                        .arg(e.address, name);
    };

    ElementParserMap parsers;
    parsers[QStringLiteral("SmtpServer")] = makeElementParser(entry.smtpServer);
    parsers[QStringLiteral("Address")] = makeElementParser(entry.address);
    parsers[QStringLiteral("EnabledForConditions")] = [this, conditionParsers](QXmlStreamReader &r, EmailSettings &e) {
        parseElements(r, e, conditionParsers);
    };
    parseElements(reader, entry, parsers);
}

void EmailSettingsStreamer::write(QXmlStreamWriter &writer, const EmailSettings &entry)
{
    writer.writeStartElement(QStringLiteral("EmailAddress"));
    writer.writeTextElement(QStringLiteral("SmtpServer"), entry.smtpServer);
    writer.writeTextElement(QStringLiteral("Address"), entry.address);
    const bool anyEnabled = std::any_of(entry.enabledConditions.begin(), entry.enabledConditions.end(),
                                        [](const auto &flag) { return flag.second; });
    if (anyEnabled) {
        writer.writeStartElement(QStringLiteral("EnabledForConditions"));
        for (const auto &[condition, enabled] : entry.enabledConditions) {
            if (enabled)
                writer.writeTextElement(QStringLiteral("Condition"), notificationConditionString(condition));
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}
