/*
 * Translates between the project's enum values and the small numbers of the remote interface.
 * Where both sides count alike, a range check is enough; where they differ, an array indexed by
 * the source value gives the result, and a few cases use a switch or a search. Most functions
 * towards the interface return an int with -1 for no counterpart, while some return a bool and
 * fill an out parameter; most of those back return an empty optional for an unknown number. The
 * two directions are written as separate tables, so a change to one has to be matched in the
 * other.
 */
#include "remote_api/endpoints/EnumConversions.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/PlatformDefinition.h"

#include <array>
#include <iterator>

namespace RemoteApi {
namespace {

// The same number on both sides, 0 to top.
int passThrough(quint32 value, quint32 top)
{
    // The comparison is made unsigned, so a negative enum value cast to quint32 becomes huge and
    // gives -1.
    return value <= top ? int(value) : -1;
}

// Counterpart of passThrough; a pair must use the same top, or a value accepted one way is refused
// the other way.
template<typename T> std::optional<T> passBack(quint8 value, quint8 top)
{
    return value <= top ? std::optional<T>(T(value)) : std::nullopt;
}

// The interface value of a project value by a table indexed by it; -1 past its end.
template<std::size_t N> int byTable(quint32 value, const std::array<int, N> &table)
{
    // The table's order is the numeric order of the project enum, so renumbering that enum
    // silently changes the results.
    return value < N ? table[value] : -1;
}

// The project value of an interface value by a table indexed by the interface value.
template<typename T, std::size_t N> std::optional<T> backByTable(quint8 value, const std::array<T, N> &table)
{
    return value < N ? std::optional<T>(table[value]) : std::nullopt;
}

// Marks a project value that lies inside a table but has no interface number. It differs from the
// -1 given past the table's end, so a caller testing only for -1 does not catch it.
constexpr int Hole = 255;

const std::array<HdrFormat, 4> &hdrFormats()
{
    static const std::array<HdrFormat, 4> table{HdrFormat::FromInput, HdrFormat::Sdr, HdrFormat::Pq, HdrFormat::Hlg};
    return table;
}

// Interface ::TestPatternType value to the project's pattern.
constexpr std::array<quint32, 26> TestPatterns{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                               14, 15, 17, 18, 21, 22, 23, 24, 25, 26, 27, 19, 20};

} // namespace

bool toApiRedundantCableLoopState(quint8 state, quint8 &out)
{
    // A refusal leaves out untouched, so the caller must look at the return value first.
    if (state > 3)
        return false;
    out = state;
    return true;
}

int toApiFailoverRoleId(FailoverRole role)
{
    return passThrough(quint32(role), 1);
}

int toApiHdmiInputColourFormat(quint8 format)
{
    return passThrough(format, 2);
}

std::optional<quint8> fromApiHdmiInputColourFormat(quint8 value)
{
    return passBack<quint8>(value, 2);
}

int toApiDviInputColourFormat(quint8 format)
{
    return passThrough(format, 2);
}

std::optional<quint8> fromApiDviInputColourFormat(quint8 value)
{
    return passBack<quint8>(value, 2);
}

int toApiHdmiInputQuantisationRange(quint8 range)
{
    return passThrough(range, 2);
}

std::optional<quint8> fromApiHdmiInputQuantisationRange(quint8 value)
{
    return passBack<quint8>(value, 2);
}

int toApiQuentType(QuentMode mode)
{
    return passThrough(quint32(mode), 2);
}

std::optional<QuentMode> fromApiQuentType(quint8 value)
{
    return passBack<QuentMode>(value, 2);
}

int toApiQuentViewerMode(QuentViewer viewer)
{
    return passThrough(quint32(viewer), 1);
}

std::optional<QuentViewer> fromApiQuentViewerMode(quint8 value)
{
    return passBack<QuentViewer>(value, 1);
}

int toApiQuentDarkTimeMode(DarkTimeMode mode)
{
    return passThrough(quint32(mode), 1);
}

std::optional<DarkTimeMode> fromApiQuentDarkTimeMode(quint8 value)
{
    return passBack<DarkTimeMode>(value, 1);
}

int toApiHdmiInputSampling(quint8 sampling)
{
    // Above 3 the answer is 255, not the -1 that passThrough would give.
    return sampling <= 3 ? int(sampling) : Hole;
}

int toApiColourReplaceMethod(quint8 method)
{
    return passThrough(method, 1);
}

std::optional<quint8> fromApiColourReplaceMethod(quint8 value)
{
    return passBack<quint8>(value, 1);
}

int toApiGenlockPhaseOffsetMode(PhaseOffsetType type)
{
    return passThrough(quint32(type), 3);
}

std::optional<PhaseOffsetType> fromApiGenlockPhaseOffsetMode(quint8 value)
{
    return passBack<PhaseOffsetType>(value, 3);
}

int toApiQuentSensorType(CameraSensorType type)
{
    return passThrough(quint32(type), 2);
}

std::optional<CameraSensorType> fromApiQuentSensorType(quint8 value)
{
    return passBack<CameraSensorType>(value, 2);
}

int toApiTestPatternFormat(HdrFormat format)
{
    // Interface numbers run one below the project's: format 1 gives 0 and format 4 gives 3. Format
    // 0 has no counterpart and gives -1.
    return byTable(quint32(format), std::array<int, 5>{-1, 0, 1, 2, 3});
}

std::optional<HdrFormat> fromApiTestPatternFormat(quint8 value)
{
    return backByTable(value, hdrFormats());
}

int toApiInputHdrFormatOverride(HdrFormat format)
{
    return toApiTestPatternFormat(format);
}

std::optional<HdrFormat> fromApiInputHdrFormatOverride(quint8 value)
{
    return fromApiTestPatternFormat(value);
}

int toApiHdmiInputHdrFormat(HdrFormat format)
{
    // Shifted by two instead of one, because this numbering has no entry for format 1: format 2
    // gives 0 here but 1 in toApiTestPatternFormat.
    return byTable(quint32(format), std::array<int, 5>{-1, -1, 0, 1, 2});
}

int toApiFrameRemappingMode(bool isColour)
{
    return isColour ? 0 : 1;
}

std::optional<bool> fromApiFrameRemappingMode(quint8 value)
{
    // Inverse of toApiFrameRemappingMode: 0 is colour, 1 is not, and from 2 on there is no value.
    return backByTable(value, std::array<bool, 2>{true, false});
}

int toApiInputColourSpace(Spectrel::RgbTargets target)
{
    // The order differs on the two sides: target 3 gives 0 and target 0 gives 4. Targets 1 and 5
    // have no interface number and give 255.
    return byTable(quint32(target), std::array<int, 7>{4, Hole, 2, 0, 1, Hole, 3});
}

std::optional<Spectrel::RgbTargets> fromApiInputColourSpace(quint8 value)
{
    using T = Spectrel::RgbTargets;
    return backByTable(value, std::array<T, 5>{T::Rec2020, T::DciP3, T::Rec709, T::AcesCg, T::Custom});
}

int toApiSpectrelOutputRgbMode(Spectrel::RgbTargets target)
{
    // The two values are swapped: target 0 gives 1 and target 1 gives 0. Any later target gives
    // -1.
    return byTable(quint32(target), std::array<int, 2>{1, 0});
}

std::optional<Spectrel::RgbTargets> fromApiSpectrelOutputRgbMode(quint8 value)
{
    using T = Spectrel::RgbTargets;
    return backByTable(value, std::array<T, 2>{T::Achievable, T::Custom});
}

int toApiSpectrelOutputMode(Spectrel::RgbTargets target)
{
    // Unlike the RGB mode, this numbering also has match-input, as 0, which moves target 0 to 2
    // and leaves target 1 at 1.
    return byTable(quint32(target), std::array<int, 6>{2, 1, Hole, Hole, Hole, 0});
}

std::optional<Spectrel::RgbTargets> fromApiSpectrelOutputMode(quint8 value)
{
    using T = Spectrel::RgbTargets;
    return backByTable(value, std::array<T, 3>{T::MatchInput, T::Achievable, T::Custom});
}

int toApiSpectrelInputWhiteGamut(Spectrel::WhiteTargets target)
{
    // Target 3 is the gap and gives 255; target 4 gives 1 and target 0 gives 3.
    return byTable(quint32(target), std::array<int, 5>{3, 0, 2, Hole, 1});
}

std::optional<Spectrel::WhiteTargets> fromApiSpectrelInputWhiteGamut(quint8 value)
{
    using T = Spectrel::WhiteTargets;
    return backByTable(value, std::array<T, 4>{T::D65, T::Aces, T::ColourTemperature, T::Custom});
}

int toApiOrientation(Qt::Orientation orientation)
{
    // Qt::Horizontal is 1 and Qt::Vertical is 2, so index 0 is no orientation and gives -1.
    return byTable(quint32(orientation), std::array<int, 3>{-1, 0, 1});
}

std::optional<Qt::Orientation> fromApiOrientation(quint8 value)
{
    return backByTable(value, std::array<Qt::Orientation, 2>{Qt::Horizontal, Qt::Vertical});
}

int toApiHiddenMarkersMode(HiddenMarker::MarkersMode mode)
{
    using M = HiddenMarker::MarkersMode;
    // Matched by name, so the result does not depend on the enum's numbering; a number outside the
    // named modes falls through to -1.
    switch (mode) {
    case M::None:
        return 0;
    case M::RedSpy:
        return 1;
    case M::StarTracker:
        return 2;
    case M::CustomImage:
        return 3;
    }
    return -1;
}

std::optional<HiddenMarker::MarkersMode> fromApiHiddenMarkersMode(quint8 value)
{
    using M = HiddenMarker::MarkersMode;
    return backByTable(value, std::array<M, 4>{M::None, M::RedSpy, M::StarTracker, M::CustomImage});
}

int toApiImageScalingMode(Vortan::ScaleMode mode)
{
    // Project modes 1, 2 and 3 become 2, 3 and 1, while 0 stays 0.
    return byTable(quint32(mode), std::array<int, 4>{0, 2, 3, 1});
}

std::optional<Vortan::ScaleMode> fromApiImageScalingMode(quint8 value)
{
    using S = Vortan::ScaleMode;
    return backByTable(value, std::array<S, 4>{S::None, S::Stretch, S::FitInside, S::Fill});
}

int toApiProcessorType(const PlatformDefinition *platform)
{
    if (!platform)
        return -1;
    // Platform types 4 and 5 have no interface number and give 255; types past 6 give -1, as a
    // missing platform does.
    return byTable(quint32(platform->platformType()), std::array<int, 7>{0, 3, 1, 4, Hole, Hole, 2});
}

bool toApiVideoSource(const VideoInputKey &key, quint8 &out)
{
    // Only the kind is reported and the port index is dropped; an internal source returns false
    // and leaves out as it was.
    switch (key.kind) {
    case VideoInputKey::Dvi:
        out = 0;
        return true;
    case VideoInputKey::Hdmi:
        out = 1;
        return true;
    case VideoInputKey::Sdi:
        out = 2;
        return true;
    default:
        return false;
    }
}

void fromApiVideoSource(quint8 value, VideoInputKey &key)
{
    static constexpr std::array<quint32, 3> kinds{VideoInputKey::Dvi, VideoInputKey::Hdmi, VideoInputKey::Sdi};
    if (value < kinds.size()) {
        // The index stays as the caller set it, since the interface value names just a kind.
        key.kind = kinds[value];
    } else {
        key.kind = VideoInputKey::Internal;
        // An unknown value becomes internal source 255, an index that toApiGenlockSource answers
        // with -1.
        key.index = 255;
    }
}

std::optional<VideoInputKey> fromApiGenlockSource(quint8 value)
{
    // Indexed by the interface value. 1 and 2 both mean the first SDI input; toApiGenlockSource
    // chooses between them by whether the platform has a second one.
    static const std::array<std::pair<quint32, quint8>, 8> keys{{{VideoInputKey::Internal, 0},
                                                                 {VideoInputKey::Sdi, 0},
                                                                 {VideoInputKey::Sdi, 0},
                                                                 {VideoInputKey::Sdi, 1},
                                                                 {VideoInputKey::Hdmi, 0},
                                                                 {VideoInputKey::Dvi, 0},
                                                                 {VideoInputKey::Internal, 1},
                                                                 {VideoInputKey::Internal, 2}}};
    if (value >= keys.size())
        return std::nullopt;
    VideoInputKey key;
    key.kind = keys[value].first;
    key.index = keys[value].second;
    return key;
}

int toApiGenlockSource(const VideoInputKey &key)
{
    const CommandExecutor *executor = CommandExecutor::instance();
    // The shared pointer keeps the definition alive during the call below. Without an executor the
    // platform is null, and the first SDI input then reads as 1.
    const std::shared_ptr<const PlatformDefinition> platform = executor ? executor->platformDefinition() : nullptr;
    return toApiGenlockSource(key, platform.get());
}

int toApiGenlockSource(const VideoInputKey &key, const PlatformDefinition *platform)
{
    switch (key.kind) {
    case VideoInputKey::Internal:
        return byTable(key.index, std::array<int, 3>{0, 6, 7});
    case VideoInputKey::Dvi:
        // The index is not looked at for DVI and HDMI, so every port of the kind gives the same
        // number.
        return 5;
    case VideoInputKey::Hdmi:
        return 4;
    case VideoInputKey::Sdi:
        if (key.index == 1)
            return 3;
        if (key.index == 0) {
            VideoInputKey second;
            second.kind = VideoInputKey::Sdi;
            second.index = 1;
            // With a second SDI input on the platform the first is reported as 2, otherwise as 1.
            // Both read back as SDI index 0.
            return platform && platform->isVideoInputSupported(second) ? 2 : 1;
        }
        return -1;
    default:
        return -1;
    }
}

bool toApiTestPatternType(const TestPatternSelection &selection, quint8 &out)
{
    // Tested first because std::get for the pattern type throws while the selection holds the
    // plain number.
    if (std::holds_alternative<quint32>(selection)) {
        out = 21;
        return true;
    }
    const quint32 pattern = quint32(std::get<::TestPatternType>(selection));
    // Pattern 0 is not in the table and is answered with 0, the number that pattern 1 also gets
    // from the search.
    if (pattern == 0) {
        out = 0;
        return true;
    }
    // Searches the table backwards from project pattern to position: pattern 17 is found at 15 and
    // pattern 19 at 24. A pattern that is not listed, such as 16, returns false with out
    // unchanged.
    for (std::size_t value = 0; value < TestPatterns.size(); ++value) {
        if (TestPatterns[value] == pattern) {
            out = quint8(value);
            return true;
        }
    }
    return false;
}

bool fromApiTestPatternType(quint8 value, TestPatternSelection &selection)
{
    if (value >= TestPatterns.size())
        return false;
    // Assigning the enum type makes the selection hold a pattern, replacing a plain number it held
    // before; a refused value leaves the selection as it was.
    selection = ::TestPatternType(TestPatterns[value]);
    return true;
}

} // namespace RemoteApi
