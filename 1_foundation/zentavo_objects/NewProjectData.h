#pragma once
// The choices of the new-project form, sent to the processor, which creates the project from them.
// Nested in other values it travels in a type block of its code (172): uint8 processor model,
// QString file path, the canvas capacity in its block (205), the four bools, uint32 redundant
// network loops, uint8 failover default state. A plain value; any thread.

#include "zentavo_objects/CanvasCapacity.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct NewProjectData
{
    static constexpr uint32_t staticTypeId() { return 172; }
    uint32_t typeId() const { return staticTypeId(); }

    bool operator==(const NewProjectData &other) const;
    bool operator!=(const NewProjectData &other) const { return !(*this == other); }

    quint8 processorModel = 0; // 0 Casko, 1 Dunlo, 2 Ferro, 3 Varro, 4 PC, 6 Orlen
    QString filePath; // the full path of the project file to create
    CanvasCapacity canvasCapacity;
    bool lowLatency = false; // set by the form's first check box
    bool seamBrightnessCorrection = false; // set by the form's second check box
    bool moduleColourCorrection = false;
    bool hdr = false;
    quint32 redundantNetworkLoops = 0; // the port or trunk loop-backs chosen, 0 = none
    quint8 failoverDefaultState = 0; // 0 Off, 1 Primary, 2 Backup
};

InStream &operator>>(InStream &in, NewProjectData &data);
OutStream &operator<<(OutStream &out, const NewProjectData &data);
