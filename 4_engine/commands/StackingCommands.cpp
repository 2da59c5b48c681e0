/*
 * Connects IP control and stacking settings to undoable commands. Those that set a plain field
 * give SettingsFieldCommand its reference, member pointer and value, and inherit prepare and
 * exchange from it. Stack groups are reached through a getter and a setter by index, so their
 * command brings its own versions of both.
 */
#include "commands/StackingCommands.h"

#include "zentavo_objects/WellKnownObjects.h"

namespace {

constexpr char IpControlText[] = QT_TRANSLATE_NOOP("QObject", "Set IP Controls Enabled");
constexpr char StackingModeText[] = QT_TRANSLATE_NOOP("QObject", "Set Stacking Mode");
// Spelled as the interface has always shown it.
constexpr char StackIdText[] = QT_TRANSLATE_NOOP("QObject", "Set Stacking ID");
constexpr char StackingNameText[] = QT_TRANSLATE_NOOP("QObject", "Set Stacking Name");
constexpr char StackGroupText[] = QT_TRANSLATE_NOOP("QObject", "Set Stack Group Enabled");

} // namespace

// The one command here that works on the IpControlProfile object; the others edit
// StackingProperties.
SetIpControlEnabledCommand::SetIpControlEnabledCommand(bool enabled, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<IpControlText>, ipControlProfileRef, &IpControlProfile::enabled, enabled,
                           parent)
{ }

SetStackingModeCommand::SetStackingModeCommand(StackingMode mode, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<StackingModeText>, stackingPropertiesRef, &StackingProperties::mode, mode,
                           parent)
{ }

SetStackIdCommand::SetStackIdCommand(unsigned char stackId, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<StackIdText>, stackingPropertiesRef, &StackingProperties::stackingId,
                           stackId, parent)
{ }

SetStackingNameCommand::SetStackingNameCommand(const QString &name, QUndoCommand *parent)
    : SettingsFieldCommand(translatedUndoText<StackingNameText>, stackingPropertiesRef,
                           &StackingProperties::stackingName, name, parent)
{ }

SetStackGroupEnabledCommand::SetStackGroupEnabledCommand(StackGroup group, bool enabled, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<StackGroupText>, parent), m_group(group), m_enabled(enabled)
{ }

// The Leader test uses the committed mode and is made only here: exchange does not repeat it, so
// redo and undo switch the group whatever the mode is by then.
bool SetStackGroupEnabledCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const auto *stacking = committedSettings<StackingProperties>(stackingPropertiesRef, holder);
    return stacking && stacking->mode == StackingMode::Leader &&
        stacking->isStackGroupEnabled(int(m_group)) != m_enabled;
}

void SetStackGroupEnabledCommand::exchange()
{
    Archive::ObjectPtr holder;
    StackingProperties &stacking = editedSettings<StackingProperties>(stackingPropertiesRef, holder);
    // Must be read before the setter runs, or the state that undo needs would be lost.
    const bool previous = stacking.isStackGroupEnabled(int(m_group));
    stacking.setStackGroupEnabled(int(m_group), m_enabled);
    m_enabled = previous;
}
