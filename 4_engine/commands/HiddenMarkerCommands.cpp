/*
 * Changes the hidden-marker settings in the video properties, either the global set or the
 * override sets of single groups, as undoable steps. Commands keep a map from key to value, where
 * the key picks the set and, for single settings, a selector picks the field inside it; applying
 * swaps the map's values with the stored ones. The functions at the end are the entry points: they
 * check the input where needed, choose the undo text and selector, and pass the finished command
 * to executeCommand. Setting a field or resetting controls does not create an override set, so a
 * group must have one before these steps can reach it.
 */
#include "commands/HiddenMarkerCommands.h"

#include "commands/CommandExecutor.h"

#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

namespace {

using Field = HiddenMarkerParamSelector::Field;
using Kind = HiddenMarkerParamSelector::Kind;

// The set an entry's key names: the global set, a group's override set, or null.
HiddenMarkerParameters *targetSet(VideoProperties &video, quint32 key)
{
    // The global key is tested first and so is not looked up among the group overrides. For a
    // group without an override the result is null, and the callers skip that entry.
    if (key == HiddenMarker::GlobalKey)
        return &video.hiddenMarkers;
    const auto found = video.hiddenMarkerOverrides.find(key);
    return found == video.hiddenMarkerOverrides.end() ? nullptr : &found->second;
}

// The pointer leads into the object that holder keeps, so holder has to outlive its use. Null when
// there are no video properties.
const VideoProperties *committedVideo(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(videoPropertiesRef);
    return holder.as<VideoProperties>();
}

// Counterpart of committedVideo for writing: changes go through this pointer while holder keeps
// the edited object.
VideoProperties *editedVideo(Archive::ObjectPtr &holder)
{
    holder = Archive::editObject(videoPropertiesRef);
    return holder.as<VideoProperties>();
}

// The field of the controls (RedSpy or one StarTracker colour).
template<class T> T *controlsField(HiddenMarkerParameters::CommonControls &controls, Field field)
{
    // The value type picks the branch at compile time and the field is compared at run time, so a
    // pair that does not belong together gives null instead of a wrongly typed pointer. A double
    // with MarkerSize, for instance, ends in null.
    if constexpr (std::is_same_v<T, bool>)
        return field == Field::ControlsEnabled ? &controls.enabled : nullptr;
    else if constexpr (std::is_same_v<T, double>)
        return field == Field::TrackerDistance ? &controls.trackerDistance : nullptr;
    else if constexpr (std::is_same_v<T, int>)
        return field == Field::MarkerSize ? &controls.markerSize
            : field == Field::MarkerGain  ? &controls.markerGain
                                          : nullptr;
    else if constexpr (std::is_same_v<T, unsigned short>)
        return field == Field::MarkerSeed ? &controls.markerSeed : nullptr;
    else
        return nullptr;
}

// Works like controlsField for the settings that lie directly in the set. ControlsEnabled exists
// on both levels, here for the whole set and there for one tracker's controls; the selector's kind
// decides which is meant.
template<class T> T *setField(HiddenMarkerParameters &parameters, Field field)
{
    if constexpr (std::is_same_v<T, HiddenMarker::MarkersMode>)
        return field == Field::MarkersMode ? &parameters.markersMode : nullptr;
    else if constexpr (std::is_same_v<T, Vortan::ScaleMode>)
        return field == Field::ScalingMode ? &parameters.scalingMode : nullptr;
    else if constexpr (std::is_same_v<T, CustomMarkersImage>)
        return field == Field::ImageFile ? &parameters.imageFile : nullptr;
    else if constexpr (std::is_same_v<T, Bitvector>)
        return field == Field::OutputFrames ? &parameters.outputFrames : nullptr;
    else if constexpr (std::is_same_v<T, int>)
        return field == Field::BackgroundGain ? &parameters.backgroundGain : nullptr;
    else if constexpr (std::is_same_v<T, bool>) {
        // Several settings share the type bool, so the field alone tells them apart.
        switch (field) {
        case Field::ControlsEnabled:
            return &parameters.controlsEnabled;
        case Field::BlackoutHidesMarkers:
            return &parameters.blackoutHidesMarkers;
        case Field::ClosedShutterMarkers:
            return &parameters.closedShutterMarkers;
        default:
            return nullptr;
        }
    } else
        return nullptr;
}

} // namespace

