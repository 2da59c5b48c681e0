#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/HdrStatus.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/StandInObject.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QSize>
#include <QtGlobal>

// What one video input currently receives (video input array, array 8).
class VideoInputState : public StandInObject<VideoInputState, 114>
{
public:
    static constexpr const char *className = "VideoInputState";

    VideoInputKey key;
    QSize resolution = QSize(-1, -1);
    QSize totalSize = QSize(-1, -1);
    quint8 formatCode = 0xFF;
    HdrStatus hdrStatus;
    Spectrel::InputTargets inputTargets;
    Chromaticities inputChromaticities;
};
