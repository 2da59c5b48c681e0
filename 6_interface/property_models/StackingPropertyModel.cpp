/*
 * Caches one stack group's view of two project objects and emits a change only for a value that
 * differs. reload and the two change handlers share the same apply functions, which take a null
 * object as the defaults. Writing does not touch the cache: setValue runs a command, and the new
 * value is shown once a change handler or reload brings it in.
 */
#include "property_models/StackingPropertyModel.h"

#include "commands/CommandExecutor.h"
#include "commands/StackingCommands.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

namespace {

constexpr StackGroup NoGroup = StackGroup(255);

void registerStackingTypes()
{
    // The static initialiser runs once however many models are made, so each constructor can call
    // this freely.
    static const bool registered = [] {
        qRegisterMetaType<StackGroup>("StackGroup");
        qRegisterMetaType<StackingMode>("StackingMode");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

StackingPropertyModel::StackingPropertyModel(StackGroup group, QObject *parent)
    : AbstractPropertyModel(parent), m_group(group)
{
    registerStackingTypes();
}

StackingPropertyModel::StackingPropertyModel(QObject *parent) : StackingPropertyModel(NoGroup, parent) { }

QVariant StackingPropertyModel::value(int property) const
{
    switch (property) {
    case StackGroupProperty:
        return QVariant::fromValue(m_group);
    case StackingModeProperty:
        return QVariant::fromValue(m_stackingMode);
    case StackGroupEnabledProperty:
        return m_groupEnabled;
    case StackGroupActiveProperty:
        return m_groupActive;
    default:
        return QVariant();
    }
}

bool StackingPropertyModel::setValue(int property, const QVariant &value)
{
    // The type must be exactly bool: an integer 1 or the text "true" is refused, although QVariant
    // could convert both.
    if (property != StackGroupEnabledProperty || value.userType() != QMetaType::Bool)
        return false;
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetStackGroupEnabledCommand>(m_group, value.toBool());
    return executeCommand(command);
}

void StackingPropertyModel::reload()
{
    const Archive::ConstObjectPtr properties = Archive::getObject(stackingPropertiesRef);
    // The two objects are applied one after the other, so a listener called during this first step
    // sees the new mode with the previous active flag.
    applyStackingProperties(properties.as<StackingProperties>());
    const Archive::ConstObjectPtr state = Archive::getObject(stackingMemberStateRef);
    applyMemberState(state.as<StackingMemberState>());
}

void StackingPropertyModel::onStackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    applyStackingProperties(change.newObject.as<StackingProperties>());
}

void StackingPropertyModel::onStackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    applyMemberState(change.newObject.as<StackingMemberState>());
}

bool StackingPropertyModel::isStackFollower() const
{
    // The two conditions come from different objects, so a change of either can alter the answer.
    // No signal of its own announces that; a subclass has to watch both properties.
    return m_groupActive && m_stackingMode == StackingMode::Member;
}

void StackingPropertyModel::applyStackingProperties(const StackingProperties *properties)
{
    const StackingMode mode = properties ? properties->mode : StackingMode::Disabled;
    if (mode != m_stackingMode) {
        // The member is stored before the signal, so a listener that reads value in response gets
        // the new mode.
        m_stackingMode = mode;
        emitValueChanged(StackingModeProperty);
    }
    const bool enabled = properties && properties->isStackGroupEnabled(int(m_group));
    if (enabled != m_groupEnabled) {
        m_groupEnabled = enabled;
        emitValueChanged(StackGroupEnabledProperty);
    }
}

void StackingPropertyModel::applyMemberState(const StackingMemberState *state)
{
    const bool active = state && state->hasStackGroup(int(m_group));
    if (active != m_groupActive) {
        m_groupActive = active;
        emitValueChanged(StackGroupActiveProperty);
    }
}
