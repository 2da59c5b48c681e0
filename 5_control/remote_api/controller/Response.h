#pragma once
// What a remote operation returns to its protocol server, and its two renderings: a JSON object
// for HTTP and indented text lines for telnet and the local console.
//
// Value code: used on the thread that runs remote operations.

#include "remote_api/controller/TransactionResult.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace RemoteApi {

// The layout of a text rendering.
struct TextFormat
{
    QString valueSeparator; // between a key and a scalar value
    QString objectSuffix; // after the key of a nested object
    qint32 indentWidth = 4; // spaces per nesting level
};

// The value separators of get and set replies and of the other replies.
const QString &assignmentSeparator();
const QString &listingSeparator();

class Response
{
public:
    Response() = default;
    Response(const TransactionResult &result, const QJsonObject &values);

    // "response-code" (the code's message, absent for 3), "error-messages" and the first entry of
    // the result, the one with the smallest key.
    QJsonObject toJson() const;
    // The code's message, the messages and the rendered result, one line feed between neighbours.
    // Assignment style (get and set) writes key=value, the others key: value.
    QString toText(bool assignmentStyle) const;

    ResponseCode code = Code::Unset;
    QStringList messages;
    QJsonObject result;
};

// The entries of an object in ascending key order, indented by level; an object's key is followed
// by objectSuffix and its entries one level deeper. Entries whose text is empty (empty strings,
// nulls, arrays, objects with nothing to show) are left out. A number is written as "%g" with six
// significant digits (1234567 as 1.23457e+06).
QString jsonToText(const QJsonObject &object, const TextFormat &format, qint32 level = 0);

// Sets object[k1][k2]...[km] = value, making or reusing the nested objects on the way. Keys must
// not be empty.
void insertNested(QJsonObject &object, const QStringList &keys, const QJsonValue &value);

// The text of a number as jsonToText writes it.
QString numberText(double value);

} // namespace RemoteApi
