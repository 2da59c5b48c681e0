#pragma once
// Whether the project can hold what a command is about to add, asked in its prepare step. Each
// check reads the committed state of the current project database and changes nothing; on
// failure its result holds the finished message, translated in the context "QObject" with the
// requested count as the plural number ("%n") and the remaining capacity in place of "%1".
// Reading the error of a successful result throws Boost.Outcome's bad_result_access.
//
// The remaining capacity is the limit minus what the project holds, 0 when a project (a file)
// already holds the limit or more. Main thread.

#include "os/util/Bitvector.h"

#include <QString>

#include <boost/outcome.hpp>

#include <cstdint>

using CheckResult =
    BOOST_OUTCOME_V2_NAMESPACE::result<void, QString,
                                       BOOST_OUTCOME_V2_NAMESPACE::policy::throw_bad_result_access<QString, void>>;

// Fixture types: the slots of the fixture template array (128).
CheckResult checkFixtureTypeCapacity(uint64_t count);
// Fixtures (2000, not counting root nodes) and root nodes (200), by the fixture usage tracker.
// The fixtures are checked first; a request that breaks both limits reports the fixtures only.
CheckResult checkFixtureCapacity(uint64_t fixtureCount, uint64_t rootNodeCount);
// Groups: the slots of the group array (200).
CheckResult checkGroupCapacity(uint64_t count);
// Layers: the slots of the layer array (999).
CheckResult checkLayerCapacity(uint64_t count);

// The kind of a fixture class for messages: "panel", "root node", "sub-fixture", "Sorel" or, for
// any other class, "device"; translated in "QObject" with count as the plural number.
QString fixtureKindName(uint32_t fixtureClass, int count);

// The fixture class shared by the templates of the committed panels (array 6) of the set: the
// class of the first panel whose template is known (the project's or the library's), -1 as soon
// as a known template has another class, and -1 when no template is known.
int commonFixtureKind(const Bitvector &panelIds);
