/*
 * Answers reads and writes of a preset's picture-processing settings, each addressed by a numeric
 * endpoint id. Both entry points need a loaded project, take the committed preset once, and send
 * each id down one path: the colour replace range, the correction slot table, the curve and table
 * handlers, or a switch for what remains. Reads turn stored tenths back into decimals. Writes
 * check the value, compare it with what is held, and run a command only on a difference. Colour
 * replace reads the preset again for each value, while correction values gather in a
 * StagedCorrection that is written out after applySettings returns.
 */
#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/endpoints/EnumConversions.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/endpoints/ProcessingCurves.h"
#include "remote_api/registry/Enumerations.h"

#include "commands/ActiveAreaCommands.h"
#include "commands/ColourReplaceCommands.h"
#include "commands/MirelModeCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QColor>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>

// The picture processing of the current preset (processing/...): colour replace, the fourteen-way
// colour correction, the scaler switch and the seam and module correction switches; the curves
// and the look-up table are ProcessingCurves'. The colour-correction values of one request are
// staged and land in at most one offsets command and one colours command, run after every other
// endpoint of the request.

namespace RemoteApi {
namespace {

namespace ProcessingId {
// The 42 colour-correction values have no names here; correctionSlots() lists their ids. They
// surround this one, 9 to 23 and 25 to 51, so the switch at 24 must stay out of that table to
// reach its own case.
constexpr EndPointId CorrectionEnabled = 24;
// The colour replace ids run without a gap from 52 to 67, and the code depends on their order.
// isReplaceEndPoint() tests only the two ends, and setReplaceEndPoint() takes green as red plus
// one and any colour component up to 60 as part of the source colour. Renumbering one of them
// means checking both functions.
constexpr EndPointId ReplaceApplyToBrightness = 52;
constexpr EndPointId ReplaceApplyToHue = 53;
constexpr EndPointId ReplaceApplyToSaturation = 54;
constexpr EndPointId ReplaceBrightnessTolerance = 55;
constexpr EndPointId ReplaceColourTolerance = 56;
constexpr EndPointId ReplaceEnabled = 57;
constexpr EndPointId ReplaceFromRed = 58;
constexpr EndPointId ReplaceFromGreen = 59;
constexpr EndPointId ReplaceFromBlue = 60;
constexpr EndPointId ReplaceMethod = 61;
constexpr EndPointId ReplaceSoftness = 62;
constexpr EndPointId ReplaceStrength = 63;
constexpr EndPointId ReplaceToRed = 64;
constexpr EndPointId ReplaceToGreen = 65;
constexpr EndPointId ReplaceToBlue = 66;
constexpr EndPointId ReplaceViewMatte = 67;
constexpr EndPointId ModuleCorrection = 231;
constexpr EndPointId SeamCorrection = 232;
constexpr EndPointId Scaler = 263;
} // namespace ProcessingId

// The colour replace feature bit; the other bits have names in PlatformFeature.
constexpr quint64 ColourReplaceFeature = 0x20000;

// Where a colour-correction value lives: the list, the entry and the position in it (0 hue or
// red, 1 saturation or green, 2 brightness or blue).
struct CorrectionSlot
{
    bool offsets; // the white and black offsets; else the twelve colours
    // 0 to 11 for the colours; 0 for white and 1 for black in the offsets.
    int entry;
    int position;
};

const std::map<EndPointId, CorrectionSlot> &correctionSlots()
{
    // Built on the first call and unchanged afterwards. A row's index becomes the entry and a
    // column's index the position, so the order of rows and columns is the mapping itself: id 37
    // sits in row 0, column 2 of the colours, which makes it the brightness of red, and id 10 is
    // the green of the black offset.
    static const std::map<EndPointId, CorrectionSlot> slotTable = [] {
        // Hue, saturation and brightness of the twelve colours, red first.
        const EndPointId colours[12][3] = {{38, 39, 37}, {35, 36, 34}, {50, 51, 49}, {29, 30, 28},
                                           {26, 27, 25}, {41, 42, 40}, {22, 23, 21}, {16, 17, 15},
                                           {13, 14, 12}, {44, 45, 43}, {32, 33, 31}, {19, 20, 18}};
        // Red, green and blue of the white and the black offsets.
        const EndPointId offsets[2][3] = {{48, 47, 46}, {11, 10, 9}};
        // Assignment through the index operator overwrites silently, so an id listed twice would
        // keep only its last slot and leave the earlier one unreachable.
        std::map<EndPointId, CorrectionSlot> table;
        for (int entry = 0; entry < 12; ++entry) {
            for (int position = 0; position < 3; ++position)
                table[colours[entry][position]] = CorrectionSlot{false, entry, position};
        }
        for (int entry = 0; entry < 2; ++entry) {
            for (int position = 0; position < 3; ++position)
                table[offsets[entry][position]] = CorrectionSlot{true, entry, position};
        }
        return table;
    }();
    return slotTable;
}

// Empty for an id that is no colour-correction value; the getter and the setter use that to move
// on to their other cases.
std::optional<CorrectionSlot> correctionSlotOf(EndPointId id)
{
    const auto found = correctionSlots().find(id);
    return found == correctionSlots().end() ? std::nullopt : std::optional<CorrectionSlot>(found->second);
}

// Points into the given correction, so the result holds only while that object lives and its lists
// are not resized. Null when the list is shorter than the slot's entry, which callers must check
// before reading or writing.
qint16 *slotIn(ColourCorrection &correction, const CorrectionSlot &slot)
{
    if (slot.offsets) {
        if (size_t(slot.entry) >= correction.rgbOffsets.size())
            return nullptr;
        ColourCorrection::RgbOffsets &entry = correction.rgbOffsets[size_t(slot.entry)];
        return slot.position == 0 ? &entry.red : slot.position == 1 ? &entry.green : &entry.blue;
    }
    if (size_t(slot.entry) >= correction.colours.size())
        return nullptr;
    ColourCorrection::ColourData &entry = correction.colours[size_t(slot.entry)];
    return slot.position == 0 ? &entry.hue : slot.position == 1 ? &entry.saturation : &entry.brightness;
}

// A value in tenths: the float times ten in single precision, truncated toward zero. 9 when the
// value is no number, 10 when the tenths would not fit 16 bits.
std::optional<qint16> tenthsOf(const QVariant &value, EndPointResult &refusal)
{
    bool ok = false;
    const float number = value.toFloat(&ok);
    if (!ok) {
        refusal = statusResult(Code::BadParameterType);
        return std::nullopt;
    }
    // For example 2.35 becomes 23.5 and then 23, and -2.35 becomes -23: digits past the first
    // decimal are dropped, not rounded.
    const float tenths = std::trunc(number * 10.0f);
    // The test is written as a negated "inside the range" so that NaN, for which both comparisons
    // are false, is refused as well. It has to come before the cast, because converting a float
    // that does not fit the integer type is undefined. 3276.8 gives 32768 and is refused; -3276.8
    // gives -32768 and just fits.
    if (!(tenths >= float(std::numeric_limits<qint16>::min()) && tenths <= float(std::numeric_limits<qint16>::max()))) {
        refusal = statusResult(Code::BadParameterValue);
        return std::nullopt;
    }
    return qint16(tenths);
}

// Empty for an invalid variant or a type Qt cannot turn into a bool. Numbers and text do convert,
// so a client need not send a strict boolean.
std::optional<bool> processingSwitchOf(const QVariant &value)
{
    if (!value.isValid() || !value.canConvert<bool>())
        return std::nullopt;
    return value.toBool();
}

// The shared path of the on/off settings: Command is any command constructed from the new bool
// alone. Sending the value already stored is answered Ok without running a command, so repeating a
// request changes nothing.
template<class Command> EndPointResult setProcessingSwitch(bool stored, const QVariant &value)
{
    const std::optional<bool> enabled = processingSwitchOf(value);
    if (!enabled)
        return statusResult(Code::BadParameterType);
    if (*enabled == stored)
        return statusResult(Code::Ok);
    return commandResult(std::make_unique<Command>(*enabled));
}

// The committed edit preset and the parts of it the handlers read.
struct ProcessingProject
{
    // The shared pointers keep the committed objects alive while handlers hold references into
    // them. Either may be null.
    std::shared_ptr<const EditPreset> preset;
    std::shared_ptr<const MirelModeData> mirel;

