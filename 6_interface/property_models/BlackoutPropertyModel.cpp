/*
 * Joins a blackout switch to a fade time on top of the stacking base. The switch runs from the
 * toggle action through setBlackoutEnabled into m_switch, and committed VideoModeState objects
 * come back through m_switch.follow. The fade time goes out as a command and returns through
 * applyProjectProperties, which alone writes m_fadeSeconds. Both stacking handlers and refresh
 * recompute whether the switch is locked.
 */
#include "property_models/BlackoutPropertyModel.h"

#include "commands/CommandExecutor.h"
#include "commands/ProjectPropertyCommands.h"
#include "models/CommittedObjects.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <memory>

// Members are initialised in the order of their declaration, so m_toggle exists by the time
// m_switch receives it; keep m_toggle declared first.
BlackoutPropertyModel::BlackoutPropertyModel(const PlatformDefinition &platform, QObject *parent)
    : BlackoutModelRole(StackGroup::Blackout, parent),
      m_fadeTimeVisible(platform.features & PlatformFeature::FadeToBlackout),
      m_toggle(new ToggleControlAction(ToggleControlAction::SlideSwitch, this)),
      m_switch(m_toggle, &VideoModeState::blackout, "Blackout")
{
    m_toggle->setObjectName(QStringLiteral("blackoutToggle"));
    connect(m_toggle, &QAction::toggled, this, &BlackoutPropertyModel::setBlackoutEnabled);
    retranslate();
}

QString BlackoutPropertyModel::title() const
{
    return tr("Blackout");
}

QVariant BlackoutPropertyModel::value(int property) const
{
    if (property == FadeTime)
        return QVariant::fromValue(m_fadeSeconds);
    return StackingPropertyModel::value(property);
}

bool BlackoutPropertyModel::setValue(int property, const QVariant &value)
{
    if (property != FadeTime)
        return StackingPropertyModel::setValue(property, value);
    bool ok = false;
    const float seconds = value.toFloat(&ok);
    if (!ok)
        return false;
    // The fade time changes when the committed ProjectProperties come back.
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetBlackoutFadeTimeCommand>(seconds);
    return executeCommand(command);
}

AbstractPropertyModel::Flags BlackoutPropertyModel::flags(int property) const
{
    // Without fade support the property loses only Visible; it stays enabled, and value and
    // setValue go on answering for it.
    if (property == FadeTime && !m_fadeTimeVisible)
        return Enabled;
    return Enabled | Visible;
}

QAction *BlackoutPropertyModel::action(int property)
{
    return property == 0 ? m_toggle : nullptr;
}

void BlackoutPropertyModel::retranslate()
{
    m_toggle->setText(tr("Blackout"));
    m_toggle->setToolTip(tr("Enable Blackout"));
}

void BlackoutPropertyModel::refresh()
{
    reload();
    updateToggleEnabled();
    m_switch.followCommitted();
    applyProjectProperties(ItemModels::committedObject(projectPropertiesRef));
}

void BlackoutPropertyModel::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // The base takes in the change first, then the lock is recomputed from isStackFollower.
    onStackingPropertiesChanged(change);
    updateToggleEnabled();
}

void BlackoutPropertyModel::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    onStackingMemberStateChanged(change);
    updateToggleEnabled();
}

void BlackoutPropertyModel::videoModeStateChanged(const Archive::ObjectChangeSignal &change)
{
    // A removed object, or one of another class, gives null here and leaves the switch as it was.
    if (const auto *state = change.newObject.as<VideoModeState>())
        m_switch.follow(state);
}

void BlackoutPropertyModel::projectPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    applyProjectProperties(change.newObject);
}

void BlackoutPropertyModel::setBlackoutEnabled(bool on)
{
    m_switch.switchTo(on);
}

void BlackoutPropertyModel::applyProjectProperties(const Archive::ConstObjectPtr &object)
{
    const auto *properties = object.as<ProjectProperties>();
    if (!properties)
        return;
    // The project stores tenths of a second: 25 becomes 2.5 s. The same stored number divides to
    // the same float, so the exact comparison below stays quiet when other project properties
    // change.
    const float seconds = properties->blackoutFadeTime / 10.0f;
    if (seconds != m_fadeSeconds) {
        m_fadeSeconds = seconds;
        emitValueChanged(FadeTime);
    }
}

void BlackoutPropertyModel::updateToggleEnabled()
{
    m_switch.setLocked(isStackFollower());
}
