#pragma once
// One colour calibration bank of a panel type: its number, name, calibration type and scope, and
// whether the bank holds module-level correction (MLC) data. Nested in other values it travels in
// a type block of its code (148): uint32 id, QString name, int32 scope, int32 type (scope before
// type), then bool hasMlcData, which streams up to version 407 do not hold. A plain value; any
// thread.

#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/Parameter.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct ColCalEntry
{
    static constexpr uint32_t staticTypeId() { return 148; }
    uint32_t typeId() const { return staticTypeId(); }

    // The first stream version whose entries hold hasMlcData.
    static constexpr uint16_t FirstVersionWithMlcFlag = 408;
    // The id of an entry that names no bank (a template reader drops such entries).
    static constexpr quint32 NoBank = 0xFFFFFFFF;

    bool operator==(const ColCalEntry &other) const
    {
        return id == other.id && name == other.name && type == other.type && scope == other.scope &&
            hasMlcData == other.hasMlcData;
    }
    bool operator!=(const ColCalEntry &other) const { return !(*this == other); }

    quint32 id = NoBank;
    QString name;
    CalibrationType type = CalibrationType::Uncalibrated;
    Parameter::Scope scope = Parameter::Scope::All;
    bool hasMlcData = false;
};

InStream &operator>>(InStream &in, ColCalEntry &entry);
OutStream &operator<<(OutStream &out, const ColCalEntry &entry);
