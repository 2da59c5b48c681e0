/*
 * Binds the project-wide settings to undoable commands. Four of them only pass an undo text, the
 * settings reference, a member pointer and the new value to SettingsFieldCommand, which does the
 * swapping. The blackout fade time has its own prepare and exchange, because its command works in
 * float seconds while the record holds tenths in a byte. In both kinds prepare looks at the
 * committed object and exchange edits the transaction's copy, leaving the replaced value in the
 * command for the next undo or redo.
 */
#include "commands/ProjectPropertyCommands.h"

#include "zentavo_objects/WellKnownObjects.h"

#include <cmath>
#include <utility>

namespace {

// QT_TRANSLATE_NOOP leaves the literal unchanged and only marks it for lupdate. The texts are
// named arrays because a string literal cannot itself be a template argument.
constexpr char ButtonsText[] = QT_TRANSLATE_NOOP("QObject", "Set Buttons Enabled");
constexpr char FreezeBehaviourText[] = QT_TRANSLATE_NOOP("QObject", "Set Freeze Button Behaviour");
constexpr char FreezeFrameText[] = QT_TRANSLATE_NOOP("QObject", "Set Freeze Button Frame");
constexpr char LoopsText[] = QT_TRANSLATE_NOOP("QObject", "Set Redundant Network Loops");
constexpr char FadeTimeText[] = QT_TRANSLATE_NOOP("QObject", "Set Blackout Fade Time");

// The longest fade the stored tenths hold.
constexpr float LongestFadeSeconds = 25.5f;

} // namespace

SetButtonsEnabledCommand::SetButtonsEnabledCommand(bool enabled)
    : SettingsFieldCommand(translatedUndoText<ButtonsText>, projectPropertiesRef, &ProjectProperties::buttonsEnabled,
                           enabled)
{ }

SetFreezeButtonBehaviourCommand::SetFreezeButtonBehaviourCommand(ProjectProperties::FreezeButtonBehaviour behaviour)
    : SettingsFieldCommand(translatedUndoText<FreezeBehaviourText>, projectPropertiesRef,
                           &ProjectProperties::freezeButtonBehaviour, behaviour)
{ }

SetFreezeButtonFrameCommand::SetFreezeButtonFrameCommand(std::optional<unsigned int> frameId)
    : SettingsFieldCommand(translatedUndoText<FreezeFrameText>, projectPropertiesRef,
                           &ProjectProperties::freezeButtonFrame, frameId)
{ }

SetRedundantNetworkLoopsCommand::SetRedundantNetworkLoopsCommand(unsigned int loops, Check check)
    : SettingsFieldCommand(translatedUndoText<LoopsText>, projectPropertiesRef,
                           &ProjectProperties::redundantNetworkLoops, loops),
      m_check(std::move(check))
{ }

bool SetRedundantNetworkLoopsCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const auto *properties = committedSettings<ProjectProperties>(m_ref, holder);
    // Returning here keeps the caller's check from being asked about a change that would do
    // nothing.
    if (!properties || properties->redundantNetworkLoops == m_value)
        return false;
    // Calling an empty std::function would throw, so its presence is tested first.
    return m_check && m_check(properties->redundantNetworkLoops, m_value, text());
}

SetBlackoutFadeTimeCommand::SetBlackoutFadeTimeCommand(float seconds)
    : ArchiveCommand(translatedUndoText<FadeTimeText>), m_seconds(seconds)
{ }

bool SetBlackoutFadeTimeCommand::prepare()
{
    // Outside the range the stored tenths would wrap (25.6 s would read back as 0), and a NaN
    // would reach an integer conversion.
    if (!std::isfinite(m_seconds) || m_seconds < 0 || m_seconds > LongestFadeSeconds)
        return false;
    Archive::ConstObjectPtr holder;
    const auto *properties = committedSettings<ProjectProperties>(projectPropertiesRef, holder);
    return properties && properties->blackoutFadeTime / 10.0f != m_seconds;
}

void SetBlackoutFadeTimeCommand::exchange()
{
    Archive::ObjectPtr holder;
    ProjectProperties &properties = editedSettings<ProjectProperties>(projectPropertiesRef, holder);
    const quint8 previous = properties.blackoutFadeTime;
    // Rounds to the nearest tenth: 2.46 s is stored as 25, and 25.5 s as 255, the most a quint8
    // holds. The cast relies on the range test in prepare.
    properties.blackoutFadeTime = quint8(std::lround(double(m_seconds) * 10.0));
    // A stored 37 is kept as 3.7 s, which rounds back to exactly 37 on the next exchange.
    m_seconds = previous / 10.0f;
}
