#include "remote_api/controller/OperationInput.h"

namespace RemoteApi {
namespace {

// Nested maps from a client are bounded by the client's message; the recursion follows them.
void flattenInto(QVariantMap &flat, const QString &prefix, const QVariantMap &body)
{
    for (auto entry = body.constBegin(); entry != body.constEnd(); ++entry) {
        const QString key = prefix + entry.key().toLower();
        if (entry.value().type() == QVariant::Map)
            flattenInto(flat, key + QLatin1Char('/'), entry.value().toMap());
        else
            flat.insert(key, entry.value());
    }
}

} // namespace

void normaliseInput(OperationInput &input)
{
    normalisePath(input.path);
    input.body = flattenBody(input.body);
}

QVariantMap flattenBody(const QVariantMap &body)
{
    QVariantMap flat;
    flattenInto(flat, QString(), body);
    return flat;
}

} // namespace RemoteApi
