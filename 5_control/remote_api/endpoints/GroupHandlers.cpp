/*
 * Reads and changes the values of one group, addressed by a key that is one above its object id.
 * Both entry points start in groupRequest, which turns the key into a GroupTarget and fetches the
 * committed colour part. Reads resolve values from the blocks that apply to the group, whether its
 * own or the defaults. Writes go through a GroupSetter that lives for one request: it checks for
 * an override where the kind of value needs one, compares with the stored value and runs a command
 * for this group alone. Calvio replaces the setter's preset midway, so the order of values within
 * a request matters.
 */
#include "remote_api/endpoints/EndPointHandlers.h"

#include "remote_api/endpoints/ColourEndPointValues.h"
#include "remote_api/endpoints/HandlerServices.h"

#include "commands/ColourOverrideCommands.h"
#include "commands/ColourParameterCommands.h"
#include "commands/GroupPropertyCommands.h"
#include "commands/HiddenMarkerCommands.h"
#include "commands/VeridelCommands.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "os/util/Bitvector.h"

#include <QString>

#include <memory>
#include <optional>

// The settings of one group of fixtures (groups/items/{number}): its name, its own colour
// parameters, gains and spectral light settings in the edit preset's colour part (or the
// defaults while it has none of a kind), its StarTracker switches in the video properties, and
// the four switches that give it overrides of its own. Every change runs the group form of the
// command the group panels run.

