#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/StandInValue.h"

#include <QString>
#include <QtGlobal>

// The choices of the new-project form, sent to the processor.
struct NewProjectData : StandInValue<NewProjectData, 172>
{
    static constexpr const char *className = "NewProjectData";

    quint8 firstValue = 0;
    QString name;
    CanvasCapacity capacity;
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    qint32 signedValue = 0;
    quint8 lastValue = 0;
};
