#pragma once
// One operating mode of a panel profile's metadata: the empty element "OperatingMode" with the
// attributes "id" (decimal, low 8 bits kept; text that is not a number fails with the framework's
// "Invalid attribute" text) and "Name". A missing attribute leaves 0 or the empty name.

#include "fixture_library/ZentavoXmlStreamer.h"

#include <QString>

#include <utility>

class OperatingModeStreamer : public ZentavoXmlStreamer<std::pair<quint8, QString>>
{
public:
    explicit OperatingModeStreamer(quint32 streamVersion);

    void parse(QXmlStreamReader &reader, std::pair<quint8, QString> &mode) override;
    void write(QXmlStreamWriter &writer, const std::pair<quint8, QString> &mode) override;
};
