#pragma once
// Where the data link enters and leaves a panel: two link points of its outline. A plain value;
// any thread.

#include "zentavo_objects/FixtureTemplateNames.h"

struct TopologyLinks
{
    LinkAlignment linkIn = LinkAlignment::Centre;
    LinkAlignment linkOut = LinkAlignment::Centre;

    bool operator==(const TopologyLinks &other) const { return linkIn == other.linkIn && linkOut == other.linkOut; }
    bool operator!=(const TopologyLinks &other) const { return !(*this == other); }
};
