/*
 * Edits the live-control profile, a single settings object, and keeps the array of live-control
 * values in line with it. The commands check the committed profile in prepare and change the
 * pending one when they run. Small edits swap one stored value with the profile, so the same code
 * serves undo and redo; protocol and template changes keep the whole former profile and exchange
 * it. Those two also end in syncLiveControlValues, which reads the pending profile and so has to
 * come after the edit. Group and video input assignments remember the former target of each
 * parameter and consult LiveControlTracker for conflicts.
 */
#include "commands/LiveControlCommands.h"

#include "command_helpers/FixtureSetSnapshot.h"

#include "live_control/LiveControlTracker.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ArrayEditIterator.h"
#include "vortan_core/Log.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The undo texts are named arrays because they serve as template arguments of translatedUndoText,
// which a string literal cannot do.
constexpr char ControlsEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Controls Enabled");
constexpr char UniverseText[] = QT_TRANSLATE_NOOP("QObject", "Set Control Universe");
constexpr char StartAddressText[] = QT_TRANSLATE_NOOP("QObject", "Set Control Start Address");
constexpr char ProtocolText[] = QT_TRANSLATE_NOOP("QObject", "Set Control Protocol");
constexpr char ProfileText[] = QT_TRANSLATE_NOOP("QObject", "Set Control Profile");
constexpr char GroupText[] = QT_TRANSLATE_NOOP("QObject", "Set Control Group");
constexpr char VideoInputText[] = QT_TRANSLATE_NOOP("QObject", "Set Control Video Input");
constexpr char MinimumText[] = QT_TRANSLATE_NOOP("QObject", "Set Control Minimum");
constexpr char MaximumText[] = QT_TRANSLATE_NOOP("QObject", "Set Control Maximum");
// The two "already assigned" texts are no undo texts: prepare translates them itself and sets them
// as the error of a refused assignment.
constexpr char GroupTakenText[] =
    QT_TRANSLATE_NOOP("QObject", "Properties of the group are already assigned to a control.");
constexpr char VideoInputTakenText[] =
    QT_TRANSLATE_NOOP("QObject", "Properties of the video input are already assigned to a control.");

constexpr quint32 SacnProtocol = 3;

// The caller supplies the holder and has to keep it alive for as long as it uses the returned
// pointer. The result is null when there is no such profile, which callers test.
const LiveControlProfile *committedProfile(Archive::ConstObjectPtr &holder)
{
    return committedSettings<LiveControlProfile>(liveControlProfileRef, holder);
}

// Returns a reference and so has no way to report a missing profile; the commands establish in
// prepare that there is one. The holder must outlive the reference.
LiveControlProfile &editedProfile(Archive::ObjectPtr &holder)
{
    return editedSettings<LiveControlProfile>(liveControlProfileRef, holder);
}

// Whether every index names a parameter of the profile (an index from a remote client or a stale
// table row may not).
bool areParameters(const LiveControlProfile &profile, const std::vector<unsigned int> &indices)
{
    // The count is cast to unsigned, so that both sides compare as unsigned. An empty list passes,
    // which is why prepare turns it away beforehand.
    return std::all_of(indices.begin(), indices.end(),
                       [&](unsigned int index) { return index < unsigned(profile.parameterCount()); });
}

// The profile takes signed indices. Call it after areParameters, which bounds each index by the
// parameter count, so that the conversion cannot turn a huge index negative.
std::vector<int> asIndices(const std::vector<unsigned int> &indices)
{
    return std::vector<int>(indices.begin(), indices.end());
}

// The key is stored twice, in the profile and in the value object whose id is the parameter index,
// and both must agree.
void setLiveControlVideoInput(LiveControlProfile &profile, const std::vector<unsigned int> &indices,
                              const VideoInputKey &key)
{
    profile.setChannelVideoInputs(asIndices(indices), key);
    for (unsigned int index : indices) {
        // Looks before opening: a parameter without a value object is passed over, and its key
        // then stands in the profile alone.
        if (!Archive::getPendingObject(LIVE_CONTROL_ARRAY_ID, index).as<LiveControlValue>())
            continue;
        Archive::ObjectPtr holder = Archive::editObject(LIVE_CONTROL_ARRAY_ID, index);
        if (auto *value = holder.as<LiveControlValue>())
            value->videoInputKey = key;
    }
}

} // namespace

