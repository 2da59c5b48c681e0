#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInObject.h"

#include <QPointF>
#include <QtGlobal>

// The stored canvas view (array 0, object 4).
class GuiState : public StandInObject<GuiState, 134>
{
public:
    static constexpr const char *className = "GuiState";

    quint16 zoomLevel = 0;
    QPointF viewCentre;
};
