#pragma once
// The conversions between the project's values and the numbers of the interface's enumerations:
// toApiX gives the interface value of a project value (-1, or 255 for a hole of a table, when
// there is none; both render as "???"), fromApiX the project value of an interface value (empty
// when the number is no value of the enumeration). A setter hands in the looked-up name's number
// cut to 8 bits, so an unknown name arrives as 255.
//
// No state; any thread.

#include "vortan_core/ScaleMode.h"
#include "zentavo_objects/FailoverRole.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/PhaseOffsetType.h"
#include "zentavo_objects/QuentSettings.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/TestPatternType.h"
#include "zentavo_objects/VideoInputKey.h"

#include <Qt>

#include <optional>
#include <variant>

class PlatformDefinition;

namespace RemoteApi {

// ---- The same number on both sides.
bool toApiRedundantCableLoopState(quint8 state, quint8 &out);
int toApiFailoverRoleId(FailoverRole role);
int toApiHdmiInputColourFormat(quint8 format);
std::optional<quint8> fromApiHdmiInputColourFormat(quint8 value);
int toApiDviInputColourFormat(quint8 format);
std::optional<quint8> fromApiDviInputColourFormat(quint8 value);
int toApiHdmiInputQuantisationRange(quint8 range);
std::optional<quint8> fromApiHdmiInputQuantisationRange(quint8 value);
int toApiQuentType(QuentMode mode);
std::optional<QuentMode> fromApiQuentType(quint8 value);
int toApiQuentViewerMode(QuentViewer viewer);
std::optional<QuentViewer> fromApiQuentViewerMode(quint8 value);
int toApiQuentDarkTimeMode(DarkTimeMode mode);
std::optional<DarkTimeMode> fromApiQuentDarkTimeMode(quint8 value);
int toApiHdmiInputSampling(quint8 sampling);
int toApiColourReplaceMethod(quint8 method);
std::optional<quint8> fromApiColourReplaceMethod(quint8 value);
int toApiGenlockPhaseOffsetMode(PhaseOffsetType type);
std::optional<PhaseOffsetType> fromApiGenlockPhaseOffsetMode(quint8 value);
int toApiQuentSensorType(CameraSensorType type);
std::optional<CameraSensorType> fromApiQuentSensorType(quint8 value);

// ---- By table.
int toApiTestPatternFormat(HdrFormat format);
std::optional<HdrFormat> fromApiTestPatternFormat(quint8 value);
int toApiInputHdrFormatOverride(HdrFormat format);
std::optional<HdrFormat> fromApiInputHdrFormatOverride(quint8 value);
int toApiHdmiInputHdrFormat(HdrFormat format);
// The project value is whether the remapped frame is a solid colour.
int toApiFrameRemappingMode(bool isColour);
std::optional<bool> fromApiFrameRemappingMode(quint8 value);
int toApiInputColourSpace(Spectrel::RgbTargets target);
std::optional<Spectrel::RgbTargets> fromApiInputColourSpace(quint8 value);
int toApiSpectrelOutputRgbMode(Spectrel::RgbTargets target);
std::optional<Spectrel::RgbTargets> fromApiSpectrelOutputRgbMode(quint8 value);
int toApiSpectrelOutputMode(Spectrel::RgbTargets target);
std::optional<Spectrel::RgbTargets> fromApiSpectrelOutputMode(quint8 value);
int toApiSpectrelInputWhiteGamut(Spectrel::WhiteTargets target);
std::optional<Spectrel::WhiteTargets> fromApiSpectrelInputWhiteGamut(quint8 value);
int toApiOrientation(Qt::Orientation orientation);
std::optional<Qt::Orientation> fromApiOrientation(quint8 value);
int toApiHiddenMarkersMode(HiddenMarker::MarkersMode mode);
std::optional<HiddenMarker::MarkersMode> fromApiHiddenMarkersMode(quint8 value);
int toApiImageScalingMode(Vortan::ScaleMode mode);
std::optional<Vortan::ScaleMode> fromApiImageScalingMode(quint8 value);

// ---- Of their own shape.
// The processor type of the platform's model; 255 for models 4 and 5, -1 above 6 or without a
// definition.
int toApiProcessorType(const PlatformDefinition *platform);
bool toApiVideoSource(const VideoInputKey &key, quint8 &out);
// Sets the key's kind (its index stays); an unknown value makes it {0, 255}.
void fromApiVideoSource(quint8 value, VideoInputKey &key);
std::optional<VideoInputKey> fromApiGenlockSource(quint8 value);
// SDI input A reads as "sdi-a" where the platform has a second SDI input; the platform is the
// current one (none: "sdi").
int toApiGenlockSource(const VideoInputKey &key);
int toApiGenlockSource(const VideoInputKey &key, const PlatformDefinition *platform);

// A built-in pattern, or the user number of a stored frame.
using TestPatternSelection = std::variant<::TestPatternType, quint32>;
bool toApiTestPatternType(const TestPatternSelection &selection, quint8 &out);
bool fromApiTestPatternType(quint8 value, TestPatternSelection &selection);

} // namespace RemoteApi
