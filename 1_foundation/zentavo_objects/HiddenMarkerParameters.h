#pragma once
// How the hidden tracking markers for camera tracking systems (RedSpy, StarTracker) look: the
// marker mode, the output frames that carry them, their gains and the controls of each tracker.
// VideoProperties holds one global set and per-fixture overrides.
//
// A plain value. Its registered name "HiddenMarkerParameters" stands for three block codes: 280
// a whole parameter set (written by the holder around the stream operators below), 281 one control
// block, 320 one colour gain.

#include "os/util/Bitvector.h"
#include "vortan_core/ScaleMode.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>

class InStream;
class OutStream;

namespace HiddenMarker {

enum class MarkersMode : quint8 { None = 0, RedSpy = 1, StarTracker = 2, CustomImage = 3 };

} // namespace HiddenMarker

// The image of the custom marker mode: its file name and its encoded bytes.
struct CustomMarkersImage
{
    QString name;
    QByteArray data;

    bool operator==(const CustomMarkersImage &other) const { return name == other.name && data == other.data; }
    bool operator!=(const CustomMarkersImage &other) const { return !(*this == other); }
};

struct HiddenMarkerParameters
{
    static constexpr uint32_t staticTypeId() { return 280; }
    uint32_t typeId() const { return staticTypeId(); }

    // Indices of the per-colour arrays.
    enum Colour { Red = 0, Green = 1, Blue = 2 };
    static constexpr int ColourCount = 3;

    // Streams up to these versions lack the fields that later versions added.
    static constexpr uint16_t LastVersionWithoutBlackoutFlag = 382;
    static constexpr uint16_t LastVersionWithoutMarkerSize = 381;
    static constexpr uint16_t LastVersionWithFixedControlArray = 403;
    static constexpr uint16_t LastVersionWithoutCustomImage = 420;
    static constexpr uint16_t FirstVersionWithRedSpy = 432;
    static constexpr uint16_t FirstVersionWithClosedShutterFlag = 446;

    // The controls of one tracker marker set (block 281): bool enabled, double tracker distance,
    // int32 marker size (from version 382), int32 gain, uint16 seed. Unlike the other value
    // records it has virtual stream operations; its subclasses add nothing and report its code.
    class CommonControls
    {
    public:
        static constexpr uint32_t staticTypeId() { return 281; }

        CommonControls() = default;
        explicit CommonControls(quint16 seed) : markerSeed(seed) { }
        CommonControls(const CommonControls &) = default;
        CommonControls &operator=(const CommonControls &) = default;
        virtual ~CommonControls();

        virtual void read(InStream &in);
        virtual void write(OutStream &out) const;
        virtual uint32_t typeId() const;

        // Every field equal, the distance exactly.
        bool operator==(const CommonControls &other) const;
        bool operator!=(const CommonControls &other) const { return !(*this == other); }

        bool enabled = false;
        double trackerDistance = 5.0;
        qint32 markerSize = 100;
        qint32 markerGain = 100;
        quint16 markerSeed = 1;
    };

    class RedSpyControls : public CommonControls
    {
    public:
        using CommonControls::CommonControls;
    };

    class StarTrackerColourControls : public CommonControls
    {
    public:
        using CommonControls::CommonControls;
    };

    // The gain of one colour of the custom marker image (block 320 holding one int32).
    struct ColourGain
    {
        static constexpr uint32_t staticTypeId() { return 320; }
        uint32_t typeId() const { return staticTypeId(); }

        qint32 gain = 100;
    };

    bool operator==(const HiddenMarkerParameters &other) const;
    bool operator!=(const HiddenMarkerParameters &other) const { return !(*this == other); }

    HiddenMarker::MarkersMode markersMode = HiddenMarker::MarkersMode::None;
    // Stored as one byte.
    Vortan::ScaleMode scalingMode = Vortan::ScaleMode(0);
    CustomMarkersImage imageFile;
    bool controlsEnabled = false;
    // Bit n set: output frame n carries markers.
    Bitvector outputFrames = makeBitvector(1, 0);
    qint32 backgroundGain = 100;
    bool blackoutHidesMarkers = true;
    bool closedShutterMarkers = true;
    RedSpyControls redSpy{100};
    std::array<StarTrackerColourControls, ColourCount> starTracker{
        StarTrackerColourControls(100), StarTrackerColourControls(200), StarTrackerColourControls(300)};
    std::array<qint32, ColourCount> customMarkerColourGain{100, 100, 100};
};

// The fields of a parameter set without its block. The readers take the layout of the stream's
// version; an array of another length than three reads what is there, keeps the defaults of
// the places it does not fill and drops entries beyond the third.
InStream &operator>>(InStream &in, HiddenMarkerParameters &parameters);
OutStream &operator<<(OutStream &out, const HiddenMarkerParameters &parameters);
InStream &operator>>(InStream &in, HiddenMarkerParameters::CommonControls &controls);
OutStream &operator<<(OutStream &out, const HiddenMarkerParameters::CommonControls &controls);
InStream &operator>>(InStream &in, HiddenMarkerParameters::ColourGain &gain);
OutStream &operator<<(OutStream &out, const HiddenMarkerParameters::ColourGain &gain);
