#pragma once
// What the handlers of the video input ports share: the elements of a port (the same element has
// another endpoint id under each port type), the port a request addresses, and the colour
// endpoints' getter and setter, which the port handlers run for the colour-space, target, format
// and HDR elements.
//
// Main thread: the handlers read the open project.

#include "remote_api/controller/EndPointResult.h"
#include "remote_api/registry/EndPointId.h"

#include "zentavo_objects/VideoInputKey.h"

#include <QVariant>

#include <optional>

struct VideoInputPreset;

namespace RemoteApi {

enum class InputElement {
    BlackLevel,
    Contrast,
    Hue,
    Saturation,
    ShadowRed,
    ShadowGreen,
    ShadowBlue,
    HighlightRed,
    HighlightGreen,
    HighlightBlue,
    RefreshRate,
    Width,
    Height,
    BitDepth,
    Sampling,
    HdrMetaFormat,
    ColourSpace,
    InfoFrameOverride,
    DviColourFormat,
    HdmiColourFormat,
    QuantisationRange,
    HdrFormat,
    PqAutoBrighten,
    PqGain,
    MaxCllOverrideEnabled,
    MaxCllLuminance,
    RedGamut,
    RedX,
    RedY,
    GreenGamut,
    GreenX,
    GreenY,
    BlueGamut,
    BlueX,
    BlueY,
    WhiteGamut,
    WhiteTemperature,
    WhiteX,
    WhiteY,
};

// The element the id names under the port kind (VideoInputKey::Dvi, Hdmi or Sdi); none for an id
// of another port type or outside the ports.
std::optional<InputElement> inputElementOf(EndPointId id, quint32 kind);

// The port of one request: its key and whether the platform has HDR video.
struct InputPort
{
    VideoInputKey key;
    bool hdrVideo = false;
};

// The colour-space, colour-target, format, quantisation and HDR elements; every other element is
// left unset (code 255). Each reads the edit preset as it is when it runs, so that a request's
// earlier endpoints count.
EndPointResult getInputColourEndPoint(InputElement element, EndPointId id, const InputPort &port);
EndPointResult setInputColourEndPoint(InputElement element, EndPointId id, const InputPort &port,
                                      const QVariant &value);

// The port's settings record as the committed edit preset holds it; code 6 in refusal when there
// is no edit preset or it keeps none for the input.
std::optional<VideoInputPreset> committedInputSettings(const VideoInputKey &key, EndPointResult &refusal);
// Writes the record as one undo step (merge key -1: never merged): 3 when it was taken, 12 with
// the endpoint's title when it was refused.
EndPointResult inputSettingsCommandResult(const VideoInputPreset &record, EndPointId id);

} // namespace RemoteApi
