/*
 * Turns the count a model reports into one a panel can build, with the bound computed separately
 * from the platform.
 */
#include "video_panels/OutputFrameCount.h"

#include "platform_definitions/PlatformDefinition.h"
#include "vortan_core/Log.h"

#include <algorithm>

unsigned outputFrameLimit(const PlatformDefinition *platform)
{
    if (!platform)
        return MaximumShownOutputFrames;
    // A multiplier of 0 gives 1, and 300 gives 256.
    return std::clamp<unsigned>(platform->maximumFrameRateMultiplier(), 1u, MaximumShownOutputFrames);
}

unsigned shownOutputFrameCount(const QVariant &value, const PlatformDefinition *platform, const char *panel)
{
    bool ok = false;
    const qulonglong count = value.toULongLong(&ok);
    if (!ok)
        return 0;
    const unsigned limit = outputFrameLimit(platform);
    // Compared at 64 bits before narrowing, so 4294967297 is cut to the limit and doesn't wrap to
    // 1.
    if (count <= limit)
        return unsigned(count);
    logMessage(LogPriorities::Warning, "%s: %llu output frames reported, %u shown", panel, count, limit);
    return limit;
}
