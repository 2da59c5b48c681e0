#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

#include <QString>

#include <array>

// A name and four variants of it.
struct NameSet : StandInValue<NameSet, 266>
{
    static constexpr const char *className = "NameSet";

    std::array<QString, 5> names;
};