// Refreshes the values that have a parameter, removes those beyond the last one and creates the
// missing ones. With three parameters and values under ids 0, 1 and 5, the values 0 and 1 are
// refreshed, 5 is removed and 2 is created.
void syncLiveControlValues()
{
    const Archive::ConstObjectPtr holder = Archive::getPendingObject(liveControlProfileRef);
    const auto *profile = holder.as<LiveControlProfile>();
    // Without a profile the count is 0, so every value falls into the removal branch below and the
    // null profile is not dereferenced.
    const int count = profile ? profile->parameterCount() : 0;
    // The value of parameter i lives under id i, as the group helpers and the engine look it up.
    std::vector<bool> present(size_t(count), false);
    // Collected first and removed after the loop, so that the array does not shrink under the
    // iterator.
    std::vector<Archive::ConstObjectPtr> beyond;
    for (Archive::ArrayEditIterator values(LIVE_CONTROL_ARRAY_ID); values.next();) {
        const Archive::ObjectId id = values.id();
        if (id >= Archive::ObjectId(count)) {
            beyond.push_back(values.object());
            continue;
        }
        const Archive::ObjectPtr edited = values.edit();
        if (auto *value = edited.as<LiveControlValue>()) {
            value->assignFromProfile(*profile, int(id));
            present[id] = true;
        }
    }
    for (const Archive::ConstObjectPtr &value : beyond)
        Archive::removeObject(LIVE_CONTROL_ARRAY_ID, value);
    for (int index = 0; index < count; ++index) {
        if (present[size_t(index)])
            continue;
        auto value = std::make_shared<LiveControlValue>();
        value->assignFromProfile(*profile, index);
        // The id is set before the call, where a new layer passes INVALID_OBJECT to be given one:
        // a value has to sit under the index of its parameter.
        Archive::ObjectId id = Archive::ObjectId(index);
        Archive::addObject(LIVE_CONTROL_ARRAY_ID, id, Archive::ObjectPtr(value));
    }
}

// Reads the committed profile, so an edit shows up in the tracker only when this runs after its
// commit. Without a profile the tracker is emptied, as its old entries would still count as taken
// controls when a group or video input is assigned.
void rebuildLiveControlTracker()
{
    Archive::ConstObjectPtr holder;
    if (const LiveControlProfile *profile = committedProfile(holder))
        LiveControlTracker::instance().rebuildFromProfile(*profile);
    else
        LiveControlTracker::instance().clearControls();
}

SetLiveControlEnabledCommand::SetLiveControlEnabledCommand(bool enabled, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<ControlsEnabledText>, liveControlProfileRef, &LiveControlProfile::enabled,
                           enabled, parent)
{ }

SetLiveControlUniverseCommand::SetLiveControlUniverseCommand(unsigned short universe, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<UniverseText>, liveControlProfileRef, &LiveControlProfile::universe,
                           universe, parent)
{ }

// Not a plain field edit like enabled and universe: the profile may reject a start address at
// which its parameters do not fit the frame, so this command has its own check and exchange.
SetLiveControlStartAddressCommand::SetLiveControlStartAddressCommand(unsigned short startAddress, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<StartAddressText>, parent), m_startAddress(startAddress)
{ }

bool SetLiveControlStartAddressCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const LiveControlProfile *profile = committedProfile(holder);
    return profile && profile->startAddress() != m_startAddress && profile->fitsChannelFrame(m_startAddress);
}

void SetLiveControlStartAddressCommand::exchange()
{
    Archive::ObjectPtr holder;
    LiveControlProfile &profile = editedProfile(holder);
    const quint16 previous = profile.startAddress();
    // prepare tested the fit against the committed profile, while this runs on the pending one, at
    // every undo and redo. The throw comes before m_startAddress is overwritten, so the command
    // still holds its value.
    if (!profile.setStartAddress(m_startAddress))
        throw Archive::archive_exception(Archive::SwapError, Archive::CURRENT_DATABASE, liveControlProfileRef.arrayId,
                                         liveControlProfileRef.objectId);
    m_startAddress = previous;
}

