/*
 * Keeps one set of buffers per thread, created on first use; the accessors return references into
 * it, so callers fill and empty it directly.
 */
#include "zentavo_objects/LegacyHandOver.h"

namespace {

struct HandOver
{
    QByteArray canvasBackgroundImage;
    QByteArray videoImage;
    std::map<quint32, GroupPlacement> groupPlacements;
};

HandOver &threadHandOver()
{
    thread_local HandOver handOver;
    return handOver;
}

} // namespace

void beginLegacyLoad()
{
    // Assigns in place, so references obtained earlier stay valid.
    threadHandOver() = HandOver();
}

QByteArray &legacyCanvasBackgroundImage()
{
    return threadHandOver().canvasBackgroundImage;
}

QByteArray &legacyVideoImage()
{
    return threadHandOver().videoImage;
}

std::map<quint32, GroupPlacement> &legacyGroupPlacements()
{
    return threadHandOver().groupPlacements;
}