namespace RemoteApi {
namespace {

namespace GroupId {
constexpr EndPointId Brightness = 136;
constexpr EndPointId ColourTemperature = 137;
constexpr EndPointId Umbrel = 138;
constexpr EndPointId ExtendedBitDepth = 139;
constexpr EndPointId Gamma = 140;
constexpr EndPointId ColourOverride = 141;
constexpr EndPointId GainsOverride = 142;
constexpr EndPointId StarTrackerOverride = 143;
constexpr EndPointId VeridelOverride = 144;
constexpr EndPointId Name = 145;
constexpr EndPointId Overdrive = 146;
constexpr EndPointId Calvio = 147;
constexpr EndPointId BlueGain = 148;
constexpr EndPointId GreenGain = 149;
constexpr EndPointId IntensityGain = 150;
constexpr EndPointId RedGain = 151;
constexpr EndPointId BrightnessLimitValue = 152;
constexpr EndPointId BrightnessLimitEnabled = 153;
constexpr EndPointId VeridelEnabled = 154;
constexpr EndPointId Preference = 155;
constexpr EndPointId Boost = 156;
constexpr EndPointId BalanceEnabled = 157;
constexpr EndPointId RedBalance = 158;
constexpr EndPointId GreenBalance = 159;
constexpr EndPointId BlueBalance = 160;
constexpr EndPointId StarTrackerEnabled = 161;
} // namespace GroupId

// The group a key names, with what the commands address it by.
struct GroupTarget
{
    // Its presence shows that the slot holds a group. It is the object as the request found it,
    // and setName reads the group again instead of using it.
    std::shared_ptr<const Group> group;
    // Zero-based, one below the key. Video properties and the Veridel override check look the
    // group up by this id, while the colour and gains lookups take ref.
    quint32 id = 0;
    Archive::ObjectRef ref;
    // The group alone, in sets the size of the group array, and in sets of id + 1 bits for the
    // spectral light factories.
    Bitvector groups;
    Bitvector veridelGroups;
};

// The group of number key (its object id + 1); none for an invalid key, 0, or a number whose
// slot holds no group.
std::optional<GroupTarget> groupOfKey(const QVariant &key)
{
    if (!key.isValid())
        return std::nullopt;
    bool ok = false;
    const qulonglong number = key.toULongLong(&ok);
    // The bounds keep number - 1 inside quint32. Without the lower one, 0 would wrap round;
    // without the upper one, 4294967297 would be cut down to id 0 and address the group of key 1.
    if (!ok || number == 0 || number > 0xFFFFFFFFull)
        return std::nullopt;
    GroupTarget target;
    target.id = quint32(number - 1);
    target.ref = Archive::ObjectRef(Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, target.id);
    // Existence is decided here: a number in range whose slot is empty yields no object, and the
    // caller reports the group as not found.
    target.group = committedAs<Group>(target.ref);
    if (!target.group)
        return std::nullopt;
    // Built only once the group is known to exist. For key 3 the id is 2, so groups has GroupBits
    // bits with bit 2 set, and veridelGroups has just 3 bits with its last one set.
    target.groups = makeBitvector(Group::GroupBits, target.id);
    target.veridelGroups = makeBitvector(size_t(target.id) + 1, target.id);
    return target;
}

TransactionResult groupNotFound()
{
    // Refuses the request as a whole; setName gives the same text as the answer of a single
    // endpoint.
    return TransactionResult(Code::ObjectNotFound, QStringLiteral("Group not found"));
}

// The group's StarTracker block in the committed video properties.
struct StarTrackerState
{
    bool overridden = false;
    // Holds the group's own setting when overridden is true and the default one otherwise, so it
    // can be reported either way.
    bool controlsEnabled = false;
};

// An empty result means there are no video properties at all. A group that merely follows the
// defaults gets a state with overridden false.
std::optional<StarTrackerState> starTrackerOf(quint32 groupId)
{
    const std::shared_ptr<const VideoProperties> video = committedAs<VideoProperties>(videoPropertiesRef);
    if (!video)
        return std::nullopt;
    // The entry's presence is itself the override flag: a group whose entry has its controls
    // switched off still counts as overridden.
    const auto found = video->hiddenMarkerOverrides.find(groupId);
    if (found == video->hiddenMarkerOverrides.end())
        return StarTrackerState{false, video->hiddenMarkers.controlsEnabled};
    return StarTrackerState{true, found->second.controlsEnabled};
}

bool hasColourOverride(const ColourPreset &colour, const GroupTarget &target)
{
    // overrideGroupOf does not answer yes or no; the absence of an override is marked by
    // NotOverridden.
    return colour.overrideGroupOf(target.ref) != ColourPreset::NotOverridden;
}

bool hasGainsOverride(const ColourPreset &colour, const GroupTarget &target)
{
    // Despite its name, isGainsOverridden is also read against NotOverridden, so its result should
    // not be used as a bare condition.
    return colour.isGainsOverridden(target.ref) != ColourPreset::NotOverridden;
}

EndPointResult getGroupStarTracker(const GroupTarget &target, bool overrideFlag)
{
    const std::optional<StarTrackerState> state = starTrackerOf(target.id);
    if (!state)
        return statusResult(Code::NoProjectLoaded);
    // One read serves two endpoints: id 143 asks for the override flag and id 161 for the
    // controls.
    return valueResult(overrideFlag ? state->overridden : state->controlsEnabled);
}

const ColourValueTable &groupColourValues()
{
    // The override switches, the name and the StarTracker ids are missing because getGroupEndPoint
    // answers them itself. An id listed here can be read, but needs a case in GroupSetter::set to
    // be written.
    static const ColourValueTable table = {
        {GroupId::Brightness, ColourValue::Brightness},
        {GroupId::ColourTemperature, ColourValue::ColourTemperature},
        {GroupId::Umbrel, ColourValue::Umbrel},
        {GroupId::ExtendedBitDepth, ColourValue::ExtendedBitDepth},
        {GroupId::Gamma, ColourValue::Gamma},
        {GroupId::Overdrive, ColourValue::Overdrive},
        {GroupId::Calvio, ColourValue::Calvio},
        {GroupId::BlueGain, ColourValue::BlueGain},
        {GroupId::GreenGain, ColourValue::GreenGain},
        {GroupId::IntensityGain, ColourValue::IntensityGain},
        {GroupId::RedGain, ColourValue::RedGain},
        {GroupId::BrightnessLimitValue, ColourValue::BrightnessLimitValue},
        {GroupId::BrightnessLimitEnabled, ColourValue::BrightnessLimitEnabled},
        {GroupId::VeridelEnabled, ColourValue::VeridelEnabled},
        {GroupId::Preference, ColourValue::SpectralPreference},
        {GroupId::Boost, ColourValue::SpectralBoost},
        {GroupId::BalanceEnabled, ColourValue::SpectralBalanceEnabled},
        {GroupId::RedBalance, ColourValue::RedBalance},
        {GroupId::GreenBalance, ColourValue::GreenBalance},
        {GroupId::BlueBalance, ColourValue::BlueBalance},
    };
    return table;
}

// The group's own switches and name; every other value from the blocks that apply to it.
EndPointResult getGroupEndPoint(const ColourPreset &colour, const GroupTarget &target, ZentavoEndPointId zentavoId)
{
    switch (EndPointId(zentavoId)) {
    case GroupId::ColourOverride:
        return valueResult(hasColourOverride(colour, target));
    case GroupId::GainsOverride:
        return valueResult(hasGainsOverride(colour, target));
    case GroupId::StarTrackerOverride:
        return getGroupStarTracker(target, true);
    case GroupId::VeridelOverride:
        return valueResult(colour.hasVeridelOverride(target.id));
    case GroupId::Name:
        // This is the name as displayed, which for an unnamed group is not the stored one. A
        // client that writes it straight back gives the group that text as its real name.
        return valueResult(groupDisplayName(target.id));
    case GroupId::StarTrackerEnabled:
        return getGroupStarTracker(target, false);
    default:
        // A group without an override reads the default blocks through these lookups. Reading thus
        // works for a group whose writes of the same values are refused.
        return colourValueResult(groupColourValues(), EndPointId(zentavoId), colour.parametersFor(target.ref),
                                 colour.gainsFor(target.ref), colour.veridelParametersFor(target.ref));
    }
}

// The refusals of a value set while the group follows the global settings of its kind.
const EndPointResult &colourOverrideMissing()
{
    // Built on the first call and shared by later requests; set() returns a copy, so the stored
    // result stays unchanged.
    static const EndPointResult result =
        statusResult(Code::BadOperation, QStringLiteral("Global colour override not enabled for this group"));
    return result;
}

const EndPointResult &gainsOverrideMissing()
{
    static const EndPointResult result =
        statusResult(Code::BadOperation, QStringLiteral("Global gains override not enabled for this group"));
    return result;
}

const EndPointResult &veridelOverrideMissing()
{
    static const EndPointResult result =
        statusResult(Code::BadOperation, QStringLiteral("Global veridel override not enabled for this group"));
    return result;
}

// A switch: unchanged answers 3, else the answer of change with the new state.
template<class Change> EndPointResult setGroupSwitch(bool stored, const QVariant &value, const Change &change)
{
    const std::optional<bool> enabled = booleanOf(value);
    if (!enabled)
        return statusResult(Code::BadParameterType);
    if (*enabled == stored)
        return statusResult(Code::Ok);
    // change returns a finished result, not a command, so the same helper serves callers that
    // answer through commandResult and those that use pushedResult.
    return change(*enabled);
}

// A 16-bit field read by readValue: unchanged answers 3, else the command made of the value.
template<class Make>
EndPointResult setGroupLevel(std::optional<quint16> (*readValue)(const QVariant &, EndPointResult &), quint16 stored,
                             const QVariant &value, const Make &make)
{
    EndPointResult refusal;
    // readValue decides both the conversion and the refusal. The comparison below is made in
    // stored units, so stored must be the raw field and not a displayed value.
    const std::optional<quint16> level = readValue(value, refusal);
    if (!level)
        return refusal;
    if (*level == stored)
        return statusResult(Code::Ok);
    return commandResult(make(*level));
}

// The per-endpoint setter of one request. Every endpoint compares with the edit preset the
// request found, except that Calvio reads it again (so that an Umbrel switch earlier in the
// request counts) and the endpoints after Calvio compare with what it read.
class GroupSetter
{
public:
    // The target is kept by reference and must outlive the setter. The holder is taken over, so
    // the setter itself keeps alive the preset that colour points into.
    GroupSetter(const GroupTarget &target, Archive::ConstObjectPtr holder, const ColourPreset *colour)
        : m_target(target), m_holder(std::move(holder)), m_colour(colour)
    { }