    // Null without a preset or without its colour part. A non-null result therefore also proves
    // that preset is set, which later code relies on when it dereferences preset directly.
    const ColourPreset *colour() const { return preset ? preset->colourPreset.get() : nullptr; }
};

// Each call reads the committed state anew, so a result taken before a command ran does not show
// that command's change.
ProcessingProject committedProcessing()
{
    return ProcessingProject{committedAs<EditPreset>(editPresetRef), committedAs<MirelModeData>(mirelModeDataRef)};
}

// Reads one value and checks neither platform nor project; the caller has done both.
EndPointResult getReplaceEndPoint(const ColourReplace &replace, EndPointId id)
{
    switch (id) {
    case ProcessingId::ReplaceEnabled:
        return valueResult(replace.enabled);
    case ProcessingId::ReplaceApplyToHue:
        return valueResult(replace.applyToHue);
    case ProcessingId::ReplaceApplyToSaturation:
        return valueResult(replace.applyToSaturation);
    case ProcessingId::ReplaceApplyToBrightness:
        return valueResult(replace.applyToBrightness);
    case ProcessingId::ReplaceViewMatte:
        return valueResult(replace.viewMatte);
    case ProcessingId::ReplaceColourTolerance:
        // The tolerances, softness and strength are held as whole tenths, the form tenthsOf()
        // produces; dividing by 10.0 rather than 10 keeps the decimal, so 125 reads as 12.5.
        return valueResult(replace.colourTolerance / 10.0);
    case ProcessingId::ReplaceBrightnessTolerance:
        return valueResult(replace.brightnessTolerance / 10.0);
    case ProcessingId::ReplaceSoftness:
        return valueResult(replace.softness / 10.0);
    case ProcessingId::ReplaceStrength:
        return valueResult(replace.strength / 10.0);
    case ProcessingId::ReplaceMethod:
        return valueResult(EnumNames<ColourReplaceMethod>::toString(toApiColourReplaceMethod(quint8(replace.method))));
    case ProcessingId::ReplaceFromRed:
        return valueResult(unsigned(replace.source.red()));
    case ProcessingId::ReplaceFromGreen:
        return valueResult(unsigned(replace.source.green()));
    case ProcessingId::ReplaceFromBlue:
        return valueResult(unsigned(replace.source.blue()));
    case ProcessingId::ReplaceToRed:
        return valueResult(unsigned(replace.target.red()));
    case ProcessingId::ReplaceToGreen:
        return valueResult(unsigned(replace.target.green()));
    case ProcessingId::ReplaceToBlue:
        return valueResult(unsigned(replace.target.blue()));
    default:
        return EndPointResult();
    }
}

bool isReplaceEndPoint(EndPointId id)
{
    return id >= ProcessingId::ReplaceApplyToBrightness && id <= ProcessingId::ReplaceViewMatte;
}

// The project's colour() must not be null; getProcessingSettings() checks that before any id gets
// here. Within each group the platform feature is tested before the value is read, so an
// unsupported setting is refused whatever the preset holds. An id that no branch knows gets the
// unset record.
EndPointResult getProcessingEndPoint(const ProcessingProject &project, const ColourCorrection &correction,
                                     ZentavoEndPointId zentavoId)
{
    const EndPointId id = EndPointId(zentavoId);
    const ColourPreset &colour = *project.colour();
    if (isReplaceEndPoint(id)) {
        if (!hasPlatformFeature(ColourReplaceFeature))
            return notSupportedOnPlatform(QStringLiteral("Colour replace"));
        return getReplaceEndPoint(colour.replace, id);
    }
    if (const std::optional<CorrectionSlot> slot = correctionSlotOf(id)) {
        if (!hasPlatformFeature(PlatformFeature::ColourCorrect))
            return notSupportedOnPlatform(QStringLiteral("Colour correct"));
        // slotIn() hands out a writable pointer and so cannot take the const correction; the copy
        // lives until the value has been read.
        ColourCorrection copy = correction;
        const qint16 *stored = slotIn(copy, *slot);
        return stored ? valueResult(*stored / 10.0) : EndPointResult();
    }
    if (isCurveOrLutEndPoint(id))
        return getCurveOrLut(colour, id);
    switch (id) {
    case ProcessingId::CorrectionEnabled:
        if (!hasPlatformFeature(PlatformFeature::ColourCorrect))
            return notSupportedOnPlatform(QStringLiteral("Colour correct"));
        return valueResult(correction.enabled);
    case ProcessingId::Scaler:
        if (!hasPlatformFeature(PlatformFeature::SourceScaling))
            return notSupportedOnPlatform(QStringLiteral("Video scaler"));
        if (!project.preset->activeAreaPreset)
            return statusResult(Code::InternalError);
        return valueResult(project.preset->activeAreaPreset->flag);
    case ProcessingId::ModuleCorrection:
        // The mirel data is separate from the preset: without it only the two module and seam ids
        // fail, and the rest still answer.
        return project.mirel ? valueResult(project.mirel->moduleCmsEnabled) : statusResult(Code::InternalError);
    case ProcessingId::SeamCorrection:
        return project.mirel ? valueResult(project.mirel->seamCorrectionEnabled) : statusResult(Code::InternalError);
    default:
        return EndPointResult();
    }
}

// One colour replace value against the preset as committed now, so that each change of a
// request builds on the ones before it.
EndPointResult setReplaceEndPoint(EndPointId id, const QVariant &value)
{
    if (!hasPlatformFeature(ColourReplaceFeature))
        return notSupportedOnPlatform(QStringLiteral("Colour replace"));
    // The caller's project was read before the request's first change and could be out of date by
    // now. This matters most for the colour components below, whose commands carry a whole colour.
    const ProcessingProject fresh = committedProcessing();
    if (!fresh.colour())
        return statusResult(Code::NoProjectLoaded);
    const ColourReplace &replace = fresh.colour()->replace;
    switch (id) {
    case ProcessingId::ReplaceEnabled:
        return setProcessingSwitch<SetColourReplaceEnabledCommand>(replace.enabled, value);
    case ProcessingId::ReplaceApplyToHue:
        return setProcessingSwitch<SetColourReplaceEnableHueChangeCommand>(replace.applyToHue, value);
    case ProcessingId::ReplaceApplyToSaturation:
        return setProcessingSwitch<SetColourReplaceEnableSaturationChangeCommand>(replace.applyToSaturation, value);
    case ProcessingId::ReplaceApplyToBrightness:
        return setProcessingSwitch<SetColourReplaceEnableBrightnessChangeCommand>(replace.applyToBrightness, value);
    case ProcessingId::ReplaceViewMatte:
        return setProcessingSwitch<SetColourReplaceViewMatteCommand>(replace.viewMatte, value);
    case ProcessingId::ReplaceMethod: {
        const int apiValue = EnumNames<ColourReplaceMethod>::fromString(value.toString());
        // A negative number means the name is unknown. It is caught before the cast, which would
        // turn -1 into 255 and pass it on as if it were a method. The conversion can also come
        // back empty, and both cases get the same refusal.
        const std::optional<quint8> method = apiValue < 0 ? std::nullopt : fromApiColourReplaceMethod(quint8(apiValue));
        if (!method)
            return statusResult(Code::BadParameterValue, QStringLiteral("Unrecognised colour replace method"));
        if (qint16(*method) == replace.method)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetColourReplaceModeCommand>(qint16(*method)));
    }
    default:
        break;
    }
    if (id == ProcessingId::ReplaceColourTolerance || id == ProcessingId::ReplaceBrightnessTolerance ||
        id == ProcessingId::ReplaceSoftness || id == ProcessingId::ReplaceStrength) {
        EndPointResult refusal;
        const std::optional<qint16> tenths = tenthsOf(value, refusal);
        if (!tenths)
            return refusal;
        // The four values in tenths, the colour components and the two staged lists pass a merge
        // key to their commands; the switches and the method do not.
        const quint32 key = remoteMergeKey();
        if (id == ProcessingId::ReplaceColourTolerance) {
            return *tenths == replace.colourTolerance
                ? statusResult(Code::Ok)
                : commandResult(std::make_unique<SetColourReplaceColourToleranceCommand>(*tenths, key));
        }
        if (id == ProcessingId::ReplaceBrightnessTolerance) {
            return *tenths == replace.brightnessTolerance
                ? statusResult(Code::Ok)
                : commandResult(std::make_unique<SetColourReplaceBrightnessCommand>(*tenths, key));
        }
        if (id == ProcessingId::ReplaceSoftness) {
            return *tenths == replace.softness
                ? statusResult(Code::Ok)
                : commandResult(std::make_unique<SetColourReplaceSoftnessCommand>(*tenths, key));
        }
        // Strength is the only one of the four ids left at this point.
        return *tenths == replace.strength
            ? statusResult(Code::Ok)
            : commandResult(std::make_unique<SetColourReplaceStrengthCommand>(*tenths, key));
    }
    // The six colour components.
    bool ok = false;
    // Read as 64 bits so that a large number reaches the range check below intact instead of being
    // narrowed first. Values outside 0 to 255 are refused, not clamped.
    const qlonglong component = value.toLongLong(&ok);
    if (!ok)
        return statusResult(Code::BadParameterType);
    if (component < 0 || component > 255)
        return statusResult(Code::BadParameterValue);
    // Every other colour replace id has returned by now, leaving 58 to 60 for the source and 64 to
    // 66 for the target, so one comparison separates them.
    const bool source = id <= ProcessingId::ReplaceFromBlue;
    // The command replaces all three components, so the new one is put into a copy of the current
    // colour. With id 65 and value 200, the target keeps its red and blue and gets green 200. If
    // red was set earlier in the same request, the fresh read above already has it; the older
    // project would bring back the previous red.
    QColor colour = source ? replace.source : replace.target;
    const EndPointId first = source ? ProcessingId::ReplaceFromRed : ProcessingId::ReplaceToRed;
    if (id == first)
        colour.setRed(int(component));
    else if (id == first + 1)
        colour.setGreen(int(component));
    else
        colour.setBlue(int(component));
    if (colour == (source ? replace.source : replace.target))
        return statusResult(Code::Ok);
    if (source)
        return commandResult(std::make_unique<SetColourReplaceSourceCommand>(colour, remoteMergeKey()));
    return commandResult(std::make_unique<SetColourReplaceTargetCommand>(colour, remoteMergeKey()));
}

// The colour-correction lists of one request: as stored, and with the request's values.
struct StagedCorrection
{
    // Left untouched during the request, as the reference that tells whether a list changed and
    // needs its command.
    ColourCorrection stored;
    ColourCorrection staged;
    // The endpoints whose values changed each list.
    std::set<EndPointId> offsetIds;
    // An id goes into one set only, according to its slot, so a refusal of one list never touches
    // the answers of the other.
    std::set<EndPointId> colourIds;
};

// Writes one value into the staged lists without running a command. A refused value leaves its
// slot as it was, so it does not disturb the other values of the request.
EndPointResult stageCorrectionValue(StagedCorrection &lists, EndPointId id, const CorrectionSlot &slot,
                                    const QVariant &value)
{
    if (!hasPlatformFeature(PlatformFeature::ColourCorrect))
        return notSupportedOnPlatform(QStringLiteral("Colour correct"));
    EndPointResult refusal;
    const std::optional<qint16> tenths = tenthsOf(value, refusal);
    if (!tenths)
        return refusal;
    qint16 *staged = slotIn(lists.staged, slot);
    if (!staged)
        return statusResult(Code::OperationFailed);
    // Only a value that differs is recorded. An endpoint that repeats what is already there keeps
    // its Ok even if the list's command is refused later, since it asked for nothing new.
    if (*staged != *tenths) {
        *staged = *tenths;
        (slot.offsets ? lists.offsetIds : lists.colourIds).insert(id);
    }
    // Provisional for a changed value: commitStagedList() replaces it with OperationFailed when
    // the command does not go through.
    return statusResult(Code::Ok);
}

// Tests the groups in the same order as getProcessingEndPoint() and has the same need for a
// non-null colour().
EndPointResult setProcessingEndPoint(const ProcessingProject &project, StagedCorrection &lists,
                                     ZentavoEndPointId zentavoId, const QVariant &value)
{
    const EndPointId id = EndPointId(zentavoId);
    if (isReplaceEndPoint(id))
        return setReplaceEndPoint(id, value);
    if (const std::optional<CorrectionSlot> slot = correctionSlotOf(id))
        return stageCorrectionValue(lists, id, *slot, value);
    if (isCurveOrLutEndPoint(id))
        return setCurveOrLut(*project.colour(), id, value);
    switch (id) {
    case ProcessingId::CorrectionEnabled:
        if (!hasPlatformFeature(PlatformFeature::ColourCorrect))
            return notSupportedOnPlatform(QStringLiteral("Colour correct"));
        // The switches here compare with the state from the start of the request. Their commands
        // carry a single bool and nothing of neighbouring values, so there is no shared value to
        // rebuild as there is for a replace colour.
        return setProcessingSwitch<SetColourCorrectionEnabledCommand>(lists.stored.enabled, value);
    case ProcessingId::Scaler:
        if (!hasPlatformFeature(PlatformFeature::SourceScaling))
            return notSupportedOnPlatform(QStringLiteral("Video scaler"));
        if (!project.preset->activeAreaPreset)
            return statusResult(Code::InternalError);
        return setProcessingSwitch<SetScalerEnabledCommand>(project.preset->activeAreaPreset->flag, value);
    case ProcessingId::ModuleCorrection:
        if (!project.mirel)
            return statusResult(Code::InternalError);
        return setProcessingSwitch<EnableModuleCMSCommand>(project.mirel->moduleCmsEnabled, value);
    case ProcessingId::SeamCorrection:
        if (!project.mirel)
            return statusResult(Code::InternalError);
        return setProcessingSwitch<EnableSeamCorrectionCommand>(project.mirel->seamCorrectionEnabled, value);
    default:
        return EndPointResult();
    }
}

// Runs one staged list's command; a refusal is the answer of every endpoint whose value went into
// it, and stays theirs whatever runs later.
void commitStagedList(bool changed, std::unique_ptr<ArchiveCommand> command, const std::set<EndPointId> &ids,
                      TransactionResult &result)
{
    // The caller builds the command in either case; when the list is unchanged it is destroyed
    // here without having run.
    if (!changed)
        return;
    // Only success or failure is used: whatever code the command is refused with, the endpoints
    // are told OperationFailed.
    if (commandResult(std::move(command)).code == Code::Ok)
        return;
    for (const EndPointId id : ids)
        result.setEndPointResult(id, statusResult(Code::OperationFailed));
}

} // namespace

