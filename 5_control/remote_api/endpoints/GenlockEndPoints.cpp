/*
 * Reads and sets the genlock source, the internal rate and the phase offset of the output. Both
 * entry points first build a GenlockContext from the committed video properties and the current
 * platform, and refuse the whole request if that fails. Each endpoint is then read from this
 * context or compared with it, and a command runs only for a value that differs. Lines and pixels
 * also need the total frame size of the edit preset's input, which is looked up when they are
 * used. They can be set together because the context's properties are read again after each of
 * them succeeds.
 */
#include "remote_api/endpoints/GenlockEndPoints.h"

#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/OutputVideoCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

// The output's genlock (output/network/genlock): the source, the internal source's rate and the
// phase offset against the reference. The offset is stored once, as a signed fraction of a frame;
// the angle, the percentage and the lines and pixels of the active input's total frame are views
// of it. Every change is an undoable command.

namespace RemoteApi {
namespace {

namespace GenlockId {
constexpr EndPointId InternalRate = 129;
constexpr EndPointId Angle = 130;
constexpr EndPointId Fraction = 131;
constexpr EndPointId Lines = 132;
constexpr EndPointId Mode = 133;
constexpr EndPointId Pixels = 134;
constexpr EndPointId Source = 135;
} // namespace GenlockId

// The total pixels per line and lines per frame of the edit preset's input, blanking included;
// none while that input shows no locked signal of a positive size.
struct InputFrameTotal
{
    // The sizes are kept in 64 bits so that multiplying two 32-bit ones cannot overflow.
    qint64 width = 0;
    qint64 height = 0;
};

// Follows the edit preset to its input, the usage tracker to that input's slot, and the slot to
// the input's state; a gap at any step gives no size.
std::optional<InputFrameTotal> activeInputFrameTotal()
{
    const std::shared_ptr<const EditPreset> preset = committedAs<EditPreset>(editPresetRef);
    const std::shared_ptr<const VideoInputUsageTracker> tracker =
        committedAs<VideoInputUsageTracker>(videoInputUsageTrackerRef);
    if (!preset || !tracker)
        return std::nullopt;
    const qint32 slot = tracker->inputSlot(preset->videoInput);
    // A negative slot must not reach the cast to an object id below.
    if (slot < 0)
        return std::nullopt;
    const std::shared_ptr<const VideoInputState> state = committedAs<VideoInputState>(
        Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, Archive::ObjectId(slot)));
    // Both sizes must be above zero because the offset conversions divide by them.
    if (!state || !state->locked || state->totalSize.width() <= 0 || state->totalSize.height() <= 0)
        return std::nullopt;
    return InputFrameTotal{state->totalSize.width(), state->totalSize.height()};
}

// Splits an offset into whole lines and remaining pixels. With a total of 2200 x 1125, a frame has
// 2475000 pixels and a fraction of 0.25 is 618750 of them: 281 lines (618200 pixels) and 550
// pixels.
qint64 absoluteOffsetOf(EndPointId id, double fraction, const InputFrameTotal &total)
{
    // Adding half a pixel in the direction of the sign makes the later truncation round to the
    // nearest pixel. It also keeps a result such as 21999.9999 from dropping to the line below.
    const double x = double(total.width) * double(total.height) * fraction + std::copysign(0.5, fraction);
    if (id == GenlockId::Lines)
        return qint64(std::trunc(x / double(total.width)));
    // The remainder keeps the sign of the offset, so -0.25 gives -281 lines and -550 pixels, which
    // add up to the same offset again in setAbsoluteOffset.
    return qint64(std::trunc(x)) % total.width;
}

const QString &moreThanOneOffsetKind()
{
    static const QString text =
        QStringLiteral("Cannot set values for more than one type of phase offset in one operation");
    return text;
}

// The rate of the unit's table within 0.001 Hz of the real rate, so that a rate read back as
// rounded text ("59.9401") is stored as the fractional rate it stands for; otherwise the rate as
// given, not fractional.
FrameRate genlockRateOf(double rate)
{
    for (const FrameRate &entry : standardFrameRates) {
        // The first entry within the tolerance wins. A rate of 60000/1001 is about 59.94006, so
        // 59.94 is only 0.00006 away from it, while 60 is far outside.
        if (std::fabs(entry.actualRate() - rate) < 0.001)
            return entry;
    }
    return FrameRate(rate, false);
}

std::optional<double> doubleOf(const QVariant &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A conversion can succeed and still yield infinity or NaN, from which neither a rate nor an
    // offset can be made.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The angle, percentage, line and pixel setters all end here. The comparison is approximate,
// because the stored fraction comes out of divisions and a value sent back unchanged may differ in
// its last digits.
EndPointResult setPhaseFraction(const VideoProperties &video, double fraction)
{
    if (nearlyEqual(fraction, video.phaseOffsetFraction))
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<SetGenlockPhaseOffsetFraction>(fraction));
}

EndPointResult getGenlockEndPoint(const VideoProperties &video, const PlatformDefinition &platform,
                                  ZentavoEndPointId id)
{
    switch (EndPointId(id)) {
    case GenlockId::InternalRate:
        return valueResult(video.genlockFrameRate.actualRate());
    case GenlockId::Angle:
        // A stored 0.25 reads as 90 degrees here and as 25 percent below.
        return valueResult(360.0 * video.phaseOffsetFraction);
    case GenlockId::Fraction:
        return valueResult(100.0 * video.phaseOffsetFraction);
    case GenlockId::Lines:
    case GenlockId::Pixels: {
        const std::optional<InputFrameTotal> total = activeInputFrameTotal();
        // Without a locked input, lines and pixels read as 0 even when the stored offset is not.
        return valueResult(total ? absoluteOffsetOf(EndPointId(id), video.phaseOffsetFraction, *total) : 0);
    }
    case GenlockId::Mode:
        return valueResult(
            EnumNames<GenlockPhaseOffsetMode>::toString(toApiGenlockPhaseOffsetMode(video.phaseOffsetType)));
    case GenlockId::Source:
        // The platform is handed over so that the name fits the same model the request was checked
        // against.
        return valueResult(EnumNames<GenlockSource>::toString(toApiGenlockSource(video.genlockSource, &platform)));
    default:
        return EndPointResult();
    }
}

// Lines or pixels: the other one is taken from the stored offset. A value whose offset falls
// outside one frame either way is refused (the fraction endpoint could never show it).
EndPointResult setAbsoluteOffset(const VideoProperties &video, EndPointId id, const QVariant &value)
{
    // Without a frame size lines and pixels cannot be converted. The request then succeeds without
    // storing anything, and the value is not looked at.
    const std::optional<InputFrameTotal> total = activeInputFrameTotal();
    if (!total)
        return statusResult(Code::Ok);
    bool ok = false;
    const qint64 given = value.toLongLong(&ok);
    if (!ok)
        return statusResult(Code::BadParameterType);
    const bool lines = id == GenlockId::Lines;
    // The part that was not given is kept: setting lines retains the stored pixels, and setting
    // pixels the stored lines.
    const qint64 other =
        absoluteOffsetOf(lines ? GenlockId::Pixels : GenlockId::Lines, video.phaseOffsetFraction, *total);
    const double lineCount = double(lines ? given : other);
    const double pixelCount = double(lines ? other : given);
    const double frame = double(total->width) * double(total->height);
    // With a total of 2200 x 1125 and a stored offset of 0, 10 lines give 22000 / 2475000, about
    // 0.00889. If 550 pixels follow, the 10 lines are kept and the result is 22550 / 2475000,
    // about 0.00911.
    const double fraction = (lineCount * double(total->width) + pixelCount) / frame;
    // Exactly one frame is still allowed, and the negated comparison would refuse a NaN too. The
    // kept part counts as well: 1125 lines of 1125 pass with 0 pixels stored, but not with 550.
    if (!(std::fabs(fraction) <= 1.0)) {
        const QString limit = lines ? QStringLiteral("%1 lines").arg(total->height)
                                    : QStringLiteral("%1 pixels").arg(total->width * total->height);
        return statusResult(
            Code::BadParameterValue,
            QStringLiteral("Phase offset is beyond one frame of the input: at most %1 either way").arg(limit));
    }
    return setPhaseFraction(video, fraction);
}

// The properties come in as a reference to the pointer, because the lines and pixels branch
// replaces them for the values that follow.
EndPointResult setGenlockEndPoint(std::shared_ptr<const VideoProperties> &video, const PlatformDefinition &platform,
                                  ZentavoEndPointId rawId, const QVariant &value)
{
    const EndPointId id = EndPointId(rawId);
    switch (id) {
    case GenlockId::InternalRate: {
        const std::optional<double> rate = doubleOf(value);
        if (!rate)
            return statusResult(Code::BadParameterType);
        if (nearlyEqual(*rate, video->genlockFrameRate.actualRate()))
            return statusResult(Code::Ok);
        const FrameRate wanted = genlockRateOf(*rate);
        // A second comparison is needed after the table lookup: a rounded 59.94 may differ from
        // the stored rate and yet stand for the same table entry.
        if (wanted == video->genlockFrameRate)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetGenlockFrameRate>(wanted));
    }
    case GenlockId::Angle:
    case GenlockId::Fraction: {
        const std::optional<double> v = doubleOf(value);
        if (!v)
            return statusResult(Code::BadParameterType);
        // 90 degrees and 25 percent both become 0.25.
        return setPhaseFraction(*video, *v / (id == GenlockId::Angle ? 360.0 : 100.0));
    }
    case GenlockId::Lines:
    case GenlockId::Pixels: {
        EndPointResult result = setAbsoluteOffset(*video, id, value);
        // A pixels value later in the request combines with the lines just stored.
        if (result.code == Code::Ok) {
            // If the new read yields nothing, the earlier properties stay in use, so the pointer
            // does not become null for later values.
            if (std::shared_ptr<const VideoProperties> again = committedAs<VideoProperties>(videoPropertiesRef))
                video = std::move(again);
        }
        return result;
    }
    case GenlockId::Mode: {
        const int number = EnumNames<GenlockPhaseOffsetMode>::fromString(value.toString());
        // An unknown name is caught before the cast, which would otherwise make a valid-looking
        // 255 of a -1. The source below is handled the same way.
        const std::optional<PhaseOffsetType> mode =
            number < 0 ? std::nullopt : fromApiGenlockPhaseOffsetMode(quint8(number));
        if (!mode)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised phase offset mode"));
        if (*mode == video->phaseOffsetType)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetGenlockPhaseOffsetMode>(*mode));
    }
    case GenlockId::Source: {
        const int number = EnumNames<GenlockSource>::fromString(value.toString());
        const std::optional<VideoInputKey> key = number < 0 ? std::nullopt : fromApiGenlockSource(quint8(number));
        if (!key)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised genlock source"));
        // A known name is not enough; the model must offer that source, and the separate message
        // tells the caller which of the two failed.
        if (!platform.isGenlockSourceSupported(*key))
            return statusResult(Code::BadParameterValue, QStringLiteral("Unsupported genlock source"));
        // Both parts are compared, as two keys of the same kind can still differ in their index.
        if (key->kind == video->genlockSource.kind && key->index == video->genlockSource.index)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetGenlockSource>(*key));
    }
    default:
        return EndPointResult();
    }
}

} // namespace

