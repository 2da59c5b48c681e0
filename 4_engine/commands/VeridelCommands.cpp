/*
 * Edits of the Veridel blocks in the current colour preset travel from the factories at the end
 * through a command to the executor. A parameter command settles its targets in its constructor,
 * against the committed preset, and prepare only asks whether any are left; the override command
 * does that work in prepare. Both then apply by exchange: what the preset held moves into the
 * command and back again, so redo and undo share one routine and must alternate.
 */
#include "commands/VeridelCommands.h"

#include "commands/ColourParameterCommands.h"
#include "commands/CommandExecutor.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

namespace {

constexpr char enableOverrideText[] = QT_TRANSLATE_NOOP("QObject", "Enable Veridel Override");

// Overloads rather than one test, so that the constructors can ask the same question for either
// instantiation.
bool isUsableVeridelValue(bool)
{
    return true;
}
// NaN is unequal to everything, itself included, so the comparison with the stored value alone
// would let it through as a change.
bool isUsableVeridelValue(double value)
{
    return std::isfinite(value);
}

} // namespace

template<class T>
SetVeridelParameterCommand<T>::SetVeridelParameterCommand(const TextProvider &text, Member parameter, T value,
                                                          quint32 mergeKey, QUndoCommand *parent)
    : ExchangeCommand(text, parent),
      m_targetArray(Veridel::DefaultParametersArray),
      m_mergeKey(mergeKey),
      m_parameter(parameter)
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    // With no preset, an unusable value or an equal one the map stays empty, and prepare then
    // refuses the command.
    if (colour && isUsableVeridelValue(value) && colour->veridel.*parameter != value)
        m_targets.emplace(Veridel::DefaultsKey, value);
}

template<class T>
SetVeridelParameterCommand<T>::SetVeridelParameterCommand(const TextProvider &text, const Bitvector &groupIds,
                                                          Member parameter, T value, quint32 mergeKey,
                                                          QUndoCommand *parent)
    : ExchangeCommand(text, parent), m_targetArray(GROUP_ARRAY_ID), m_mergeKey(mergeKey), m_parameter(parameter)
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    if (!colour || !isUsableVeridelValue(value))
        return;
    // For groups 3, 5 and 7, where only 5 has an override, the targets become DefaultsKey and 5.
    // The entry under DefaultsKey changes the default block itself, so groups outside the set that
    // have no override follow it too.
    for (const uint32_t groupId : groupIds) {
        const VeridelParameters &block =
            colour->veridelParametersFor(ColourCommands::targetRef(GROUP_ARRAY_ID, qint32(groupId)));
        if (block.*parameter == value)
            continue;
        // Every group without an override edits the one default block: one entry for all of them,
        // or a second exchange in the same step would put the old value back.
        m_targets.emplace(colour->hasVeridelOverride(groupId) ? qint32(groupId) : Veridel::DefaultsKey, value);
    }
}

template<class T> bool SetVeridelParameterCommand<T>::mergeWith(const QUndoCommand *other)
{
    if constexpr (std::is_same_v<T, bool>) {
        // Switches are single clicks, each its own step.
        (void)other;
        return false;
    } else {
        // The cast gives null for the other instantiation. The sizes must be compared before the
        // keys, because std::equal below reads as many entries from the newer map as this one has.
        const auto *newer = dynamic_cast<const SetVeridelParameterCommand *>(other);
        if (!newer || newer->m_mergeKey != m_mergeKey || newer->m_parameter != m_parameter ||
            newer->m_targetArray != m_targetArray || newer->m_targets.size() != m_targets.size())
            return false;
        // Only the keys count, since the values are the replaced ones and differ in a normal run.
        // For a boost going 0.2, 0.3, 0.4 this command holds 0.2 and the newer one 0.3; after the
        // merge, undo writes 0.2 and picks up 0.4 for the redo.
        return std::equal(m_targets.begin(), m_targets.end(), newer->m_targets.begin(),
                          [](const auto &a, const auto &b) { return a.first == b.first; });
    }
}

template<class T> void SetVeridelParameterCommand<T>::exchange()
{
    Archive::ObjectPtr holder;
    ColourPreset *colour = ColourCommands::editedColourPreset(holder);
    if (!colour)
        return;
    for (auto &[key, value] : m_targets) {
        // The block is looked up by key at each step instead of being kept as a pointer, because
        // an override can leave the preset and return between steps.
        VeridelParameters &block = colour->editableVeridelParametersFor(ColourCommands::targetRef(m_targetArray, key));
        std::swap(block.*m_parameter, value);
    }
}