TransactionResult getProcessingSettings(const QVariant & /*key*/, const EndPointIdSet &ids)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    // Read once for all ids, so the answers drawn from it describe the same committed state. The
    // local keeps the preset alive while the lambda uses references into it.
    const ProcessingProject project = committedProcessing();
    if (!project.colour())
        return TransactionResult(Code::NoProjectLoaded);
    const ColourCorrection correction = project.colour()->correction;
    return fetchSettings(
        ids, [&project, &correction](ZentavoEndPointId id) { return getProcessingEndPoint(project, correction, id); });
}

TransactionResult setProcessingSettings(const QVariant & /*key*/, const EndPointValueMap &values)
{
    if (!isProjectLoaded())
        return TransactionResult(Code::NoProjectLoaded);
    const ProcessingProject project = committedProcessing();
    if (!project.colour())
        return TransactionResult(Code::NoProjectLoaded);
    // Both copies start equal, so a list that no endpoint touches compares equal afterwards and
    // runs no command.
    StagedCorrection lists{project.colour()->correction, project.colour()->correction, {}, {}};
    // Has to finish before the lists are compared, since it fills them. For a request with 38 =
    // 12.5 and 48 = 3 it sets the first colour's hue to 125 and the white offset's red to 30, and
    // both commands below then run. Each command sends its whole list, unchanged entries included.
    TransactionResult result = applySettings(values, [&project, &lists](ZentavoEndPointId id, const QVariant &value) {
        return setProcessingEndPoint(project, lists, id, value);
    });
    // The offsets first, then the colours; each its own undo step.
    commitStagedList(lists.staged.rgbOffsets != lists.stored.rgbOffsets,
                     std::make_unique<SetColourCorrectionRgbCommand>(lists.staged.rgbOffsets, remoteMergeKey()),
                     lists.offsetIds, result);
    // Runs even if the offsets command was refused: the two lists succeed or fail separately, and
    // an offsets change that went through is not taken back when this one fails.
    commitStagedList(lists.staged.colours != lists.stored.colours,
                     std::make_unique<SetColourCorrectionSpectrumCommand>(lists.staged.colours, remoteMergeKey()),
                     lists.colourIds, result);
    return result;
}

} // namespace RemoteApi
