#pragma once
// One test pattern of a panel type as the element "TestPattern" with the attributes "Id"
// (decimal, low 8 bits) and "Name". A template defines only its own patterns, 32 to 254, each with
// a name: an id that is missing, not a number or 255 raises "Bad test pattern id", one from 0 to
// 31 "Test pattern %1 is a built-in pattern", and independently an empty name "Test pattern %1
// must have a name" (the later message is the one reported).

#include "fixture_library/ZentavoXmlStreamer.h"

#include <QCoreApplication>
#include <QString>

#include <utility>

class TestPatternXmlStreamer : public ZentavoXmlStreamer<std::pair<quint8, QString>>
{
    Q_DECLARE_TR_FUNCTIONS(TestPatternXmlStreamer)

public:
    // Patterns 0 to 31 belong to the receiver cards themselves.
    static constexpr quint8 LastBuiltInPattern = 31;
    static constexpr quint8 NoPattern = 255;

    explicit TestPatternXmlStreamer(quint32 streamVersion,
                                    quint32 unknownElementBehaviour = QXmlStreamReader::SkipChildElements);

    void parse(QXmlStreamReader &reader, std::pair<quint8, QString> &pattern) override;
    void write(QXmlStreamWriter &writer, const std::pair<quint8, QString> &pattern) override;
};