    EndPointResult set(ZentavoEndPointId zentavoId, const QVariant &value)
    {
        const EndPointId id = EndPointId(zentavoId);
        // Looked up anew on each call because setCalvio may have replaced m_colour since the last
        // one; a reference kept across calls could point into a released preset.
        const ColourParameters &parameters = m_colour->parametersFor(m_target.ref);
        switch (id) {
        case GroupId::Brightness:
        case GroupId::ColourTemperature:
        case GroupId::Umbrel:
        case GroupId::Gamma:
        case GroupId::Overdrive:
        case GroupId::Calvio:
            // Judged on m_colour, so switching 141 on in the same request does not open these
            // endpoints. Calvio, whose setter is the one place that reads the preset again, sits
            // behind this same check.
            if (!hasColourOverride(*m_colour, m_target))
                return colourOverrideMissing();
            return setColourParameter(id, parameters, value);
        case GroupId::ExtendedBitDepth:
            // Not behind the override check: for a group without its own colour block, the
            // comparison is with the default one.
            return setGroupSwitch(parameters.extendedBitDepthEnabled, value, [this](bool enabled) {
                return commandResult(std::make_unique<SetExtendedBitDepthEnabledCommand>(
                    GROUP_ARRAY_ID, m_target.groups, enabled, remoteMergeKey()));
            });
        case GroupId::ColourOverride:
            // What is compared here is whether an override exists, not any value in it. The
            // commands that switch an override on or off take no merge key.
            return setGroupSwitch(hasColourOverride(*m_colour, m_target), value, [this](bool enabled) {
                return commandResult(
                    std::make_unique<SetColourOverriddenCommand>(GROUP_ARRAY_ID, m_target.groups, enabled));
            });
        case GroupId::GainsOverride:
            return setGroupSwitch(hasGainsOverride(*m_colour, m_target), value, [this](bool enabled) {
                return commandResult(
                    std::make_unique<SetColourGainsOverriddenCommand>(GROUP_ARRAY_ID, m_target.groups, enabled));
            });
        case GroupId::StarTrackerOverride:
        case GroupId::StarTrackerEnabled:
            return setStarTracker(id, value);
        case GroupId::VeridelOverride:
            return setGroupSwitch(m_colour->hasVeridelOverride(m_target.id), value, [this](bool enabled) {
                // Gets the array-sized set, whereas the factories for single Veridel values get
                // veridelGroups.
                return pushedResult(Veridel::Command::enableOverride(m_target.groups, enabled));
            });
        case GroupId::Name:
            return setName(value);
        case GroupId::BlueGain:
        case GroupId::GreenGain:
        case GroupId::IntensityGain:
        case GroupId::RedGain:
            // Comes before any conversion, so a malformed gain for a group without the override
            // answers with the missing override and not with a type error. An override switched on
            // through 142 in this request counts here only if Calvio has read the preset again in
            // between.
            if (!hasGainsOverride(*m_colour, m_target))
                return gainsOverrideMissing();
            return setGain(id, m_colour->gainsFor(m_target.ref), value);
        case GroupId::VeridelEnabled:
        case GroupId::Preference:
        case GroupId::Boost:
        case GroupId::BalanceEnabled:
        case GroupId::RedBalance:
        case GroupId::GreenBalance:
        case GroupId::BlueBalance:
            if (!m_colour->hasVeridelOverride(m_target.id))
                return veridelOverrideMissing();
            // The lookup resolves to the group's own block, since the check above has ruled out
            // the defaults.
            return setVeridel(id, m_colour->veridelParametersFor(m_target.ref), value);
        default:
            // The brightness limit is read-only, and no other id belongs here.
            return EndPointResult();
        }
    }

private:
    EndPointResult setColourParameter(EndPointId id, const ColourParameters &parameters, const QVariant &value)
    {
        // The lambdas below capture this reference to the target's set and run within the same
        // call, so nothing is copied.
        const Bitvector &groups = m_target.groups;
        switch (id) {
        case GroupId::Brightness: {
            EndPointResult refusal;
            // Handled apart from setGroupLevel because the stored luminance may be unset, which a
            // plain quint16 cannot express. There is no branch for negative numbers as in the
            // global handler; unsigned16Of judges every input.
            const std::optional<quint16> brightness = unsigned16Of(value, refusal);
            if (!brightness)
                return refusal;
            if (parameters.luminance == brightness)
                return statusResult(Code::Ok);
            return commandResult(
                std::make_unique<SetLuminanceCommand>(GROUP_ARRAY_ID, groups, brightness, remoteMergeKey()));
        }
        case GroupId::ColourTemperature:
            // The reader passed in sets the unit: temperature is taken as a plain 16-bit number,
            // while gamma below goes through gammaLevelOf and is compared in its converted form.
            return setGroupLevel(unsigned16Of, parameters.colourSpace.temperature, value, [&groups](quint16 kelvin) {
                return std::make_unique<SetColourSpaceTemperatureCommand>(GROUP_ARRAY_ID, groups, kelvin,
                                                                          remoteMergeKey());
            });
        case GroupId::Gamma:
            return setGroupLevel(gammaLevelOf, parameters.colourSpace.gamma, value, [&groups](quint16 gamma) {
                return std::make_unique<SetColourSpaceGammaCommand>(GROUP_ARRAY_ID, groups, gamma, remoteMergeKey());
            });
        case GroupId::Umbrel:
            return setGroupSwitch(parameters.umbrelEnabled, value, [&groups](bool enabled) {
                return commandResult(
                    std::make_unique<SetUmbrelEnabledCommand>(GROUP_ARRAY_ID, groups, enabled, remoteMergeKey()));
            });
        case GroupId::Overdrive:
            return setGroupSwitch(parameters.overdrive, value, [&groups](bool enabled) {
                // Made without a merge key, like its global counterpart.
                return commandResult(std::make_unique<SetOverdriveEnabledCommand>(GROUP_ARRAY_ID, groups, enabled));
            });
        case GroupId::Calvio:
            // parameters is deliberately not passed on: setCalvio swaps the preset it refers into
            // and looks the block up again.
            return setCalvio(value);
        default:
            return EndPointResult();
        }
    }

