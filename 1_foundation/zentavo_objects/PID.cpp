/*
 * Streams a PID as its bare id and instance, in that order both ways.
 */
#include "zentavo_objects/PID.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, PID &pid)
{
    return in >> pid.id >> pid.instance;
}

OutStream &operator<<(OutStream &out, const PID &pid)
{
    return out << pid.id << pid.instance;
}
