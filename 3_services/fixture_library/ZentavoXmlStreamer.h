#pragma once
// The base of the application's XML streamers (see XmlStreamer.h): made with the stream version
// it writes (or, nested, the version of the document being read) and an unknown-element
// behaviour, 2 unless the streamer's format says otherwise (unknown elements are skipped with all
// their content). It adds the parser of an optional duration in seconds.

#include "vortan_core/XmlStreamer.h"

#include <chrono>
#include <optional>

template<class T> class ZentavoXmlStreamer : public XmlStreamer<T>
{
public:
    using typename XmlStreamer<T>::ElementParser;
    using XmlStreamer<T>::makeElementParser;

    // The optional is first set to 0 seconds, then to the element's signed decimal number; text
    // that is not a number leaves it at 0 seconds, without an error.
    ElementParser makeElementParser(std::optional<std::chrono::seconds> &target)
    {
        return [&target](QXmlStreamReader &reader, T &) {
            target = std::chrono::seconds(0);
            target = std::chrono::seconds(
                reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).toLongLong(nullptr, 10));
        };
    }

protected:
    explicit ZentavoXmlStreamer(quint32 streamVersion,
                                quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements)
        : XmlStreamer<T>(streamVersion)
    {
        this->unknownElementBehaviour = unknownElementBehaviour;
    }
};