// These colours are the ones used as indexes into the StarTracker controls and the custom gains,
// so this test has to come before either array is accessed.
bool isHiddenMarkerColour(Colour colour)
{
    return colour == Colour::Red || colour == Colour::Green || colour == Colour::Blue;
}

// Turns a selector into the address of the field inside the given set, or null when kind, field,
// colour and value type do not fit together. prepare and apply both go through here, so they agree
// on which entries can be written. The pointer is valid as long as the set is.
template<class T> T *hiddenMarkerField(HiddenMarkerParameters &parameters, const HiddenMarkerParamSelector &selector)
{
    switch (selector.kind) {
    case Kind::ParameterSet:
        return setField<T>(parameters, selector.field);
    case Kind::RedSpy:
        return controlsField<T>(parameters.redSpy, selector.field);
    case Kind::StarTrackerColour:
        // Must stay ahead of the array access below, which uses the colour as an index without a
        // further check.
        if (!isHiddenMarkerColour(selector.colour))
            return nullptr;
        return controlsField<T>(parameters.starTracker[size_t(selector.colour)], selector.field);
    case Kind::CustomColourGain:
        // The compile-time test keeps the return of an int pointer out of the instantiations for
        // other value types, where it would not compile.
        if constexpr (std::is_same_v<T, int>) {
            if (isHiddenMarkerColour(selector.colour) && selector.field == Field::Gain)
                return &parameters.customMarkerColourGain[size_t(selector.colour)];
        }
        return nullptr;
    }
    // Reached when kind holds a value outside the listed ones.
    return nullptr;
}

template<class T>
SetHiddenMarkerParamCommand<T>::SetHiddenMarkerParamCommand(const TextProvider &text, const T &value,
                                                            const HiddenMarkerParamSelector &selector)
    : ArchiveCommand(text), m_selector(selector)
{
    // The single entry under the global key also marks the command as a global step, which
    // mergeWith tests for.
    m_values.emplace(HiddenMarker::GlobalKey, value);
}

template<class T>
SetHiddenMarkerParamCommand<T>::SetHiddenMarkerParamCommand(const TextProvider &text, const Bitvector &groupIds,
                                                            const T &value, const HiddenMarkerParamSelector &selector)
    : ArchiveCommand(text), m_selector(selector)
{
    // No group is looked up here; prepare and apply pass over those that have no override set.
    for (uint32_t groupId : groupIds)
        m_values.emplace(groupId, value);
}

// Joins steps on the same field even when their groups differ, so the merged step covers the
// groups of both.
template<class T> bool SetHiddenMarkerParamCommand<T>::mergeWith(const QUndoCommand *other)
{
    // The cast includes the value type, so commands for different types do not merge.
    const auto *newer = dynamic_cast<const SetHiddenMarkerParamCommand *>(other);
    if (!newer || newer->m_selector != m_selector)
        return false;
    // A step on the global set and one on group overrides stay separate, as one undo text could
    // not describe both.
    if ((m_values.count(HiddenMarker::GlobalKey) != 0) != (newer->m_values.count(HiddenMarker::GlobalKey) != 0))
        return false;
    // The undo stack drops the newer command after the merge; its entries are not used again.
    auto &newerValues = const_cast<SetHiddenMarkerParamCommand *>(newer)->m_values;
    // For a key in both maps try_emplace keeps this command's value, the one from before the first
    // step, and leaves the newer value unmoved. With {1: 5} here and {1: 8, 2: 3} in the newer
    // command the result is {1: 5, 2: 3}, so undo gives group 1 its 5 and group 2 its 3.
    for (auto &[key, value] : newerValues)
        m_values.try_emplace(key, std::move(value));
    return true;
}

// Lets the command through as soon as one reachable field differs from its recorded value. Entries
// that already match may stay in the map, since swapping equal values changes nothing.
template<class T> bool SetHiddenMarkerParamCommand<T>::prepare()
{
    Archive::ConstObjectPtr holder;
    const VideoProperties *video = committedVideo(holder);
    if (!video)
        return false;
    for (const auto &[key, value] : m_values) {
        // targetSet takes a mutable object because apply shares it. The committed project must not
        // be changed here, so the result is held as a pointer to const and only read.
        const HiddenMarkerParameters *target = targetSet(const_cast<VideoProperties &>(*video), key);
        if (!target)
            continue;
        const T *field = hiddenMarkerField<T>(*target, m_selector);
        if (field && !(*field == value))
            return true;
    }
    return false;
}

