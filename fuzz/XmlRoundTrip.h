#pragma once
// The round trip of the XML documents' targets: a document that loads is saved, and its saved
// form must load again and save to the same bytes. A streamer is made anew for every load and
// save, as the system's readers make theirs.

#include "FuzzTarget.h"

#include <QBuffer>
#include <QByteArray>

namespace fuzz {

template<class Streamer, class Value> QByteArray savedBy(Streamer streamer, const Value &value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!streamer.save(&buffer, value))
        fail("a loaded document cannot be saved");
    return bytes;
}

template<class Streamer, class Value> bool loadedBy(Streamer streamer, const QByteArray &bytes, Value &value)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return streamer.load(&buffer, value).first;
}

// Loads the document; what loads is saved, loaded again and saved again to the same bytes.
template<class Value, class MakeStreamer> void roundTrip(const uint8_t *data, size_t size, MakeStreamer make)
{
    Value value{};
    if (!loadedBy(make(), bytesOf(data, size), value))
        return;
    const QByteArray saved = savedBy(make(), value);
    Value again{};
    if (!loadedBy(make(), saved, again))
        fail("the saved form of a loaded document does not load");
    if (savedBy(make(), again) != saved)
        fail("the saved form of a loaded document loads as another");
}

template<class Value, class MakeStreamer> NamedInput seedOf(const char *name, const Value &value, MakeStreamer make)
{
    return {QLatin1String(name), savedBy(make(), value)};
}

} // namespace fuzz