// These match the extern declarations in the header; another parameter type needs a line in both
// places and a usable-value check of its own.
template class SetVeridelParameterCommand<bool>;
template class SetVeridelParameterCommand<double>;

SetVeridelOverrideEnabled::SetVeridelOverrideEnabled(const Bitvector &groupIds, bool enable, QUndoCommand *parent)
    : ExchangeCommand(translatedUndoText<enableOverrideText>, parent), m_groups(groupIds), m_enable(enable)
{ }

bool SetVeridelOverrideEnabled::prepare()
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    if (!colour)
        return false;
    // The loop runs over a copy because it clears bits in m_groups on the way.
    for (const uint32_t groupId : Bitvector(m_groups)) {
        // Enabling for groups 2, 4 and 6 when 4 already has an override drops 4 and holds a copy
        // of the defaults for 2 and 6. When disabling, nothing is held yet; exchange collects the
        // blocks as it removes them.
        if (colour->hasVeridelOverride(groupId) == m_enable)
            m_groups.reset(groupId);
        else if (m_enable)
            m_held[groupId] = colour->veridel;
    }
    return m_groups.any();
}

void SetVeridelOverrideEnabled::exchange()
{
    Archive::ObjectPtr holder;
    if (ColourPreset *colour = ColourCommands::editedColourPreset(holder)) {
        if (m_enable) {
            // A group that has an override by now keeps its own; the held block stays here.
            for (auto held = m_held.begin(); held != m_held.end();) {
                // The iterator steps on before its node is extracted, since extraction leaves
                // iterators to the other entries valid. Moving the node hands over the block
                // itself, without a copy.
                if (colour->hasVeridelOverride(held->first))
                    ++held;
                else
                    colour->groupVeridel.insert(m_held.extract(held++));
            }
        } else {
            for (const uint32_t groupId : m_groups) {
                // Extracting a missing key gives an empty node, so a group whose override is gone
                // by now is passed over.
                if (auto node = colour->groupVeridel.extract(groupId))
                    m_held.insert(std::move(node));
            }
        }
    }
    // The direction turns at every call, even without a preset, to stay in step with the
    // alternating redo and undo. An enabling command adds blocks and turns to false, so its undo
    // takes them out again.
    m_enable = !m_enable;
}

