#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/FrameStoreEndPoints.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/ProjectPropertyCommands.h"
#include "commands/TestPatternCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QColor>
#include <QRgba64>

#include <cmath>
#include <memory>
#include <optional>

// The output overrides (override/blackout, override/freeze, override/test-pattern): blackout,
// freeze, the test-pattern switch and the pattern or stored frame shown are run-time state,
// written straight into the video mode state in one edit transaction without an undo step; the
// fade time and the test patterns' settings are project settings changed through their commands.

namespace RemoteApi {
namespace {

namespace OverrideId {
constexpr EndPointId Blackout = 3;
constexpr EndPointId FadeTime = 4;
constexpr EndPointId Freeze = 128;
constexpr EndPointId CustomBlue = 341;
constexpr EndPointId CustomGreen = 342;
constexpr EndPointId CustomRed = 343;
constexpr EndPointId Orientation = 344;
constexpr EndPointId EndBlue = 345;
constexpr EndPointId EndGreen = 346;
constexpr EndPointId EndRed = 347;
constexpr EndPointId StartBlue = 348;
constexpr EndPointId StartGreen = 349;
constexpr EndPointId StartRed = 350;
constexpr EndPointId TestPattern = 351;
constexpr EndPointId Format = 359;
constexpr EndPointId Restrict = 360;
constexpr EndPointId Type = 361;
} // namespace OverrideId

// The text a stored frame selection reads as once its frame has left the store.
constexpr const char *FrameGoneText = "2147483647";
constexpr quint32 HighestComponent = 4095;

const QString customColourFeature = QStringLiteral("Custom colour test pattern");
const QString customGradientFeature = QStringLiteral("Custom gradient test pattern");

// The three test-pattern colours and the endpoints of their components.
enum class PatternColour { Custom, Start, End };
struct ColourEndPoint
{
    PatternColour colour;
    int component; // 0 red, 1 green, 2 blue
};

std::optional<ColourEndPoint> colourEndPointOf(EndPointId id)
{
    switch (id) {
    case OverrideId::CustomRed:
        return ColourEndPoint{PatternColour::Custom, 0};
    case OverrideId::CustomGreen:
        return ColourEndPoint{PatternColour::Custom, 1};
    case OverrideId::CustomBlue:
        return ColourEndPoint{PatternColour::Custom, 2};
    case OverrideId::StartRed:
        return ColourEndPoint{PatternColour::Start, 0};
    case OverrideId::StartGreen:
        return ColourEndPoint{PatternColour::Start, 1};
    case OverrideId::StartBlue:
        return ColourEndPoint{PatternColour::Start, 2};
    case OverrideId::EndRed:
        return ColourEndPoint{PatternColour::End, 0};
    case OverrideId::EndGreen:
        return ColourEndPoint{PatternColour::End, 1};
    case OverrideId::EndBlue:
        return ColourEndPoint{PatternColour::End, 2};
    default:
        return std::nullopt;
    }
}

const QColor &storedColour(const TestPatternProperties &properties, PatternColour colour)
{
    switch (colour) {
    case PatternColour::Custom:
        return properties.customColour;
    case PatternColour::Start:
        return properties.foregroundColour;
    default:
        return properties.backgroundColour;
    }
}

quint16 componentOf(const QRgba64 &words, int component)
{
    return component == 0 ? words.red() : component == 1 ? words.green() : words.blue();
}

// A 12-bit component as the 16-bit word the patterns store: the top four bits repeat in the low
// four, so 4095 is full scale.
quint16 wordOfComponent(quint32 value)
{
    return quint16((value << 4) | (value >> 8));
}

quint32 componentOfWord(quint16 word)
{
    return quint32(word) >> 4;
}

EndPointResult getOverrideEndPoint(const VideoModeState &mode, const ProjectProperties &project,
                                   const TestPatternProperties &patterns, ZentavoEndPointId zentavoId)
{
    const EndPointId id = EndPointId(zentavoId);
    if (const std::optional<ColourEndPoint> endPoint = colourEndPointOf(id)) {
        if (!hasPlatformFeature(PlatformFeature::CustomTestPatterns)) {
            return notSupportedOnPlatform(endPoint->colour == PatternColour::Custom ? customColourFeature
                                                                                    : customGradientFeature);
        }
        const QRgba64 words = storedColour(patterns, endPoint->colour).rgba64();
        return valueResult(componentOfWord(componentOf(words, endPoint->component)));
    }
    switch (id) {
    case OverrideId::Blackout:
        return valueResult(mode.blackout);
    case OverrideId::Freeze:
        return valueResult(mode.freeze);
    case OverrideId::TestPattern:
        return valueResult(mode.testPatternEnabled);
    case OverrideId::FadeTime:
        if (!hasPlatformFeature(PlatformFeature::FadeToBlackout))
            return notSupportedOnPlatform(QStringLiteral("Fade to blackout"));
        return valueResult(double(float(project.blackoutFadeTime) / 10.0f));
    case OverrideId::Orientation:
        if (!hasPlatformFeature(PlatformFeature::CustomTestPatterns))
            return notSupportedOnPlatform(customGradientFeature);
        return valueResult(EnumNames<RemoteApi::Orientation>::toString(toApiOrientation(patterns.gradientOrientation)));
    case OverrideId::Format:
        if (!hasPlatformFeature(PlatformFeature::Hdr))
            return notSupportedOnPlatform(QStringLiteral("Test pattern format"));
        return valueResult(EnumNames<TestPatternFormat>::toString(toApiTestPatternFormat(HdrFormat(patterns.format))));
    case OverrideId::Restrict:
        return valueResult(patterns.coloursRestricted);
    case OverrideId::Type: {
        if (const auto *frameId = std::get_if<quint32>(&mode.stillImage)) {
            const std::optional<double> number = storedFrameNumber(*frameId);
            return valueResult(number ? QString::number(*number, 'g', 15) : QString::fromLatin1(FrameGoneText));
        }
        quint8 apiValue = 0;
        if (!toApiTestPatternType(mode.stillImage, apiValue))
            return statusResult(Code::InternalError, QStringLiteral("Video mode not mapped internally"));
        return valueResult(EnumNames<RemoteApi::TestPatternType>::toString(apiValue));
    }
    default:
        return EndPointResult();
    }
}

std::optional<bool> switchOf(const QVariant &value)
{
    if (!value.isValid() || !value.canConvert<bool>())
        return std::nullopt;
    return value.toBool();
}

// One field of the video mode state in one edit transaction, outside the undo history: 3 when it
// is so already or the transaction committed, 12 when the database refused.
template<class Change> EndPointResult changeModeState(bool unchanged, const Change &change)
{
    if (unchanged)
        return statusResult(Code::Ok);
    return stateEditResult([&change] {
        Archive::ObjectPtr holder = Archive::editObject(videoModeStateRef);
        auto *edited = holder.as<VideoModeState>();
        if (!edited)
            return false;
        change(*edited);
        return true;
    });
}

// The selection a value names: a whole number is a stored frame's user number, anything else a
// test pattern's name. Sets the refusal and answers none when it names nothing shown here.
std::optional<VideoModeState::StillImage> selectionOf(const QVariant &value, EndPointResult &refusal)
{
    bool isNumber = false;
    const double number = value.userType() == QMetaType::Bool ? 0.0 : value.toDouble(&isNumber);
    if (isNumber && std::isfinite(number) && number == std::floor(number)) {
        const std::optional<StoredFrame> frame = findStoredFrame(number);
        if (!frame) {
            refusal = statusResult(Code::ObjectNotFound, QStringLiteral("Frame with user number not found"));
            return std::nullopt;
        }
        return VideoModeState::StillImage(quint32(frame->id));
    }
    const int apiValue = EnumNames<RemoteApi::TestPatternType>::fromString(value.toString());
    if (apiValue < 0) {
        refusal = statusResult(Code::BadParameterValue);
        return std::nullopt;
    }
    const auto pattern = RemoteApi::TestPatternType(apiValue);
    std::optional<EndPointResult> missing;
    if (pattern == RemoteApi::TestPatternType::ScrollingColourBars &&
        !hasPlatformFeature(PlatformFeature::ScrollingColourBars))
        missing = notSupportedOnPlatform(QStringLiteral("Scrolling colour bars test pattern"));
    else if (pattern == RemoteApi::TestPatternType::CustomColour &&
             !hasPlatformFeature(PlatformFeature::CustomTestPatterns))
        missing = notSupportedOnPlatform(customColourFeature);
    else if (pattern == RemoteApi::TestPatternType::CustomGradient &&
             !hasPlatformFeature(PlatformFeature::CustomTestPatterns))
        missing = notSupportedOnPlatform(customGradientFeature);
    if (missing) {
        refusal = *missing;
        return std::nullopt;
    }
    TestPatternSelection selection;
    if (!fromApiTestPatternType(quint8(apiValue), selection)) {
        refusal = statusResult(Code::InternalError);
        return std::nullopt;
    }
    return VideoModeState::StillImage(std::get<::TestPatternType>(selection));
}

// Blackout, freeze, the test-pattern switch and the selection.
EndPointResult setOverrideState(EndPointId id, const QVariant &value)
{
    const std::shared_ptr<const VideoModeState> mode = committedAs<VideoModeState>(videoModeStateRef);
    if (!mode)
        return statusResult(Code::OperationFailed);
    if (id == OverrideId::Type) {
        EndPointResult refusal;
        const std::optional<VideoModeState::StillImage> selection = selectionOf(value, refusal);
        if (!selection)
            return refusal;
        return changeModeState(*selection == mode->stillImage,
                               [&selection](VideoModeState &edited) { edited.stillImage = *selection; });
    }
    const std::optional<bool> enabled = switchOf(value);
    if (!enabled)
        return statusResult(Code::BadParameterType);
    switch (id) {
    case OverrideId::Blackout:
        return changeModeState(*enabled == mode->blackout,
                               [&enabled](VideoModeState &edited) { edited.blackout = *enabled; });
    case OverrideId::Freeze:
        return changeModeState(*enabled == mode->freeze,
                               [&enabled](VideoModeState &edited) { edited.freeze = *enabled; });
    default:
        return changeModeState(*enabled == mode->testPatternEnabled,
                               [&enabled](VideoModeState &edited) { edited.setMode(*enabled); });
    }
}

EndPointResult setPatternColour(const TestPatternProperties &patterns, const ColourEndPoint &endPoint,
                                const QVariant &value)
{
    if (!hasPlatformFeature(PlatformFeature::CustomTestPatterns))
        return notSupportedOnPlatform(endPoint.colour == PatternColour::Custom ? customColourFeature
                                                                               : customGradientFeature);
    bool ok = false;
    const qulonglong component = value.toULongLong(&ok);
    if (!ok)
        return statusResult(Code::BadParameterType);
    // Above 12 bits the stored word would wrap into another colour.
    if (component > HighestComponent)
        return statusResult(Code::BadParameterValue);
    const QColor &stored = storedColour(patterns, endPoint.colour);
    QRgba64 words = stored.rgba64();
    const quint16 word = wordOfComponent(quint32(component));
    if (endPoint.component == 0)
        words.setRed(word);
    else if (endPoint.component == 1)
        words.setGreen(word);
    else
        words.setBlue(word);
    if (words == stored.rgba64())
        return statusResult(Code::Ok);
    const QColor colour = QColor::fromRgba64(words);
    switch (endPoint.colour) {
    case PatternColour::Custom:
        return commandResult(std::make_unique<SetTestPatternCustomColour>(colour));
    case PatternColour::Start:
        return commandResult(std::make_unique<SetTestPatternForegroundColour>(colour));
    default:
        return commandResult(std::make_unique<SetTestPatternBackgroundColour>(colour));
    }
}

EndPointResult setFadeTime(const ProjectProperties &project, const QVariant &value)
{
    if (!hasPlatformFeature(PlatformFeature::FadeToBlackout))
        return notSupportedOnPlatform(QStringLiteral("Fade to blackout"));
    bool ok = false;
    const float seconds = value.toFloat(&ok);
    if (!ok)
        return statusResult(Code::BadParameterType);
    if (!std::isfinite(seconds) || seconds < 0.0f || seconds > 10.0f)
        return statusResult(Code::BadParameterValue);
    if (seconds == float(project.blackoutFadeTime) / 10.0f)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetBlackoutFadeTimeCommand>(seconds));
}

EndPointResult setFormat(const TestPatternProperties &patterns, const QVariant &value)
{
    if (!hasPlatformFeature(PlatformFeature::Hdr))
        return notSupportedOnPlatform(QStringLiteral("Test pattern format"));
    const QString text = value.toString();
    const int apiValue = EnumNames<TestPatternFormat>::fromString(text);
    if (apiValue < 0)
        return statusResult(Code::BadParameterValue,
                            QStringLiteral("Test pattern format ") + text + QStringLiteral(" not recognised"));
    const std::optional<HdrFormat> format = fromApiTestPatternFormat(quint8(apiValue));
    if (!format)
        return statusResult(Code::InternalError,
                            QStringLiteral("Internal error - Test pattern format ") + text +
                                QStringLiteral(" not mapped"));
    if (quint8(*format) == patterns.format)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetTestPatternFormat>(*format));
}

