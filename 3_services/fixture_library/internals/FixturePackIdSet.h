#pragma once
// Pack ids newest first (descending firmware version, then issue, then uuid: the reverse of
// FixturePack::Id's own order). Every id-keyed container of the library's store uses this order.

#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackOrderStreamer.h" // FixturePackIdVec

#include <map>
#include <set>
#include <vector>

struct NewestPackFirst
{
    bool operator()(const FixturePack::Id &a, const FixturePack::Id &b) const { return b < a; }
};

using FixturePackIdSet = std::set<FixturePack::Id, NewestPackFirst>;
template<class T> using NewestFirstPackMap = std::map<FixturePack::Id, T, NewestPackFirst>;
