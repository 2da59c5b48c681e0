#pragma once
// Every tile of the video pipeline strip: the video stages (inputs, scaler, test pattern, freeze,
// blackout), the colour stages, the network output and the status tiles (failover, control,
// camera). Main thread.

#include "appengine/pipeline/ColourTiles.h"
#include "appengine/pipeline/NetworkTile.h"
#include "appengine/pipeline/StatusTiles.h"
#include "appengine/pipeline/VideoTiles.h"
