#pragma once
// The 27 remote-control enumerations: the interface's own types, whose values cross the interface
// only as fixed lower-case names ("rec-709", "hybrid-log-gamma"). Their numbers need not match the
// model types of similar names; the conversions between the two are the endpoints' business.
//
// EnumNames<E> converts between the values and names of E through E's name table, a constant
// built on first use and never changed. The same name may stand in several enumerations with
// different values ("sdi" is 2 in VideoSource and 1 in GenlockSource). Any thread.

#include "remote_api/registry/EndPointDescriptor.h"

#include <QString>
#include <QStringList>

namespace RemoteApi {

enum class RedundantCableLoopState : quint8 { LoopFound, NoLoopFound, IncorrectLoopFound, OneToManyError };
enum class FailoverRoleId : quint8 { Primary, Backup };
enum class HdmiInputColourFormat : quint8 { FromInput, Rgb, Ycbcr };
enum class DviInputColourFormat : quint8 { Rgb, Ypbpr601, Ypbpr709 };
enum class InputColourSpace : quint8 { Rec2020, DciP3, Rec709, AcesCg, Custom };
enum class HdmiInputHdrFormat : quint8 { StandardDynamicRange, PerceptualQuantiser, HybridLogGamma };
enum class InputHdrFormatOverride : quint8 { FromInput, StandardDynamicRange, PerceptualQuantiser, HybridLogGamma };
enum class HdmiInputQuantisationRange : quint8 { FromInput, Full, Limited };
enum class ProcessorType : quint8 { Casko, Ferro, Orlen, Dunlo, Varro };
enum class TestPatternFormat : quint8 { FromInput, StandardDynamicRange, PerceptualQuantiser, HybridLogGamma };
enum class TestPatternType : quint8 {
    Mavrel,
    Red,
    Green,
    Blue,
    Cyan,
    Magenta,
    Yellow,
    White,
    Black,
    Grid,
    ScrollingGrid,
    Checkerboard,
    ScrollingCheckerboard,
    ColourBars,
    ScrollingColourBars,
    Gradient,
    ScrollingGradient,
    Strobe,
    SmpteBars,
    ScrollingSmpteBars,
    CustomColour,
    Custom,
    FortyFiveDegreeGrid,
    ScrollingFortyFiveDegreeGrid,
    CustomGradient,
    ScrollingCustomGradient
};
enum class VideoSource : quint8 { Dvi, Hdmi, Sdi };
enum class FrameRemappingMode : quint8 { Colour, Video };
enum class QuentType : quint8 { None, Speed, Angle };
enum class QuentViewerMode : quint8 { Eye, Camera };
enum class QuentDarkTimeMode : quint8 { Time, Percentage };
enum class HdmiInputSampling : quint8 { Rgb, Ycbcr422, Ycbcr444, Ycbcr420 };
enum class ColourReplaceMethod : quint8 { SetToColour, TransformToColour };
enum class GenlockPhaseOffsetMode : quint8 { None, Angle, Fraction, Absolute };
enum class GenlockSource : quint8 { Internal, Sdi, SdiA, SdiB, Hdmi, Dvi, RefIn, ActiveInput };
enum class SpectrelInputWhiteGamut : quint8 { D65, Aces, ColourTemperature, Custom };
enum class SpectrelOutputRgbMode : quint8 { Achievable, Custom };
enum class SpectrelOutputMode : quint8 { MatchInput, Achievable, Custom };
enum class Orientation : quint8 { Horizontal, Vertical };
enum class QuentSensorType : quint8 { Any, GlobalShutter, RollingShutter };
enum class HiddenMarkersMode : quint8 { None, Redspy, Startracker, Custom };
enum class ImageScalingMode : quint8 { OneToOne, Stretch, Fit, Fill };

constexpr EnumKind EnumKindCount = 27;

// The kind of each enumeration, the number endpoint descriptors refer to it by.
template<typename E> struct EnumKindOf;
template<> struct EnumKindOf<RedundantCableLoopState>
{
    static constexpr EnumKind value = 0;
};
template<> struct EnumKindOf<FailoverRoleId>
{
    static constexpr EnumKind value = 1;
};
template<> struct EnumKindOf<HdmiInputColourFormat>
{
    static constexpr EnumKind value = 2;
};
template<> struct EnumKindOf<DviInputColourFormat>
{
    static constexpr EnumKind value = 3;
};
template<> struct EnumKindOf<InputColourSpace>
{
    static constexpr EnumKind value = 4;
};
template<> struct EnumKindOf<HdmiInputHdrFormat>
{
    static constexpr EnumKind value = 5;
};
template<> struct EnumKindOf<InputHdrFormatOverride>
{
    static constexpr EnumKind value = 6;
};
template<> struct EnumKindOf<HdmiInputQuantisationRange>
{
    static constexpr EnumKind value = 7;
};
template<> struct EnumKindOf<ProcessorType>
{
    static constexpr EnumKind value = 8;
};
template<> struct EnumKindOf<TestPatternFormat>
{
    static constexpr EnumKind value = 9;
};
template<> struct EnumKindOf<TestPatternType>
{
    static constexpr EnumKind value = 10;
};
template<> struct EnumKindOf<VideoSource>
{
    static constexpr EnumKind value = 11;
};
template<> struct EnumKindOf<FrameRemappingMode>
{
    static constexpr EnumKind value = 12;
};
template<> struct EnumKindOf<QuentType>
{
    static constexpr EnumKind value = 13;
};
template<> struct EnumKindOf<QuentViewerMode>
{
    static constexpr EnumKind value = 14;
};
template<> struct EnumKindOf<QuentDarkTimeMode>
{
    static constexpr EnumKind value = 15;
};
template<> struct EnumKindOf<HdmiInputSampling>
{
    static constexpr EnumKind value = 16;
};
template<> struct EnumKindOf<ColourReplaceMethod>
{
    static constexpr EnumKind value = 17;
};
template<> struct EnumKindOf<GenlockPhaseOffsetMode>
{
    static constexpr EnumKind value = 18;
};
template<> struct EnumKindOf<GenlockSource>
{
    static constexpr EnumKind value = 19;
};
template<> struct EnumKindOf<SpectrelInputWhiteGamut>
{
    static constexpr EnumKind value = 20;
};
template<> struct EnumKindOf<SpectrelOutputRgbMode>
{
    static constexpr EnumKind value = 21;
};
template<> struct EnumKindOf<SpectrelOutputMode>
{
    static constexpr EnumKind value = 22;
};
template<> struct EnumKindOf<Orientation>
{
    static constexpr EnumKind value = 23;
};
template<> struct EnumKindOf<QuentSensorType>
{
    static constexpr EnumKind value = 24;
};
template<> struct EnumKindOf<HiddenMarkersMode>
{
    static constexpr EnumKind value = 25;
};
template<> struct EnumKindOf<ImageScalingMode>
{
    static constexpr EnumKind value = 26;
};

// By kind: the name of a value ("???" when it has none, or for an unknown kind), the value of a
// name compared exactly, untrimmed and case-sensitively (-1 when none), every name in value order
// (empty for an unknown kind), and the type name ("InputColourSpace"; empty for an unknown kind).
QString enumValueName(EnumKind kind, int value);
int enumValueOfName(EnumKind kind, const QString &name);
QStringList enumNames(EnumKind kind);
QString enumTypeName(EnumKind kind);

template<typename E> struct EnumNames
{
    static QString toString(E value) { return enumValueName(EnumKindOf<E>::value, int(value)); }
    // A value outside E (a cast number) gives "???".
    static QString toString(int value) { return enumValueName(EnumKindOf<E>::value, value); }
    static int fromString(const QString &name) { return enumValueOfName(EnumKindOf<E>::value, name); }
    static QStringList names() { return enumNames(EnumKindOf<E>::value); }
};

} // namespace RemoteApi