    EndPointResult setCalvio(const QVariant &value)
    {
        Archive::ConstObjectPtr holder;
        const ColourPreset *fresh = committedColour(holder);
        // Returns before the members are touched, so after a failed read the later endpoints still
        // work on the earlier preset.
        if (!fresh)
            return statusResult(Code::NoProjectLoaded);
        // The holder and the pointer must change together. The assignment lets go of the old
        // preset, after which the old m_colour may no longer be used.
        m_holder = std::move(holder);
        m_colour = fresh;
        const ColourParameters &parameters = m_colour->parametersFor(m_target.ref);
        // Tested after the swap, so even a refused Calvio leaves the later endpoints comparing
        // with the fresh preset. With Umbrel off at the start, 138 = true applied before 147 =
        // true gets past this line.
        if (!parameters.umbrelEnabled)
            return statusResult(Code::BadOperation, QStringLiteral("Calvio cannot be set while Umbrel is disabled"));
        const Bitvector &groups = m_target.groups;
        return setGroupSwitch(parameters.calvioEnabled, value, [&groups](bool enabled) {
            return commandResult(
                std::make_unique<SetCalvioEnabledCommand>(GROUP_ARRAY_ID, groups, enabled, remoteMergeKey()));
        });
    }

    template<class Command> EndPointResult setGainOf(quint16 stored, const QVariant &value)
    {
        // The template argument names the command and stored the current level, so setGain must
        // hand over both for the same channel.
        return setGroupLevel(gainLevelOf, stored, value, [this](quint16 level) {
            return std::make_unique<Command>(GROUP_ARRAY_ID, m_target.groups, level, remoteMergeKey());
        });
    }

