/*
 * Ties one toggle to two sources of state: the committed VideoModeState moves it, and the stacking
 * state decides whether it is locked. A click goes the other way, through setFreezeEnabled into
 * m_switch. The stacking handlers let the base class take in the change before they work out the
 * lock again.
 */
#include "property_models/FreezePropertyModel.h"

#include "vortan_widgets/ToggleControlAction.h"

FreezePropertyModel::FreezePropertyModel(QObject *parent)
    : FreezeModelRole(StackGroup::Freeze, parent),
      m_toggle(new ToggleControlAction(ToggleControlAction::SlideSwitch, this)),
      m_switch(m_toggle, &VideoModeState::freeze, "Freeze")
{
    m_toggle->setObjectName(QStringLiteral("freezeToggle"));
    connect(m_toggle, &QAction::toggled, this, &FreezePropertyModel::setFreezeEnabled);
    retranslate();
}

QString FreezePropertyModel::title() const
{
    return tr("Freeze");
}

QAction *FreezePropertyModel::action(int property)
{
    return property == 0 ? m_toggle : nullptr;
}

void FreezePropertyModel::retranslate()
{
    m_toggle->setText(tr("Freeze"));
    m_toggle->setToolTip(tr("Enable Freeze"));
}

void FreezePropertyModel::refresh()
{
    // The stacking state is reloaded first because isStackFollower, which sets the lock, depends
    // on it.
    reload();
    updateToggleEnabled();
    m_switch.followCommitted();
}

void FreezePropertyModel::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    onStackingPropertiesChanged(change);
    updateToggleEnabled();
}

void FreezePropertyModel::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    onStackingMemberStateChanged(change);
    updateToggleEnabled();
}

void FreezePropertyModel::videoModeStateChanged(const Archive::ObjectChangeSignal &change)
{
    // An object of another type, or none, leaves the switch as it is.
    if (const auto *state = change.newObject.as<VideoModeState>())
        m_switch.follow(state);
}

void FreezePropertyModel::setFreezeEnabled(bool on)
{
    m_switch.switchTo(on);
}

void FreezePropertyModel::updateToggleEnabled()
{
    m_switch.setLocked(isStackFollower());
}