TransactionResult checkGenlockAvailable(const VideoProperties &video)
{
    const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
    const quint64 needed = PlatformFeature::Genlock | PlatformFeature::FrameRateControl;
    // Comparing with the full mask demands both features; a test for non-zero would be content
    // with one.
    if (!platform || (platform->features & needed) != needed)
        return transactionNotSupportedOnPlatform(QStringLiteral("Genlock"));
    // Low latency blocks the genlock only on models that restrict frame-rate control in that mode.
    // It counts whether it was switched on or is required.
    if ((platform->lowLatencyRestrictions & PlatformFeature::FrameRateControl) != 0 &&
        (video.lowLatencyEnabled || video.lowLatencyRequired)) {
        return TransactionResult(Code::BadOperation, QStringLiteral("Genlock phase offset settings unavailable"));
    }
    return TransactionResult(Code::Ok);
}

// Uses the same conversion as the endpoints, with the input that is active at the time of the
// call, and gives 0 if there is no usable signal. An id other than Lines yields pixels.
qint64 genlockAbsoluteOffset(EndPointId id, double fraction)
{
    const std::optional<InputFrameTotal> total = activeInputFrameTotal();
    return total ? absoluteOffsetOf(id, fraction, *total) : 0;
}

namespace {

// The video properties and model a request works on; none, with the refusal, without a project or
// where the genlock is not available.
struct GenlockContext
{
    // The shared pointers keep both objects alive for the whole request, even if a command commits
    // new properties meanwhile.
    std::shared_ptr<const VideoProperties> video;
    std::shared_ptr<const PlatformDefinition> platform;
};

std::optional<GenlockContext> genlockContextOrRefusal(TransactionResult &refusal)
{
    GenlockContext context{committedAs<VideoProperties>(videoPropertiesRef), currentPlatform()};
    if (!context.video) {
        refusal = TransactionResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    refusal = checkGenlockAvailable(*context.video);
    // checkGenlockAvailable looks the platform up for itself, so the context's own pointer is
    // tested too. A returned context therefore has both pointers set, and the handlers use them
    // without a further test.
    if (refusal.code != Code::Ok || !context.platform)
        return std::nullopt;
    return context;
}

} // namespace

TransactionResult getGenlockSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    TransactionResult refusal;
    const std::optional<GenlockContext> context = genlockContextOrRefusal(refusal);
    if (!context)
        return refusal;
    return fetchSettings(
        ids, [&](ZentavoEndPointId id) { return getGenlockEndPoint(*context->video, *context->platform, id); });
}

TransactionResult setGenlockSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    // Counted before anything is stored, so that a conflicting request changes nothing. Angle and
    // percentage each replace the whole offset, while lines and pixels are two parts of one and
    // count as a single kind.
    int offsetKinds = 0;
    offsetKinds += values.count(GenlockId::Angle) ? 1 : 0;
    offsetKinds += values.count(GenlockId::Fraction) ? 1 : 0;
    offsetKinds += values.count(GenlockId::Lines) || values.count(GenlockId::Pixels) ? 1 : 0;
    if (offsetKinds > 1)
        return TransactionResult(Code::BadOperation, moreThanOneOffsetKind());
    TransactionResult refusal;
    std::optional<GenlockContext> context = genlockContextOrRefusal(refusal);
    if (!context)
        return refusal;
    // The context is captured by reference, so that properties read again after a lines value are
    // the ones a later pixels value works with.
    return applySettings(values, [&](ZentavoEndPointId id, const QVariant &value) {
        return setGenlockEndPoint(context->video, *context->platform, id, value);
    });
}

} // namespace RemoteApi
