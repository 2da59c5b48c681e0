#pragma once
// Stand-in for the unit's processor status record until the processor-side application builds
// it: the status packet streams the record whole, with the record's own read and write, so the
// real record replaces this one without a change to the packet. This one holds two fields.
// A plain value; any thread.

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QString>

struct ProcessorStatus
{
    void read(InStream &in) { in >> productType >> serialNumber; }
    void write(OutStream &out) const { out << productType << serialNumber; }

    bool operator==(const ProcessorStatus &other) const
    {
        return productType == other.productType && serialNumber == other.serialNumber;
    }

    quint8 productType = 0;
    QString serialNumber;
};