    EndPointResult setGain(EndPointId id, const ColourGains &gains, const QVariant &value)
    {
        // Repeats the gain ids listed in set(). A further gain needs a case in both switches, or
        // it ends in the empty default result.
        switch (id) {
        case GroupId::BlueGain:
            return setGainOf<SetBlueGainCommand>(gains.blue, value);
        case GroupId::GreenGain:
            return setGainOf<SetGreenGainCommand>(gains.green, value);
        case GroupId::IntensityGain:
            return setGainOf<SetIntensityGainCommand>(gains.intensity, value);
        case GroupId::RedGain:
            return setGainOf<SetRedGainCommand>(gains.red, value);
        default:
            return EndPointResult();
        }
    }

    using VeridelSwitch = bool (*)(const Bitvector &, bool, unsigned int);
    using VeridelNumber = bool (*)(const Bitvector &, double, unsigned int);

    EndPointResult veridelSwitch(bool stored, const QVariant &value, VeridelSwitch factory)
    {
        return setGroupSwitch(stored, value, [this, factory](bool enabled) {
            // Unlike the commands for colour and gains, these factories take the short set of id +
            // 1 bits and no array id.
            return pushedResult(factory(m_target.veridelGroups, enabled, remoteMergeKey()));
        });
    }

    // Compared exactly.
    EndPointResult veridelNumber(double stored, const QVariant &value, VeridelNumber factory)
    {
        EndPointResult refusal;
        const std::optional<double> number = doubleOf(value, refusal);
        if (!number)
            return refusal;
        // With 0.5 stored, 0.5 answers Ok and 0.5001 is passed to the factory.
        if (*number == stored)
            return statusResult(Code::Ok);
        return pushedResult(factory(m_target.veridelGroups, *number, remoteMergeKey()));
    }

