/*
 * Turns a layer id into a serialized decimal string and back: write(12) stores the text "12", and
 * read returns 12.
 */
#include "models/LayerDragPayload.h"

#include <QDataStream>
#include <QString>

namespace LayerDragPayload {

const char MimeType[] = "application/layer_mime_data.list";

QByteArray write(quint32 layerId)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QString::number(layerId);
    return bytes;
}

std::optional<quint32> read(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    QString first;
    stream >> first;
    // An empty or cut-off payload fails here.
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    bool ok = false;
    const uint layerId = first.toUInt(&ok, 10);
    // toUInt also returns 0 on failure, so only the flag tells bad text from a real 0.
    if (!ok)
        return std::nullopt;
    return quint32(layerId);
}

} // namespace LayerDragPayload
