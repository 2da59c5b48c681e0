#pragma once
// How many output frames a panel gives rows or buttons to: the count its model reports, bounded
// by the platform's largest frame rate multiplier and never above 256, because the properties of
// an output frame carry its index in the low byte of their ids (a 257th row would answer the ids
// of another property) and a damaged count must not build millions of widgets. A count above the
// bound is logged with the panel's name. Main thread.

#include <QVariant>

class PlatformDefinition;

constexpr unsigned MaximumShownOutputFrames = 256;

// 256, or the platform's largest multiplier when that is lower (at least 1).
unsigned outputFrameLimit(const PlatformDefinition *platform);
// The value as an unsigned count, cut to outputFrameLimit; an invalid value is 0.
unsigned shownOutputFrameCount(const QVariant &value, const PlatformDefinition *platform, const char *panel);
