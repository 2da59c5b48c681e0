#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "archive/ArchiveDirectory.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/StandInObject.h"

#include <QSize>
#include <QString>
#include <QtGlobal>

// The description of one stored frame of the frame store (frame_store array, array 18).
class FrameImageMetadata : public StandInObject<FrameImageMetadata, 323>
{
public:
    static constexpr const char *className = "FrameImageMetadata";

    QString name;
    quint32 captureNumber = 0xFFFFFFFF;
    quint32 dataId = 0xFFFFFFFF;
    QSize imageSize = QSize(-1, -1);
    Spectrel::Targets colourTargets;
    Spectrel::Targets nativeColourTargets;
    quint8 firstByte = 1;
    quint8 secondByte = 2;
    quint32 luminance = 1000;
    bool flag = true;
};

// The numbered directory of the frame store (array 0, object 17).
template<> struct ArchiveDirectoryTypeId<FrameImageMetadata, 18u>
{
    static constexpr uint32_t value = 327;
};
