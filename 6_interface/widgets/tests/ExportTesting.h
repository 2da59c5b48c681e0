#pragma once
// What the canvas image and export dialog tests share: the process's one layer cache.

#include "appengine/layers/LayerCache.h"

namespace export_testing {

inline LayerCache &layerCache()
{
    static LayerCache *cache = LayerCache::create();
    return *cache;
}

} // namespace export_testing
