#pragma once
// Matching a segment of a segmented control to a model value of another type: segments carry
// plain numbers (or the enumeration), models answer with their registered enumerations (HDR
// format, colour space target, scale mode), bools or numbers. Both sides are read as a number and
// compared. Main thread.

#include <QVariant>

#include <optional>

class SegmentedControl;

// The number a value holds: a known enumeration, a bool or a whole number; none otherwise.
std::optional<qlonglong> segmentNumberOf(const QVariant &value);
// The first segment whose data holds the same number as the value; -1 when none does.
int findSegmentNumber(const SegmentedControl *control, const QVariant &value);
