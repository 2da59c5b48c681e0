#pragma once
// The layer cache of a test program, which the geometry cache asks: made on first use and kept for
// the whole run, one for all of the program's sources.

#include "appengine/layers/LayerCache.h"

inline LayerCache &testLayerCache()
{
    static LayerCache *cache = LayerCache::create();
    return *cache;
}