// Exchanges values in place, so a second run restores what the first one replaced. Without video
// properties nothing is exchanged and the map stays as it is.
template<class T> void SetHiddenMarkerParamCommand<T>::apply()
{
    Archive::ObjectPtr holder;
    VideoProperties *video = editedVideo(holder);
    if (!video)
        return;
    for (auto &[key, value] : m_values) {
        HiddenMarkerParameters *target = targetSet(*video, key);
        // The entry keeps its value, so it can still be written by a later run if the group has
        // its override set again.
        if (!target)
            continue;
        if (T *field = hiddenMarkerField<T>(*target, m_selector)) {
            using std::swap;
            // The unqualified call picks a swap that the value type brings along and falls back to
            // std::swap.
            swap(*field, value);
        }
    }
}

// The member functions are defined in this source file, so other files can link only against the
// types instantiated here. A new value type needs a line here and a branch in setField or
// controlsField; without the branch each lookup gives null and prepare refuses.
template class SetHiddenMarkerParamCommand<HiddenMarker::MarkersMode>;
template class SetHiddenMarkerParamCommand<Vortan::ScaleMode>;
template class SetHiddenMarkerParamCommand<CustomMarkersImage>;
template class SetHiddenMarkerParamCommand<bool>;
template class SetHiddenMarkerParamCommand<Bitvector>;
template class SetHiddenMarkerParamCommand<int>;
template class SetHiddenMarkerParamCommand<double>;
template class SetHiddenMarkerParamCommand<unsigned short>;

namespace {

constexpr char EnableOverrideText[] = QT_TRANSLATE_NOOP("QObject", "Enable Hidden Markers Override");
constexpr char DisableOverrideText[] = QT_TRANSLATE_NOOP("QObject", "Disable Hidden Markers Override");
constexpr char ResetGlobalText[] = QT_TRANSLATE_NOOP("QObject", "Reset Hidden Markers Controls");
constexpr char ResetGroupsText[] = QT_TRANSLATE_NOOP("QObject", "Reset Override Hidden Markers Controls");

} // namespace

HiddenMarkerOverrideEnabledCommand::HiddenMarkerOverrideEnabledCommand(const Bitvector &groupIds, bool enable)
    : ArchiveCommand(enable ? translatedUndoText<EnableOverrideText> : translatedUndoText<DisableOverrideText>),
      m_change(groupIds, enable)
{
    // Group ids have to lie below GroupCapacity, so the set and the saved parameters are both cut
    // to that range and stay in step with each other.
    m_change.groups.resize(HiddenMarker::GroupCapacity);
    for (auto it = m_change.saved.begin(); it != m_change.saved.end();)
        it = it->first >= HiddenMarker::GroupCapacity ? m_change.saved.erase(it) : std::next(it);
}

// Steps join only when both enable or both disable. Groups {1, 2} and {2, 3} become {1, 2, 3}.
bool HiddenMarkerOverrideEnabledCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const HiddenMarkerOverrideEnabledCommand *>(other);
    if (!newer || newer->m_change.enable != m_change.enable)
        return false;
    m_change.groups |= newer->m_change.groups;
    // Parameters saved by this command win over the newer ones for the same group, because they
    // come from the earlier state.
    for (const auto &[groupId, parameters] : newer->m_change.saved)
        m_change.saved.try_emplace(groupId, parameters);
    return true;
}

bool HiddenMarkerOverrideEnabledCommand::prepare()
{
    // Looks only at the groups left after the cut to capacity, not at whether their overrides are
    // already on or off.
    return m_change.groups.any();
}

void HiddenMarkerOverrideEnabledCommand::apply()
{
    // The direction matters here, unlike in the commands that swap values, so it is read from
    // lastAction. The change is moved into the helper and replaced by what it returns, which the
    // next run then starts from.
    m_change = HiddenMarkerOverrideChange::apply(std::move(m_change), lastAction() == LastActionRedo);
}

ResetHiddenMarkerControlsCommand::ResetHiddenMarkerControlsCommand()
    : ArchiveCommand(translatedUndoText<ResetGlobalText>)
{
    // A default-constructed set stands for the reset state; apply swaps it in whole and keeps the
    // former settings in the map.
    m_values.emplace(HiddenMarker::GlobalKey, HiddenMarkerParameters());
}

