/*
 * Flattens the outcome of a remote operation into one code, a list of messages and a JSON object,
 * and renders these as a JSON reply or as text. The constructor takes code and messages from a
 * TransactionResult once, so both renderings work on a fixed copy. The text form hands the result
 * to jsonToText, which calls itself through valueText for nested objects, one level deeper each
 * time. insertNested is the building side: it files a value under a chain of keys, which the
 * renderings later show as nested objects.
 */
#include "remote_api/controller/Response.h"

#include <QJsonArray>

namespace RemoteApi {

const QString &assignmentSeparator()
{
    static const QString separator = QStringLiteral("=");
    return separator;
}

const QString &listingSeparator()
{
    static const QString separator = QStringLiteral(": ");
    return separator;
}

Response::Response(const TransactionResult &transaction, const QJsonObject &values)
    : code(transaction.effectiveCode()), messages(transaction.allMessages()), result(values)
{ }

QJsonObject Response::toJson() const
{
    QJsonObject reply;
    const QString message = responseCodeMessage(code);
    if (!message.isEmpty())
        reply.insert(QStringLiteral("response-code"), message);
    if (!messages.isEmpty())
        reply.insert(QStringLiteral("error-messages"), QJsonArray::fromStringList(messages));
    if (!result.isEmpty())
        reply.insert(result.begin().key(), result.begin().value());
    return reply;
}

QString Response::toText(bool assignmentStyle) const
{
    QStringList pieces;
    const QString message = responseCodeMessage(code);
    if (!message.isEmpty())
        pieces << message;
    pieces << messages;
    if (!result.isEmpty()) {
        // With assignment style {"output":{"gamma":2.2}} becomes the line "output/" and below it
        // "gamma=2.2", indented by four blanks.
        const TextFormat format{assignmentStyle ? assignmentSeparator() : listingSeparator(), QStringLiteral("/"), 4};
        pieces << jsonToText(result, format);
    }
    // The rendered result brings its own line feeds and ends in one, so a reply that shows a value
    // ends in a line feed while one of messages alone does not.
    return pieces.join(QLatin1Char('\n'));
}

QString numberText(double value)
{
    // "%g" with six significant digits. QString's conversion does not follow the process's
    // numeric locale, which Qt takes from the environment.
    return QString::number(value, 'g', 6);
}

namespace {

QString valueText(const QJsonValue &value, const TextFormat &format, qint32 level)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
        return jsonToText(value.toObject(), format, level + 1);
    case QJsonValue::Array:
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

} // namespace

QString jsonToText(const QJsonObject &object, const TextFormat &format, qint32 level)
{
    const QString indent(format.indentWidth * level, QLatin1Char(' '));
    QString text;
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        // The value is rendered before its key is written, so an object with nothing to show drops
        // its own heading too, and so does a parent that holds nothing else.
        const QString value = valueText(entry.value(), format, level);
        if (value.isEmpty())
            continue;
        text += indent + entry.key();
        if (entry.value().isObject())
            text += format.objectSuffix + QLatin1Char('\n') + value;
        else
            text += format.valueSeparator + value + QLatin1Char('\n');
    }
    return text;
}

void insertNested(QJsonObject &object, const QStringList &keys, const QJsonValue &value)
{
    if (keys.isEmpty())
        return;
    if (keys.size() == 1) {
        object.insert(keys.first(), value);
        return;
    }
    // The inner object is a copy, changed by the recursive call and written back by the last
    // insert; without that insert the change would be lost. Keys a, b with value 1 turn
    // {"a":{"c":2}} into {"a":{"b":1,"c":2}}, while a scalar in the way, as in {"a":5}, is
    // replaced: {"a":{"b":1}}.
    const QJsonValue existing = object.value(keys.first());
    QJsonObject inner = existing.isObject() ? existing.toObject() : QJsonObject();
    insertNested(inner, keys.mid(1), value);
    object.insert(keys.first(), inner);
}

} // namespace RemoteApi
