#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/StandInObject.h"

#include <QSize>
#include <QSizeF>
#include <QtGlobal>

// One panel type (a fixture product) of the project: identity, geometry, limits and parameter definitions.
class FixtureTemplate : public StandInObject<FixtureTemplate, 101>
{
public:
    static constexpr const char *className = "FixtureTemplate";

    FixTemplateKey key;
    quint16 revision = 0xFFFF;
    quint32 platformFpgaType = 0xFFFFFFFF;
    quint32 platformCardType = 0xFFFFFFFF;
    quint32 platformPhysicalLayer = 0xFFFFFFFF;
    quint32 releaseStatus = 0xFFFFFFFF;
    quint16 maxDevicesPerPort = 0xFFFF;
    quint32 maxPixelsPerPort = 0xFFFFFFFF;
    QSizeF physicalSize = QSizeF(-1.0, -1.0);
    quint16 horizontalLdms = 1;
    quint16 verticalLdms = 1;
    double loadPenalty = 1.0;
    bool rotationPenalty = true;
    quint32 gainControl = 2;
};
