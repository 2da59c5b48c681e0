#pragma once
// Where the data link enters and leaves a panel, as the element "CanvasProperties" with the
// children "LinkIn" and "LinkOut", each a link point word ("Centre", "Top", "Bottom", "Left",
// "Right", exact); another word raises "Bad link point name" (context "QObject") and keeps the
// field. Written only when a link is not at the centre ("???" for a value without a word).

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/TopologyLinks.h"

class TopologyLinksXmlStreamer : public ZentavoXmlStreamer<TopologyLinks>
{
public:
    explicit TopologyLinksXmlStreamer(quint32 streamVersion,
                                      quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, TopologyLinks &links) override;
    void write(QXmlStreamWriter &writer, const TopologyLinks &links) override;
};