ResetHiddenMarkerControlsCommand::ResetHiddenMarkerControlsCommand(const Bitvector &groupIds)
    : ArchiveCommand(translatedUndoText<ResetGroupsText>)
{
    // Each group gets its own default set, since each entry later receives that group's former
    // settings.
    for (uint32_t groupId : groupIds)
        m_values.emplace(groupId, HiddenMarkerParameters());
}

bool ResetHiddenMarkerControlsCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const ResetHiddenMarkerControlsCommand *>(other);
    if (!newer)
        return false;
    // Same rule as for single settings: a global reset and a reset of overrides do not join.
    if ((m_values.count(HiddenMarker::GlobalKey) != 0) != (newer->m_values.count(HiddenMarker::GlobalKey) != 0))
        return false;
    // Settings already held here must win. After two resets of group 1 this map holds its original
    // settings and the newer one the defaults from the first reset, so taking the newer entry
    // would lose the originals.
    for (const auto &[key, parameters] : newer->m_values)
        m_values.try_emplace(key, parameters);
    return true;
}

void ResetHiddenMarkerControlsCommand::apply()
{
    Archive::ObjectPtr holder;
    VideoProperties *video = editedVideo(holder);
    if (!video)
        return;
    for (auto &[key, parameters] : m_values) {
        // The complete set changes hands, so undo brings back every field at once, including the
        // image and the colour gains.
        if (HiddenMarkerParameters *target = targetSet(*video, key))
            std::swap(*target, parameters);
    }
}

