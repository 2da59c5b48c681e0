#pragma once
// What one video input currently receives (video input array, array 8): its key, the detected
// resolution and total size, scan type (0 progressive, 1 interlaced, 2 PsF), lock, the receiver's
// detected values, the HDR status of the signal, the colour targets chosen for it and the
// chromaticities in effect. The video engine writes it on its thread inside transactions.
//
// Registered as "VideoInputState" (114).

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/HdrStatus.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectBase.h"

#include <QSize>
#include <QString>
#include <QtGlobal>

#include <array>

class VideoInputState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 114; }

    enum ScanType : quint8 { Progressive = 0, Interlaced = 1, SegmentedFrame = 2 };

    // Three detected format bytes and whether they are valid.
    struct SignalFormat
    {
        std::array<quint8, 3> bytes{{0xFF, 0xFF, 0xFF}};
        bool valid = false;
    };

    VideoInputState() = default;
    VideoInputState(const VideoInputState &) = default;
    VideoInputState &operator=(const VideoInputState &) = default;

    // Streams before version 404 start with the empty base block; otherwise no field depends on
    // the version.
    void read(InStream &in) override;
    // Key; QSize resolution, total size; uint8 scan type; bool locked; uint16 signal value; uint8
    // format code; three uint8 and a bool of the signal format; the HDR status; a block of 217
    // with the input targets; a block of 213 with the chromaticities; two uint16 counters.
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The bits per component of an HDMI colour-depth code (the second signal format byte): 8 for
    // codes 0 and 4, 10, 12 and 16 for 5, 6 and 7, 255 for every other code.
    static int bitsPerComponentOfColourDepthCode(quint8 code);

    // "1920x1080", followed by "i" when interlaced or "PsF" for segmented frames.
    QString resolutionText() const;
    // An HDMI input that loses lock loses the validity of its signal format.
    void setLocked(bool isLocked);
    // Stores the bytes; the validity is the old one or the new one.
    void setSignalFormat(const SignalFormat &format);
    // A status that equals the stored one (points fuzzy-equal) changes nothing; otherwise it is
    // stored and the chromaticities are brought up to date.
    void setHdrStatus(const HdrStatus &status);
    void setInputTargets(const Spectrel::InputTargets &targets);
    // Without the targets' override: the targets' primaries and white; with it, the HDR status's
    // primaries and white where they are not (0, 0).
    void updateChromaticities();

    VideoInputKey key;
    QSize resolution = QSize(-1, -1);
    QSize totalSize = QSize(-1, -1);
    quint8 scanType = Progressive;
    bool locked = false;
    quint16 signalValue = 0;
    quint8 formatCode = 0xFF; // the receiver's 7-bit format code; 0xFF when it reports none
    SignalFormat signalFormat;
    HdrStatus hdrStatus;
    Spectrel::InputTargets inputTargets;
    Chromaticities inputChromaticities;
    std::array<quint16, 2> counters{{0, 0}};
    // The HDMI source sends lines of varying length. Held in memory only (not streamed): the
    // interface reads it from the engine's state in the same process.
    bool timingUnstable = false;
};