namespace Veridel::Command {
namespace {

// The macro makes named arrays for the same reason as above: the helpers take the text as a
// template argument.
#define VERIDEL_TEXT(name, text) constexpr char name[] = QT_TRANSLATE_NOOP("QObject", text)
VERIDEL_TEXT(setEnabledText, "Set Veridel Enabled");
VERIDEL_TEXT(setPreferenceText, "Set Spectral Prefrence");
VERIDEL_TEXT(setBoostText, "Set Spectral Boost");
VERIDEL_TEXT(setBalanceEnabledText, "Set Spectral Balance Enabled");
VERIDEL_TEXT(setRedBalanceText, "Set Red Spectral Balance");
VERIDEL_TEXT(setGreenBalanceText, "Set Green Spectral Balance");
VERIDEL_TEXT(setBlueBalanceText, "Set Blue Spectral Balance");
VERIDEL_TEXT(overrideEnabledText, "Override Veridel Enabled");
VERIDEL_TEXT(overridePreferenceText, "Override Spectral Prefrence");
VERIDEL_TEXT(overrideBoostText, "Override Spectral Boost");
VERIDEL_TEXT(overrideBalanceEnabledText, "Override Spectral Balance Enabled");
VERIDEL_TEXT(overrideRedBalanceText, "Override Red Spectral Balance");
VERIDEL_TEXT(overrideGreenBalanceText, "Override Green Spectral Balance");
VERIDEL_TEXT(overrideBlueBalanceText, "Override Blue Spectral Balance");
#undef VERIDEL_TEXT

// Taking the pointer by value turns the derived pointer from make_unique into a named base
// pointer, which executeCommand receives as an lvalue. A command it still owns at the end is
// deleted on return.
bool run(std::unique_ptr<ArchiveCommand> command)
{
    return executeCommand(command);
}

// T is deduced from both the member and the value, so a value of the wrong type fails to compile
// instead of being converted.
template<const char *Text, class T> bool setDefault(T VeridelParameters::*parameter, T value, unsigned int mergeKey)
{
    return run(std::make_unique<SetVeridelParameterCommand<T>>(translatedUndoText<Text>, parameter, value, mergeKey));
}

template<const char *Text, class T>
bool setGroups(const Bitvector &groupIds, T VeridelParameters::*parameter, T value, unsigned int mergeKey)
{
    return run(std::make_unique<SetVeridelParameterCommand<T>>(translatedUndoText<Text>, groupIds, parameter, value,
                                                               mergeKey));
}

} // namespace

// The merge key is stored, but a bool command never merges: two clicks stay two undo steps.
bool setEnabled(bool value, unsigned int mergeKey)
{
    return setDefault<setEnabledText>(&VeridelParameters::enabled, value, mergeKey);
}
bool setSpectralPreference(double value, unsigned int mergeKey)
{
    return setDefault<setPreferenceText>(&VeridelParameters::spectralPreference, value, mergeKey);
}
bool setSpectralBoost(double value, unsigned int mergeKey)
{
    return setDefault<setBoostText>(&VeridelParameters::spectralBoost, value, mergeKey);
}
bool setSpectralBalanceEnabled(bool value, unsigned int mergeKey)
{
    return setDefault<setBalanceEnabledText>(&VeridelParameters::spectralBalanceEnabled, value, mergeKey);
}
// Merging also compares the member, so a red edit followed by a green one under the same merge key
// stays two steps.
bool setRedSpectralBalance(double value, unsigned int mergeKey)
{
    return setDefault<setRedBalanceText>(&VeridelParameters::redBalance, value, mergeKey);
}
bool setGreenSpectralBalance(double value, unsigned int mergeKey)
{
    return setDefault<setGreenBalanceText>(&VeridelParameters::greenBalance, value, mergeKey);
}
bool setBlueSpectralBalance(double value, unsigned int mergeKey)
{
    return setDefault<setBlueBalanceText>(&VeridelParameters::blueBalance, value, mergeKey);
}

// None of the override functions creates an override. For a group without one, the value goes to
// the default block; enableOverride has to come first for the group to get its own.
bool overrideEnabled(const Bitvector &groupIds, bool value, unsigned int mergeKey)
{
    return setGroups<overrideEnabledText>(groupIds, &VeridelParameters::enabled, value, mergeKey);
}
bool overrideSpectralPreference(const Bitvector &groupIds, double value, unsigned int mergeKey)
{
    return setGroups<overridePreferenceText>(groupIds, &VeridelParameters::spectralPreference, value, mergeKey);
}
bool overrideSpectralBoost(const Bitvector &groupIds, double value, unsigned int mergeKey)
{
    return setGroups<overrideBoostText>(groupIds, &VeridelParameters::spectralBoost, value, mergeKey);
}
bool overrideSpectralBalanceEnabled(const Bitvector &groupIds, bool value, unsigned int mergeKey)
{
    return setGroups<overrideBalanceEnabledText>(groupIds, &VeridelParameters::spectralBalanceEnabled, value, mergeKey);
}
bool overrideRedSpectralBalance(const Bitvector &groupIds, double value, unsigned int mergeKey)
{
    return setGroups<overrideRedBalanceText>(groupIds, &VeridelParameters::redBalance, value, mergeKey);
}
bool overrideGreenSpectralBalance(const Bitvector &groupIds, double value, unsigned int mergeKey)
{
    return setGroups<overrideGreenBalanceText>(groupIds, &VeridelParameters::greenBalance, value, mergeKey);
}
bool overrideBlueSpectralBalance(const Bitvector &groupIds, double value, unsigned int mergeKey)
{
    return setGroups<overrideBlueBalanceText>(groupIds, &VeridelParameters::blueBalance, value, mergeKey);
}

// A new override starts with the default values, and later edits of the defaults no longer reach
// that group. Returns false when each group is already as asked.
bool enableOverride(const Bitvector &groupIds, bool enable)
{
    return run(std::make_unique<SetVeridelOverrideEnabled>(groupIds, enable));
}

} // namespace Veridel::Command