SetLiveControlProfileProtocolCommand::SetLiveControlProfileProtocolCommand(unsigned int protocol, QUndoCommand *parent)
    : LiveControlAssignmentCommand(translatedUndoText<ProtocolText>, parent), m_protocol(protocol)
{ }

bool SetLiveControlProfileProtocolCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const LiveControlProfile *profile = committedProfile(holder);
    if (!profile)
        return false;
    // Protocol 0 does not go together with enabled controls, so switching them off becomes part of
    // the same undo step.
    if (m_protocol == 0 && profile->enabled)
        m_enableDecision = SwitchOff;
    return m_protocol != profile->protocol;
}

// Serves undo as well as redo. Only the first run edits field by field; each later one exchanges
// the whole profile with the kept one, which brings back protocol, universe and enabled flag
// together.
void SetLiveControlProfileProtocolCommand::apply()
{
    if (lastAction() == NoActionYet) {
        m_keptProfile = Archive::getObject(liveControlProfileRef);
        Archive::ObjectPtr holder;
        LiveControlProfile &profile = editedProfile(holder);
        profile.protocol = m_protocol;
        // sACN numbers its universes from 1, so 0 would name none; the other protocols start at 0.
        // The former universe survives only in the kept profile.
        profile.universe = m_protocol == SacnProtocol ? 1 : 0;
        if (m_enableDecision != Leave) {
            // The decision is replaced by the state it overwrote: SwitchOff on an enabled profile
            // writes false and leaves SwitchOn.
            const bool wasEnabled = profile.enabled;
            profile.enabled = m_enableDecision == SwitchOn;
            m_enableDecision = wasEnabled ? SwitchOn : SwitchOff;
        }
    } else {
        exchangeSettingsObject(liveControlProfileRef, m_keptProfile);
    }
    syncLiveControlValues();
}

// Takes its own copy of the template. The offset asked for the index just past the last parameter
// is the total number of channels, and prepare and apply rely on that figure.
SetLiveControlProfileCommand::SetLiveControlProfileCommand(const LiveControlProfileTemplate &profileTemplate,
                                                           QUndoCommand *parent)
    : LiveControlAssignmentCommand(translatedUndoText<ProfileText>, parent), m_template(profileTemplate)
{
    // The channel count is the template's own, whatever cache it arrived with.
    m_template.channelCountCache = m_template.channelOffset(m_template.parameterCount());
}

// A refusal for size leaves a line in the log but sets no error text. The current template is not
// compared, so choosing the same one again still makes an undo step.
bool SetLiveControlProfileCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    if (!committedProfile(holder))
        return false;
    // Templates come from files: one whose parameters cannot all begin inside the frame even at
    // channel 0 could not be received at all.
    if (!m_template.fitsChannelFrame(0)) {
        logMessage(LogPriorities::Warning,
                   "Live-control template \"%s\" refused: its %d channels do not fit the %d-channel DMX frame",
                   qUtf8Printable(m_template.name), m_template.channelCountCache,
                   LiveControlProfileTemplate::ChannelFrameSize);
        return false;
    }
    return true;
}