    EndPointResult setVeridel(EndPointId id, const VeridelParameters &veridel, const QVariant &value)
    {
        // Reached only for a group with its own Veridel block, as set() has checked. The factories
        // are the override forms, which take a set of groups, not the ones that change the
        // defaults.
        switch (id) {
        case GroupId::VeridelEnabled:
            return veridelSwitch(veridel.enabled, value, Veridel::Command::overrideEnabled);
        case GroupId::BalanceEnabled:
            return veridelSwitch(veridel.spectralBalanceEnabled, value,
                                 Veridel::Command::overrideSpectralBalanceEnabled);
        case GroupId::Preference:
            return veridelNumber(veridel.spectralPreference, value, Veridel::Command::overrideSpectralPreference);
        case GroupId::Boost:
            return veridelNumber(veridel.spectralBoost, value, Veridel::Command::overrideSpectralBoost);
        case GroupId::RedBalance:
            return veridelNumber(veridel.redBalance, value, Veridel::Command::overrideRedSpectralBalance);
        case GroupId::GreenBalance:
            return veridelNumber(veridel.greenBalance, value, Veridel::Command::overrideGreenSpectralBalance);
        case GroupId::BlueBalance:
            return veridelNumber(veridel.blueBalance, value, Veridel::Command::overrideBlueSpectralBalance);
        default:
            return EndPointResult();
        }
    }

    // The video properties are read afresh, so that an override switched on earlier in the
    // request counts.
    EndPointResult setStarTracker(EndPointId id, const QVariant &value)
    {
        // Does not depend on m_colour, so it sees current data whether or not Calvio came earlier.
        // With no override at the start, 143 = true followed by 161 = true finds the new entry on
        // the second read.
        const std::optional<StarTrackerState> state = starTrackerOf(m_target.id);
        if (!state)
            return statusResult(Code::NoProjectLoaded);
        const Bitvector &groups = m_target.groups;
        // Handled first because it is the one StarTracker setting that may be changed without an
        // override; below the next check it could never be switched on.
        if (id == GroupId::StarTrackerOverride) {
            return setGroupSwitch(state->overridden, value, [&groups](bool enabled) {
                return pushedResult(HiddenMarker::Command::overrideEnabled(groups, enabled));
            });
        }
        // Answers OperationFailed, where the colour, gains and Veridel kinds answer BadOperation.
        // Sharing one refusal between them would change the code that clients receive.
        if (!state->overridden)
            return statusResult(Code::OperationFailed,
                                QStringLiteral("StarTracker override not enabled for this group"));
        return setGroupSwitch(state->controlsEnabled, value, [&groups](bool enabled) {
            return pushedResult(HiddenMarker::Command::overrideControlsEnabled(groups, enabled));
        });
    }

