#pragma once
// The id of a property widget of the side panel: the key of the platform configuration's registry
// of property models, the id the editor column chooses a panel by, the id a pipeline tile opens
// and the entries of the property widget list. 0 is none.

#include <QtGlobal>

using PropertyId = qint32;

// The ids the interface knows.
namespace PropertyIds {
constexpr PropertyId Fixture = 1;
constexpr PropertyId Group = 2;
constexpr PropertyId Override = 3;
constexpr PropertyId ColourOverride = 4;
constexpr PropertyId Panel = 5;
constexpr PropertyId Preset = 6;
constexpr PropertyId FirstVideoInput = 7; // 7 to 11: one video input each
constexpr PropertyId DviInput = 7;
constexpr PropertyId SdiAInput = 8;
constexpr PropertyId SdiBInput = 9;
constexpr PropertyId HdmiInput = 11;
constexpr PropertyId Scaler = 12;
constexpr PropertyId ColourReplace = 13;
constexpr PropertyId ColourCorrection = 14;
constexpr PropertyId ColourCurves = 15;
constexpr PropertyId ColourLut = 16;
constexpr PropertyId TestPattern = 17;
constexpr PropertyId FallbackFrame = 18;
constexpr PropertyId Freeze = 19;
constexpr PropertyId Blackout = 20;
constexpr PropertyId GlobalColour = 21;
constexpr PropertyId Output = 22;
constexpr PropertyId LiveControl = 23;
constexpr PropertyId Canvas = 24;
constexpr PropertyId Failover = 25;
constexpr PropertyId InputColourSpace = 26;
constexpr PropertyId OutputColourSpace = 27;
constexpr PropertyId HiddenMarkerGlobal = 28;
constexpr PropertyId HiddenMarkerOverride = 29;
constexpr PropertyId Network = 30; // registered null: the editor finds its models itself
constexpr PropertyId Camera = 31; // registered null
} // namespace PropertyIds