void SetLiveControlProfileCommand::apply()
{
    if (lastAction() == NoActionYet) {
        // Taken before the edit, so undo also brings back the start address and the enabled flag,
        // both of which a new template can change.
        m_keptProfile = Archive::getObject(liveControlProfileRef);
        Archive::ObjectPtr holder;
        LiveControlProfile &profile = editedProfile(holder);
        const int channels = m_template.channelCountCache;
        int startAddress = profile.startAddress();
        // Moves the start down just far enough for the channels to end with the frame. In a frame
        // of 512, a start of 500 with 20 channels becomes 492.
        if (startAddress + channels > LiveControlProfileTemplate::ChannelFrameSize) {
            startAddress = LiveControlProfileTemplate::ChannelFrameSize - channels;
            // Still possible after prepare, which only asks that each parameter begins inside the
            // frame: a last parameter that reaches past the end can make the total larger than the
            // frame.
            if (startAddress < 0) {
                logMessage(LogPriorities::Warning,
                           "Live-control template \"%s\" has %d channels, more than the DMX frame: it starts at 0",
                           qUtf8Printable(m_template.name), channels);
                startAddress = 0;
            }
        }
        // Through an empty template, so that neither the old nor the new one has to fit the other
        // one's start address.
        profile.setTemplate(LiveControlProfileTemplate());
        profile.setStartAddress(quint16(startAddress));
        // Checks the fit against the start address set just before, so that address has to be in
        // place first.
        if (!profile.setTemplate(m_template))
            throw Archive::archive_exception(Archive::SwapError, Archive::CURRENT_DATABASE,
                                             liveControlProfileRef.arrayId, liveControlProfileRef.objectId);
        // Without parameters there is nothing to control, so the controls are switched off as
        // well. Undo restores the flag along with the rest of the profile.
        if (m_template.parameters.empty())
            profile.enabled = false;
    } else {
        exchangeSettingsObject(liveControlProfileRef, m_keptProfile);
    }
    syncLiveControlValues();
}

namespace {

// What differs between the group and the video input assignments.
template<class Target> struct AssignmentTarget;

// The primary template has no body, so a further target type does not compile until it gets its
// own specialisation with a text, a reader, a writer and the set of controls already taken.
template<> struct AssignmentTarget<quint32>
{
    static constexpr const char *TakenText = GroupTakenText;
    static quint32 of(const LiveControlProfile &profile, unsigned int index)
    {
        return profile.channelGroup(int(index));
    }
    static void assign(LiveControlProfile &profile, const std::vector<unsigned int> &indices, quint32 groupId)
    {
        setLiveControlGroup(profile, indices, groupId);
    }
    static quint32 controls(quint32 groupId)
    {
        // NoGroup reports no taken controls, so taking parameters out of their group cannot be
        // refused as a conflict.
        return groupId == LiveControlProfile::NoGroup ? 0 : LiveControlTracker::instance().groupControls(groupId);
    }
};

template<> struct AssignmentTarget<VideoInputKey>
{
    static constexpr const char *TakenText = VideoInputTakenText;
    static VideoInputKey of(const LiveControlProfile &profile, unsigned int index)
    {
        return profile.channelVideoInput(int(index));
    }
    static void assign(LiveControlProfile &profile, const std::vector<unsigned int> &indices, const VideoInputKey &key)
    {
        setLiveControlVideoInput(profile, indices, key);
    }
    static quint32 controls(const VideoInputKey &key) { return LiveControlTracker::instance().videoInputControls(key); }
};

} // namespace

template<class Target>
SetLiveControlTargetCommand<Target>::SetLiveControlTargetCommand(const TextProvider &textProvider,
                                                                 const std::vector<unsigned int> &indices,
                                                                 const Target &target, QUndoCommand *parent)
    : LiveControlAssignmentCommand(textProvider, parent), m_indices(indices), m_target(target)
{ }

template<class Target> bool SetLiveControlTargetCommand<Target>::prepare()
{
    // Has to come first: front() below needs at least one element.
    if (m_indices.empty())
        return false;
    Archive::ConstObjectPtr holder;
    const LiveControlProfile *profile = committedProfile(holder);
    if (!profile || !areParameters(*profile, m_indices))
        return false;
    if (AssignmentTarget<Target>::of(*profile, m_indices.front()) == m_target)
        return false;
    // Both sides are bit sets of controlled properties, and a shared bit means that a second
    // control would drive the same property of the target. Parameters with 0110 against a target
    // with 0100 share a bit and are refused; 0011 against 0100 shares none and passes.
    const quint32 operations = profile->parameterCodeSet(asIndices(m_indices));
    if (operations & AssignmentTarget<Target>::controls(m_target)) {
        setError(QCoreApplication::translate("QObject", AssignmentTarget<Target>::TakenText));
        return false;
    }
    return true;
}

