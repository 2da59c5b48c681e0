/*
 * Turns requested changes of the failover settings into undoable steps. In prepare() a command
 * reads the committed settings and refuses a change that is not needed or not allowed; the later
 * apply writes through the edited settings object. The mode command swaps its held value with the
 * project's, and the reset swaps whole objects after its first run, so one function serves both
 * redo and undo.
 */
#include "commands/FailoverCommands.h"

#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <limits>
#include <memory>
#include <utility>

namespace {

constexpr char FailoverEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Failover Enabled");
constexpr char RoleText[] = QT_TRANSLATE_NOOP("QObject", "Set Failover Role");
constexpr char FailoverModeText[] = QT_TRANSLATE_NOOP("QObject", "Set Failover Mode Enabled");
constexpr char PartnerTimeoutText[] = QT_TRANSLATE_NOOP("QObject", "Set Failover Partner Timeout");
constexpr char PartnerVideoTimeoutText[] = QT_TRANSLATE_NOOP("QObject", "Set Failover Partner Video Timeout");
constexpr char ResetText[] = QT_TRANSLATE_NOOP("QObject", "Reset Failover Properties To Default");

bool isValidMode(FailoverMode mode)
{
    return int(mode) >= 0 && size_t(mode) < FailoverProperties::ModeCount;
}

// The defaults come from a freshly constructed object, so no second list of values is kept here.
// The five fields compared must stay the five that apply() writes: one compared but not written
// could leave the reset permitted after it had run.
bool hasDefaultSettings(const FailoverProperties &properties)
{
    const FailoverProperties defaults;
    return properties.enabled == defaults.enabled && properties.role == defaults.role &&
        properties.modes == defaults.modes && properties.partnerTimeout == defaults.partnerTimeout &&
        properties.partnerVideoTimeout == defaults.partnerVideoTimeout;
}

} // namespace

SetFailoverEnabled::SetFailoverEnabled(bool enabled, std::function<bool()> check)
    : SettingsFieldCommand(translatedUndoText<FailoverEnabledText>, failoverPropertiesRef, &FailoverProperties::enabled,
                           enabled),
      m_check(std::move(check))
{ }

bool SetFailoverEnabled::prepare()
{
    // The base test goes first, so the caller's check is not asked about a step that is refused
    // anyway.
    if (!SettingsFieldCommand::prepare())
        return false;
    if (m_value)
        return true;
    Archive::ConstObjectPtr holder;
    const auto *network = committedSettings<FailoverNetworkState>(failoverNetworkStateRef, holder);
    // A partner heard within the last second is still on the network: switching off now would
    // leave two processors driving the same panels.
    if (network && network->partner && network->partner->absenceDuration == 0)
        return m_check && m_check();
    // With no network state, no partner, or a partner absent for 1 or more, switching off goes
    // ahead without a question.
    return true;
}

SetFailoverRole::SetFailoverRole(FailoverRole role)
    : SettingsFieldCommand(translatedUndoText<RoleText>, failoverPropertiesRef, &FailoverProperties::role, role)
{ }

SetFailoverModeEnabled::SetFailoverModeEnabled(FailoverMode mode, bool enabled)
    : ArchiveCommand(translatedUndoText<FailoverModeText>), m_mode(mode), m_enabled(enabled)
{ }

bool SetFailoverModeEnabled::prepare()
{
    // The range test must come before mode() reads the setting: with four modes, 0 to 3 pass and 4
    // is refused.
    if (!isValidMode(m_mode))
        return false;
    Archive::ConstObjectPtr holder;
    const auto *properties = committedSettings<FailoverProperties>(failoverPropertiesRef, holder);
    return properties && properties->mode(m_mode) != m_enabled;
}

void SetFailoverModeEnabled::exchange()
{
    Archive::ObjectPtr holder;
    FailoverProperties &properties = editedSettings<FailoverProperties>(failoverPropertiesRef, holder);
    // Read before setMode() overwrites it. With false in the project and true held, redo writes
    // true and holds false; undo then writes false and holds true again.
    const bool previous = properties.mode(m_mode);
    properties.setMode(m_mode, m_enabled);
    m_enabled = previous;
}

// The cast may already have cut the value, as -1 s becomes 65535, but prepare() tests m_fits
// before anything else, so a cut value does not reach the settings.
FailoverTimeoutCommand::FailoverTimeoutCommand(const TextProvider &textProvider, Field field,
                                               std::chrono::seconds timeout)
    : SettingsFieldCommand(textProvider, failoverPropertiesRef, field, quint16(timeout.count())),
      // Only the low 16 bits would be stored: 65536 s would read back as 0.
      m_fits(timeout.count() >= 0 && timeout.count() <= std::numeric_limits<quint16>::max())
{ }

SetFailoverPartnerTimeout::SetFailoverPartnerTimeout(std::chrono::seconds timeout)
    : FailoverTimeoutCommand(translatedUndoText<PartnerTimeoutText>, &FailoverProperties::partnerTimeout, timeout)
{ }

SetFailoverPartnerVideoTimeout::SetFailoverPartnerVideoTimeout(std::chrono::seconds timeout)
    : FailoverTimeoutCommand(translatedUndoText<PartnerVideoTimeoutText>, &FailoverProperties::partnerVideoTimeout,
                             timeout)
{ }

ResetFailoverToDefaultsCommand::ResetFailoverToDefaultsCommand() : ArchiveCommand(translatedUndoText<ResetText>) { }

bool ResetFailoverToDefaultsCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const auto *properties = committedSettings<FailoverProperties>(failoverPropertiesRef, holder);
    return properties && !hasDefaultSettings(*properties);
}

void ResetFailoverToDefaultsCommand::apply()
{
    if (lastAction() == NoActionYet) {
        // Taken before the edit below, so that it is the object as it was before the reset.
        m_kept = Archive::getObject(failoverPropertiesRef);
        Archive::ObjectPtr holder;
        FailoverProperties &properties = editedSettings<FailoverProperties>(failoverPropertiesRef, holder);
        // The fields are assigned one by one, so other fields of the object keep their values.
        const FailoverProperties defaults;
        properties.enabled = defaults.enabled;
        properties.role = defaults.role;
        properties.modes = defaults.modes;
        properties.partnerTimeout = defaults.partnerTimeout;
        properties.partnerVideoTimeout = defaults.partnerVideoTimeout;
        return;
    }
    // The first undo puts the old object in and keeps the reset one; the next redo swaps them
    // back, without writing fields again.
    exchangeSettingsObject(failoverPropertiesRef, m_kept);
}