namespace HiddenMarker::Command {
namespace {

using TextProvider = ArchiveCommand::TextProvider;

// The parameter converts the pointer to a derived command into the base pointer that
// executeCommand is given, so callers can pass the result of make_unique directly.
bool run(std::unique_ptr<ArchiveCommand> command)
{
    return executeCommand(command);
}

// The value's type is deduced and selects the command template, so it has to match the field's
// type exactly. A mismatch compiles but finds no field, and prepare refuses.
template<class T> bool setGlobal(const TextProvider &text, const T &value, const HiddenMarkerParamSelector &selector)
{
    return run(std::make_unique<SetHiddenMarkerParamCommand<T>>(text, value, selector));
}

// Same as setGlobal with one entry per group. If none of the groups has an override set, prepare
// refuses.
template<class T>
bool setGroups(const TextProvider &text, const Bitvector &groupIds, const T &value,
               const HiddenMarkerParamSelector &selector)
{
    return run(std::make_unique<SetHiddenMarkerParamCommand<T>>(text, groupIds, value, selector));
}

// The text with the colour's display name in place of %1, translated at every call.
template<const char *Text> TextProvider colourText(Colour colour)
{
    // The colour is captured by value because the provider is called after this function has
    // returned.
    return [colour] { return QCoreApplication::translate("QObject", Text).arg(colourChannelName(colour)); };
}

// An image that lacks either its name or its data counts as cleared. This decides only the undo
// text; the value is passed on unchanged.
bool clearsImage(const CustomMarkersImage &image)
{
    return image.name.isEmpty() || image.data.isEmpty();
}

// Defines each text as a named array, the form in which translatedUndoText and colourText can take
// it as a template argument.
#define HM_TEXT(name, text) constexpr char name[] = QT_TRANSLATE_NOOP("QObject", text)
HM_TEXT(SetMarkersModeText, "Set Hidden Markers Markers mode");
HM_TEXT(OverrideMarkersModeText, "Override Hidden Markers Markers mode");
HM_TEXT(SetScalingModeText, "Set custom Markers scaling mode");
HM_TEXT(OverrideScalingModeText, "Override custom Markers scaling mode");
HM_TEXT(SetImageText, "Set custom markers image file");
HM_TEXT(ClearImageText, "Clear custom markers image file");
HM_TEXT(OverrideImageText, "Override custom Markers image file");
HM_TEXT(OverrideClearImageText, "Override clear custom Markers image file");
HM_TEXT(SetEnabledText, "Set Hidden Markers Enabled");
HM_TEXT(OverrideEnabledText, "Override Hidden Markers Enabled");
HM_TEXT(SetOutputFramesText, "Set Hidden Markers Output Frames");
HM_TEXT(OverrideOutputFramesText, "Override Hidden Markers Output Frames");
HM_TEXT(SetBackgroundGainText, "Set Hidden Markers Background Gain");
HM_TEXT(OverrideBackgroundGainText, "Override Hidden Markers Background Gain");
HM_TEXT(SetBlackoutText, "Set Blackout Affects Hidden Markers Markers");
HM_TEXT(OverrideBlackoutText, "Override Blackout Affects Hidden Markers Markers");
HM_TEXT(SetClosedShutterText, "Set Markers Appear Only When Shutter Closed");
HM_TEXT(OverrideClosedShutterText, "Override Markers Only Shown When Camera Shutter Closed");
HM_TEXT(SetRedSpyDistanceText, "Set RedSpy Tracker Distance");
HM_TEXT(OverrideRedSpyDistanceText, "Override RedSpy Tracker Distance");
HM_TEXT(SetRedSpySizeText, "Set RedSpy Marker Size Scaler");
HM_TEXT(OverrideRedSpySizeText, "Override RedSpy Marker Size Scaler");
HM_TEXT(SetRedSpyGainText, "Set RedSpy Marker Gain");
HM_TEXT(OverrideRedSpyGainText, "Override RedSpy Marker Gain");
HM_TEXT(SetRedSpySeedText, "Set RedSpy Marker Seed");
HM_TEXT(OverrideRedSpySeedText, "Override RedSpy Marker Seed");
// The texts from here on contain %1 and therefore go through colourText, which fills in the
// colour's name.
HM_TEXT(SetStarEnabledText, "Set StarTracker %1 Controls Enabled");
HM_TEXT(OverrideStarEnabledText, "Override StarTracker %1 Controls Enabled");
HM_TEXT(SetStarDistanceText, "Set StarTracker %1 Tracker Distance");
HM_TEXT(OverrideStarDistanceText, "Override StarTracker %1 Tracker Distance");
HM_TEXT(SetStarSizeText, "Set StarTracker %1 Marker Size Scaler");
HM_TEXT(OverrideStarSizeText, "Override StarTracker %1 Marker Size Scaler");
HM_TEXT(SetStarGainText, "Set StarTracker %1 Marker Gain");
HM_TEXT(OverrideStarGainText, "Override StarTracker %1 Marker Gain");
HM_TEXT(SetStarSeedText, "Set StarTracker %1 Marker Seed");
HM_TEXT(OverrideStarSeedText, "Override StarTracker %1 Marker Seed");
HM_TEXT(SetCustomGainText, "Set Custom %1 Marker Gain");
HM_TEXT(OverrideCustomGainText, "Override Custom %1 Marker Gain");
#undef HM_TEXT

using S = HiddenMarkerParamSelector;

} // namespace

// The functions from here on come in pairs: set writes the global set and override writes the sets
// of the given groups. Both halves use the same selector and differ in undo text and keys.
bool setMarkersMode(HiddenMarker::MarkersMode value)
{
    return setGlobal(translatedUndoText<SetMarkersModeText>, value, S::set(Field::MarkersMode));
}
bool overrideMarkersMode(const Bitvector &groupIds, HiddenMarker::MarkersMode value)
{
    return setGroups(translatedUndoText<OverrideMarkersModeText>, groupIds, value, S::set(Field::MarkersMode));
}
bool setScalingMode(Vortan::ScaleMode value)
{
    return setGlobal(translatedUndoText<SetScalingModeText>, value, S::set(Field::ScalingMode));
}
bool overrideScalingMode(const Bitvector &groupIds, Vortan::ScaleMode value)
{
    return setGroups(translatedUndoText<OverrideScalingModeText>, groupIds, value, S::set(Field::ScalingMode));
}
bool setImageFile(const CustomMarkersImage &value)
{
    // Clearing and setting are the same edit with a different text, and both swap the complete
    // image value.
    return setGlobal(clearsImage(value) ? translatedUndoText<ClearImageText> : translatedUndoText<SetImageText>, value,
                     S::set(Field::ImageFile));
}
bool overrideImageFile(const Bitvector &groupIds, const CustomMarkersImage &value)
{
    return setGroups(clearsImage(value) ? translatedUndoText<OverrideClearImageText>
                                        : translatedUndoText<OverrideImageText>,
                     groupIds, value, S::set(Field::ImageFile));
}
bool setControlsEnabled(bool value)
{
    return setGlobal(translatedUndoText<SetEnabledText>, value, S::set(Field::ControlsEnabled));
}
bool overrideControlsEnabled(const Bitvector &groupIds, bool value)
{
    return setGroups(translatedUndoText<OverrideEnabledText>, groupIds, value, S::set(Field::ControlsEnabled));
}
bool setOutputFrames(const Bitvector &value)
{
    return setGlobal(translatedUndoText<SetOutputFramesText>, value, S::set(Field::OutputFrames));
}
// Both bit sets have the same type, so the compiler does not notice exchanged arguments: the first
// names the groups, the second is the value to store.
bool overrideOutputFrames(const Bitvector &groupIds, const Bitvector &value)
{
    return setGroups(translatedUndoText<OverrideOutputFramesText>, groupIds, value, S::set(Field::OutputFrames));
}
bool setBackgroundGain(int value)
{
    return setGlobal(translatedUndoText<SetBackgroundGainText>, value, S::set(Field::BackgroundGain));
}
bool overrideBackgroundGain(const Bitvector &groupIds, int value)
{
    return setGroups(translatedUndoText<OverrideBackgroundGainText>, groupIds, value, S::set(Field::BackgroundGain));
}
bool setBlackoutHidesMarkers(bool value)
{
    return setGlobal(translatedUndoText<SetBlackoutText>, value, S::set(Field::BlackoutHidesMarkers));
}
bool overrideBlackoutHidesMarkers(const Bitvector &groupIds, bool value)
{
    return setGroups(translatedUndoText<OverrideBlackoutText>, groupIds, value, S::set(Field::BlackoutHidesMarkers));
}
bool setClosedShutterMarkers(bool value)
{
    return setGlobal(translatedUndoText<SetClosedShutterText>, value, S::set(Field::ClosedShutterMarkers));
}
bool overrideClosedShutterMarkers(const Bitvector &groupIds, bool value)
{
    return setGroups(translatedUndoText<OverrideClosedShutterText>, groupIds, value,
                     S::set(Field::ClosedShutterMarkers));
}

// Distances reach the marker placement of the engine: a value that is not finite is refused.
bool setRedSpyTrackerDistance(double value)
{
    // The test comes first, so a refused distance builds no command and leaves the undo stack
    // alone.
    return std::isfinite(value) &&
        setGlobal(translatedUndoText<SetRedSpyDistanceText>, value, S::redSpy(Field::TrackerDistance));
}
bool overrideRedSpyTrackerDistance(const Bitvector &groupIds, double value)
{
    return std::isfinite(value) &&
        setGroups(translatedUndoText<OverrideRedSpyDistanceText>, groupIds, value, S::redSpy(Field::TrackerDistance));
}
// Size and gain are both int and share a branch in controlsField, so only the selector's field
// separates them.
bool setRedSpyMarkerSize(int value)
{
    return setGlobal(translatedUndoText<SetRedSpySizeText>, value, S::redSpy(Field::MarkerSize));
}
bool overrideRedSpyMarkerSize(const Bitvector &groupIds, int value)
{
    return setGroups(translatedUndoText<OverrideRedSpySizeText>, groupIds, value, S::redSpy(Field::MarkerSize));
}
bool setRedSpyMarkerGain(int value)
{
    return setGlobal(translatedUndoText<SetRedSpyGainText>, value, S::redSpy(Field::MarkerGain));
}
bool overrideRedSpyMarkerGain(const Bitvector &groupIds, int value)
{
    return setGroups(translatedUndoText<OverrideRedSpyGainText>, groupIds, value, S::redSpy(Field::MarkerGain));
}
// The value has to stay an unsigned short up to setGlobal. Widened to int it would select the int
// branch of controlsField, which has no seed, and the edit would be refused.
bool setRedSpyMarkerSeed(unsigned short value)
{
    return setGlobal(translatedUndoText<SetRedSpySeedText>, value, S::redSpy(Field::MarkerSeed));
}
bool overrideRedSpyMarkerSeed(const Bitvector &groupIds, unsigned short value)
{
    return setGroups(translatedUndoText<OverrideRedSpySeedText>, groupIds, value, S::redSpy(Field::MarkerSeed));
}

bool setStarTrackerColourControlsEnabled(Colour colour, bool value)
{
    // hiddenMarkerField would reject other colours as well; testing here returns false before a
    // text or command is made for them.
    return isHiddenMarkerColour(colour) &&
        setGlobal(colourText<SetStarEnabledText>(colour), value, S::starTracker(colour, Field::ControlsEnabled));
}
bool overrideStarTrackerColourControlsEnabled(const Bitvector &groupIds, Colour colour, bool value)
{
    return isHiddenMarkerColour(colour) &&
        setGroups(colourText<OverrideStarEnabledText>(colour), groupIds, value,
                  S::starTracker(colour, Field::ControlsEnabled));
}
bool setStarTrackerColourTrackerDistance(Colour colour, double value)
{
    // Both conditions guard the edit: the colour serves as an array index and the distance must be
    // finite.
    return isHiddenMarkerColour(colour) && std::isfinite(value) &&
        setGlobal(colourText<SetStarDistanceText>(colour), value, S::starTracker(colour, Field::TrackerDistance));
}
bool overrideStarTrackerColourTrackerDistance(const Bitvector &groupIds, Colour colour, double value)
{
    return isHiddenMarkerColour(colour) && std::isfinite(value) &&
        setGroups(colourText<OverrideStarDistanceText>(colour), groupIds, value,
                  S::starTracker(colour, Field::TrackerDistance));
}
bool setStarTrackerColourMarkerSize(Colour colour, int value)
{
    return isHiddenMarkerColour(colour) &&
        setGlobal(colourText<SetStarSizeText>(colour), value, S::starTracker(colour, Field::MarkerSize));
}
bool overrideStarTrackerColourMarkerSize(const Bitvector &groupIds, Colour colour, int value)
{
    // The groups share one colour and one value; each entry swaps the same colour's controls in
    // its own group's set.
    return isHiddenMarkerColour(colour) &&
        setGroups(colourText<OverrideStarSizeText>(colour), groupIds, value, S::starTracker(colour, Field::MarkerSize));
}
bool setStarTrackerColourMarkerGain(Colour colour, int value)
{
    return isHiddenMarkerColour(colour) &&
        setGlobal(colourText<SetStarGainText>(colour), value, S::starTracker(colour, Field::MarkerGain));
}
bool overrideStarTrackerColourMarkerGain(const Bitvector &groupIds, Colour colour, int value)
{
    return isHiddenMarkerColour(colour) &&
        setGroups(colourText<OverrideStarGainText>(colour), groupIds, value, S::starTracker(colour, Field::MarkerGain));
}
bool setStarTrackerColourMarkerSeed(Colour colour, unsigned short value)
{
    // As for RedSpy, the unsigned short type is what leads to the seed field.
    return isHiddenMarkerColour(colour) &&
        setGlobal(colourText<SetStarSeedText>(colour), value, S::starTracker(colour, Field::MarkerSeed));
}
bool overrideStarTrackerColourMarkerSeed(const Bitvector &groupIds, Colour colour, unsigned short value)
{
    return isHiddenMarkerColour(colour) &&
        setGroups(colourText<OverrideStarSeedText>(colour), groupIds, value, S::starTracker(colour, Field::MarkerSeed));
}
bool setCustomMarkerColourGain(Colour colour, int value)
{
    // These gains lie in an array of their own next to the tracker controls, so they need a
    // selector kind of their own and not the StarTracker gain.
    return isHiddenMarkerColour(colour) &&
        setGlobal(colourText<SetCustomGainText>(colour), value, S::customGain(colour));
}
bool overrideCustomMarkerColourGain(const Bitvector &groupIds, Colour colour, int value)
{
    return isHiddenMarkerColour(colour) &&
        setGroups(colourText<OverrideCustomGainText>(colour), groupIds, value, S::customGain(colour));
}

bool overrideEnabled(const Bitvector &groupIds, bool enable)
{
    // The variable has the base type because executeCommand is given a pointer to ArchiveCommand,
    // not to the derived command.
    std::unique_ptr<ArchiveCommand> command = std::make_unique<HiddenMarkerOverrideEnabledCommand>(groupIds, enable);
    return executeCommand(command);
}

// An empty group set yields a command without entries; it does not fall back to the global set.
bool resetControls(const Bitvector &groupIds)
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<ResetHiddenMarkerControlsCommand>(groupIds);
    return executeCommand(command);
}

bool resetGlobalControls()
{
    // The constructor without arguments records the global key, so group overrides keep their
    // settings.
    std::unique_ptr<ArchiveCommand> command = std::make_unique<ResetHiddenMarkerControlsCommand>();
    return executeCommand(command);
}

} // namespace HiddenMarker::Command
