#include "remote_api/controller/HelpEntry.h"

#include "remote_api/controller/EndPointRegistry.h"

namespace RemoteApi {
namespace {

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("???") : text;
}

} // namespace

QString helpTypeText(const EndPointDescriptor &descriptor)
{
    QString text = orUnknown(valueTypeWord(descriptor.type));
    if (const EnumTypeDescriptor *enumType = findEnumType(descriptor.enumKind); enumType && enumType->names)
        text += QStringLiteral(" (allowed values: ") + enumType->names().join(QLatin1Char(',')) + QLatin1Char(')');
    if (descriptor.hasRange())
        text += QStringLiteral(" (range: %1 - %2)").arg(descriptor.min.toString(), descriptor.max.toString());
    return text;
}

void helpEntry(const EndPointDescriptor &descriptor, const QString &key, QJsonObject &json)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("Name"), descriptor.title);
    entry.insert(QStringLiteral("Type"), helpTypeText(descriptor));
    entry.insert(QStringLiteral("Access Specifier"), orUnknown(accessText(descriptor.access)));
    entry.insert(QStringLiteral("Summary"), descriptor.summary);
    entry.insert(QStringLiteral("Details"), descriptor.details);
    json.insert(key, entry);
}

} // namespace RemoteApi
