#pragma once
// How the hidden tracking markers for camera tracking systems look: the marker mode, the output
// frames that carry them, their gains and the controls of each tracker.
//
// Stand-in until its own implementation is built: the registry codes and the default state the
// registry's factories create, with no stream form (reading or writing throws; see StandInValue.h).

#include "zentavo_objects/StandInValue.h"

#include <QtGlobal>

#include <cstdint>

struct HiddenMarkerParameters : StandInValue<HiddenMarkerParameters, 280>
{
    static constexpr const char *className = "HiddenMarkerParameters";

    // The controls of one tracker marker set. Unlike the other value records it has virtual stream
    // operations; its subclasses report its code.
    class CommonControls
    {
    public:
        static constexpr uint32_t staticTypeId() { return 281; }

        virtual void read(InStream &in);
        virtual void write(OutStream &out) const;
        virtual uint32_t typeId() const;
        virtual ~CommonControls();

        bool enabled = false;
        double trackerDistance = 5.0;
        qint32 markerSize = 100;
        qint32 markerGain = 100;
        quint16 markerSeed = 1;
    };

    class RedSpyControls : public CommonControls
    { };

    class StarTrackerColourControls : public CommonControls
    { };

    // The gain of one colour of the custom marker image.
    struct ColourGain : StandInValue<ColourGain, 320>
    {
        static constexpr const char *className = "HiddenMarkerParameters::ColourGain";

        qint32 gain = 100;
    };
};
