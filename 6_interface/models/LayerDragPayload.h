#pragma once
// The drag payload of the layer list ("application/layer_mime_data.list"): a QDataStream with the
// stream's defaults holding QStrings, each the decimal object id of a layer. The list writes one;
// a reader takes the first and ignores the rest. Any program can start such a drag, so the
// reader checks the stream and the number. Pure functions; any thread.

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace LayerDragPayload {

extern const char MimeType[];

QByteArray write(quint32 layerId);
// The first string as a decimal unsigned 32-bit number; none when the payload holds no complete
// string or the first is not such a number.
std::optional<quint32> read(const QByteArray &bytes);

} // namespace LayerDragPayload
