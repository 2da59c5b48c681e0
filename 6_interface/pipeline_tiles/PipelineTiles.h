#pragma once
// Every tile of the video pipeline strip: the video stages (inputs, scaler, test pattern, freeze,
// blackout), the colour stages, the network output and the status tiles (failover, control,
// camera). Main thread.

#include "pipeline_tiles/ColourTiles.h"
#include "pipeline_tiles/NetworkTile.h"
#include "pipeline_tiles/StatusTiles.h"
#include "pipeline_tiles/VideoTiles.h"
