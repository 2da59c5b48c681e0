#pragma once
// What the programs that play one unit of a redundant pair share: their output lines, one a line,
// time-stamped with the milliseconds of CLOCK_MONOTONIC (the same clock in every namespace, so
// two units' lines compare), and the unit's project: a database with the failover settings, the
// project properties and an empty network state, made current. Any thread may say a line.

#include "zentavo_objects/FailoverProperties.h"

#include "archive/ArchiveTypes.h"

#include <QString>

namespace redundancy_test {

// Prints the line with its time stamp (or without one) and flushes.
void say(const QString &line, bool stamped = true);

// The project of one unit with these failover settings and redundant network loops.
Archive::DatabaseId createUnitProject(const FailoverProperties &failover, quint32 redundantLoops = 0);

} // namespace redundancy_test