    // Compared with the stored name, not the one shown for an unnamed group.
    EndPointResult setName(const QVariant &value)
    {
        // canConvert accepts more than strings: a number converts too, so 12 is stored as the name
        // "12".
        if (!value.isValid() || !value.canConvert<QString>())
            return statusResult(Code::BadParameterType);
        const QString name = value.toString();
        // Read at this moment and not taken from the target, so the comparison is with the name as
        // now committed and a group gone since then is reported.
        const std::shared_ptr<const Group> group = committedAs<Group>(m_target.ref);
        if (!group)
            return statusResult(Code::ObjectNotFound, QStringLiteral("Group not found"));
        // An exact, case-sensitive match; neither side is trimmed, and an empty name is treated
        // like any other.
        if (group->name == name)
            return statusResult(Code::Ok);
        return commandResult(std::make_unique<SetGroupNameCommand>(m_target.groups, name));
    }

    // Refers to the GroupTarget in setGroup's frame.
    const GroupTarget &m_target;
    // Owns the preset that m_colour points into, so neither may be replaced without the other.
    Archive::ConstObjectPtr m_holder;
    // Not null: the setter is created only after groupRequest has succeeded, and setCalvio leaves
    // before assigning a null preset.
    const ColourPreset *m_colour;
};

// The group of the key and the committed colour part, kept alive by holder; none with the refusal
// without a project, for a key that names no group, or without the edit preset.
std::optional<GroupTarget> groupRequest(const QVariant &key, Archive::ConstObjectPtr &holder,
                                        const ColourPreset *&colour, TransactionResult &refusal)
{
    // The order of the checks decides the answer: without a project even a bad key reports the
    // missing project, and a bad key is reported before a missing preset.
    if (!isProjectLoaded()) {
        refusal = TransactionResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    std::optional<GroupTarget> target = groupOfKey(key);
    if (!target) {
        refusal = groupNotFound();
        return std::nullopt;
    }
    // Written through the reference parameters. Both stay with the caller, which must keep holder
    // for as long as it uses colour.
    colour = committedColour(holder);
    if (!colour) {
        refusal = TransactionResult(Code::NoProjectLoaded);
        return std::nullopt;
    }
    return target;
}

} // namespace

TransactionResult getGroup(const QVariant &key, const EndPointIdSet &ids)
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = nullptr;
    TransactionResult refusal;
    const std::optional<GroupTarget> target = groupRequest(key, holder, colour, refusal);
    // refusal has been filled in by groupRequest whenever target is empty.
    if (!target)
        return refusal;
    // The lambda borrows both the preset and the target from this frame, so fetchSettings has to
    // be done with it before the return.
    return fetchSettings(ids,
                         [colour, &target](ZentavoEndPointId id) { return getGroupEndPoint(*colour, *target, id); });
}

TransactionResult setGroup(const QVariant &key, const EndPointValueMap &values)
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = nullptr;
    TransactionResult refusal;
    const std::optional<GroupTarget> target = groupRequest(key, holder, colour, refusal);
    if (!target)
        return refusal;
    // The holder is moved in so that setCalvio can replace it. From here on the local colour may
    // go stale, and the preset should be reached through the setter alone.
    GroupSetter setter(*target, std::move(holder), colour);
    // One setter, captured by reference, handles the whole request, so a preset read again for
    // Calvio carries over to the values after it.
    return applySettings(values,
                         [&setter](ZentavoEndPointId id, const QVariant &value) { return setter.set(id, value); });
}

} // namespace RemoteApi