EndPointResult setOrientation(const TestPatternProperties &patterns, const QVariant &value)
{
    if (!hasPlatformFeature(PlatformFeature::CustomTestPatterns))
        return notSupportedOnPlatform(customGradientFeature);
    const int apiValue = EnumNames<RemoteApi::Orientation>::fromString(value.toString());
    const std::optional<Qt::Orientation> orientation =
        apiValue < 0 ? std::nullopt : fromApiOrientation(quint8(apiValue));
    if (!orientation)
        return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised orientation"));
    if (*orientation == patterns.gradientOrientation)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetTestPatternGradientOrientation>(*orientation));
}

EndPointResult setOverrideEndPoint(const ProjectProperties &project, const TestPatternProperties &patterns,
                                   ZentavoEndPointId zentavoId, const QVariant &value)
{
    const EndPointId id = EndPointId(zentavoId);
    if (const std::optional<ColourEndPoint> endPoint = colourEndPointOf(id))
        return setPatternColour(patterns, *endPoint, value);
    switch (id) {
    case OverrideId::Blackout:
    case OverrideId::Freeze:
    case OverrideId::TestPattern:
    case OverrideId::Type:
        return setOverrideState(id, value);
    case OverrideId::FadeTime:
        return setFadeTime(project, value);
    case OverrideId::Format:
        return setFormat(patterns, value);
    case OverrideId::Orientation:
        return setOrientation(patterns, value);
    case OverrideId::Restrict: {
        const std::optional<bool> restricted = switchOf(value);
        if (!restricted)
            return statusResult(Code::BadParameterType);
        if (*restricted == patterns.coloursRestricted)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetTestPatternColoursRestricted>(*restricted));
    }
    default:
        return EndPointResult();
    }
}

} // namespace

