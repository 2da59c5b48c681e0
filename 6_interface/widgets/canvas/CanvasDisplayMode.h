#pragma once
// What the canvas shows: the editing modes, the three video modes (2, 3 and 4) and the heat map.
// The scene and the navigator draw by it; the view's display-mode actions carry it as their data.

#include <QMetaType>

enum class CanvasDisplayMode : int {
    Edit = 0,
    RearEdit = 1,
    VideoOnly = 2,
    VideoAndFixtures = 3,
    VideoOnFixturesOnly = 4,
    HeatMap = 5,
};
Q_DECLARE_METATYPE(CanvasDisplayMode)

// Whether the platform shows video on the canvas: 0 never, 1 not in Low Latency, 2 also in Low
// Latency.
enum class CanvasVideoCapability : int { None = 0, NormalLatencyOnly = 1, Always = 2 };
