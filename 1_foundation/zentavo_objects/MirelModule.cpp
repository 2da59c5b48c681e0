/*
 * Streams the five fields of a module in an order both operators must share; changing one alone
 * would misplace the values.
 */
#include "zentavo_objects/MirelModule.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

InStream &operator>>(InStream &in, MirelModule &module)
{
    return in >> module.x >> module.y >> module.id >> module.selected >> module.highlighted;
}

OutStream &operator<<(OutStream &out, const MirelModule &module)
{
    return out << module.x << module.y << module.id << module.selected << module.highlighted;
}