TransactionResult getOverrideSettings(const QVariant & /*key*/, EndPointId id)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::shared_ptr<const VideoModeState> mode = committedAs<VideoModeState>(videoModeStateRef);
    const std::shared_ptr<const ProjectProperties> project = committedAs<ProjectProperties>(projectPropertiesRef);
    const std::shared_ptr<const TestPatternProperties> patterns =
        committedAs<TestPatternProperties>(testPatternPropertiesRef);
    if (!mode || !project || !patterns)
        return TransactionResult(Code::NoProjectLoaded);
    return fetchSettings({id},
                         [&](ZentavoEndPointId each) { return getOverrideEndPoint(*mode, *project, *patterns, each); });
}

TransactionResult setOverrideSettings(const QVariant & /*key*/, EndPointId id, const QVariant &value)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const std::shared_ptr<const ProjectProperties> project = committedAs<ProjectProperties>(projectPropertiesRef);
    const std::shared_ptr<const TestPatternProperties> patterns =
        committedAs<TestPatternProperties>(testPatternPropertiesRef);
    if (!project || !patterns)
        return TransactionResult(Code::NoProjectLoaded);
    return applySettings({{id, value}}, [&](ZentavoEndPointId each, const QVariant &newValue) {
        return setOverrideEndPoint(*project, *patterns, each, newValue);
    });
}

} // namespace RemoteApi
