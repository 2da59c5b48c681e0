#pragma once
// A point as the attributes "x" and "y" (reals, read without a check) of an element that the
// caller opens and the streamer reads to its end; written as the two attributes.

#include "fixture_library/ZentavoXmlStreamer.h"

#include <QPointF>

class PointStreamer : public ZentavoXmlStreamer<QPointF>
{
public:
    explicit PointStreamer(quint32 streamVersion,
                           quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, QPointF &point) override;
    void write(QXmlStreamWriter &writer, const QPointF &point) override;
};