template<class Target> void SetLiveControlTargetCommand<Target>::redoApply()
{
    Archive::ObjectPtr holder;
    LiveControlProfile &profile = editedProfile(holder);
    // Emptied because each redo records anew. All former targets are read before the first write,
    // in the order of m_indices, so that m_previous[i] belongs to m_indices[i].
    m_previous.clear();
    for (unsigned int index : m_indices)
        m_previous.push_back(AssignmentTarget<Target>::of(profile, index));
    AssignmentTarget<Target>::assign(profile, m_indices, m_target);
}

// Redo gives all parameters one target in a single call; here each may have had a different one,
// so they are assigned one at a time.
template<class Target> void SetLiveControlTargetCommand<Target>::undoApply()
{
    Archive::ObjectPtr holder;
    LiveControlProfile &profile = editedProfile(holder);
    // Backwards, so that an index listed twice ends with the target it had first.
    for (size_t i = m_indices.size(); i-- > 0;)
        AssignmentTarget<Target>::assign(profile, {m_indices[i]}, m_previous[i]);
}

// The member definitions are in this source file, so other files can link only against the
// instantiations listed here. A new target type needs a line of its own.
template class SetLiveControlTargetCommand<quint32>;
template class SetLiveControlTargetCommand<VideoInputKey>;

SetLiveControlGroupCommand::SetLiveControlGroupCommand(const std::vector<unsigned int> &indices, unsigned int groupId,
                                                       QUndoCommand *parent)
    : SetLiveControlTargetCommand(translatedUndoText<GroupText>, indices, groupId, parent)
{ }

SetLiveControlVideoInputCommand::SetLiveControlVideoInputCommand(const std::vector<unsigned int> &indices,
                                                                 const VideoInputKey &key, QUndoCommand *parent)
    : SetLiveControlTargetCommand(translatedUndoText<VideoInputText>, indices, key, parent)
{ }

SetLiveControlLimitCommand::SetLiveControlLimitCommand(const TextProvider &textProvider, Limit limit, quint8 index,
                                                       qint16 value, QUndoCommand *parent)
    : ArchiveCommand(textProvider, parent), m_limit(limit), m_index(index), m_value(value)
{ }

// Only the index is checked. A limit equal to the present one is accepted and still makes an undo
// step.
bool SetLiveControlLimitCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const LiveControlProfile *profile = committedProfile(holder);
    return profile && m_index < profile->parameterCount();
}

void SetLiveControlLimitCommand::exchange()
{
    Archive::ObjectPtr holder;
    LiveControlProfile &profile = editedProfile(holder);
    // Checked again because this also runs on undo and redo, against the pending profile, whereas
    // prepare saw the committed one.
    if (m_index >= profile.parameterCount())
        throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, liveControlProfileRef.arrayId,
                                         liveControlProfileRef.objectId);
    // The stored value and the limit change places. With a minimum of 0 and a stored 10, the
    // profile is given 10 and the command keeps 0, which the next run hands back.
    if (m_limit == Limit::Minimum) {
        const qint16 previous = profile.minimum(m_index);
        profile.setMinimum(m_index, m_value);
        m_value = previous;
    } else {
        const qint16 previous = profile.maximum(m_index);
        profile.setMaximum(m_index, m_value);
        m_value = previous;
    }
}

// This command and the maximum one only choose the undo text and the limit; the check and the
// exchange are those of the base.
SetLiveControlMinimumCommand::SetLiveControlMinimumCommand(unsigned char index, short minimum, QUndoCommand *parent)
    : SetLiveControlLimitCommand(translatedUndoText<MinimumText>, Limit::Minimum, index, minimum, parent)
{ }

SetLiveControlMaximumCommand::SetLiveControlMaximumCommand(unsigned char index, short maximum, QUndoCommand *parent)
    : SetLiveControlLimitCommand(translatedUndoText<MaximumText>, Limit::Maximum, index, maximum, parent)
{ }
