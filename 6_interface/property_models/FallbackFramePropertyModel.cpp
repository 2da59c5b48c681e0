/*
 * Shows the stored fallback frame settings as properties and turns edits of them into commands. An
 * edit never writes the cached members. It runs a command, and the cache follows when the changed
 * object arrives through fallbackFrameChanged or a refresh. Both of those meet in
 * applyFallbackFrame, which compares, stores and then announces each difference. The active flag
 * takes a separate path, from the video mode state.
 */
#include "property_models/FallbackFramePropertyModel.h"

#include "commands/CommandExecutor.h"
#include "commands/StillImageCommands.h"
#include "models/CommittedObjects.h"
#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QSignalBlocker>

#include <memory>

FallbackFramePropertyModel::FallbackFramePropertyModel(QObject *parent)
    : FallbackFrameModelRole(StackGroup::TestPattern, parent),
      m_toggle(new ToggleControlAction(ToggleControlAction::SlideSwitch, this))
{
    connect(m_toggle, &QAction::toggled, this, [this](bool checked) {
        // A refused switch shows the stored state again.
        if (!requestEnabled(checked)) {
            // Without the blocker, setChecked would emit toggled again and this handler would
            // request a second command for the old state.
            const QSignalBlocker blocker(m_toggle);
            m_toggle->setChecked(m_enabled);
        }
    });
    retranslate();
}

QString FallbackFramePropertyModel::title() const
{
    return tr("Fallback Frame");
}

QVariant FallbackFramePropertyModel::value(int property) const
{
    switch (property) {
    case Enabled:
        return m_enabled;
    case Frame:
        return QVariant::fromValue(uint(m_frame));
    case Active:
        return m_active;
    default:
        return StackingPropertyModel::value(property);
    }
}

bool FallbackFramePropertyModel::setValue(int property, const QVariant &value)
{
    switch (property) {
    case Enabled:
        // The conversion test comes first, so a value that cannot be a bool builds no command.
        return value.canConvert<bool>() && requestEnabled(value.toBool());
    case Frame: {
        // A value that does not convert asks for frame 0.
        const uint frame = value.toUInt();
        // The second argument is always true, so choosing a frame also enables the fallback.
        return executeCommandAndDispose(std::make_unique<SetFallbackFrame>(frame, true));
    }
    case Active:
        return false;
    default:
        return StackingPropertyModel::setValue(property, value);
    }
}

QAction *FallbackFramePropertyModel::action(int property)
{
    return property == 0 ? m_toggle : nullptr;
}

void FallbackFramePropertyModel::retranslate()
{
    m_toggle->setText(tr("Enable Fallback Frame"));
    m_toggle->setToolTip(tr("Enable the fallback frame"));
    m_toggle->setStatusTip(tr("Enable the fallback frame"));
}

void FallbackFramePropertyModel::refresh()
{
    reload();
    // Needed besides reload, which knows nothing of the members cached here.
    applyFallbackFrame(ItemModels::committedObject(fallbackFrameRef));
}

void FallbackFramePropertyModel::stackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    onStackingPropertiesChanged(change);
}

void FallbackFramePropertyModel::stackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    onStackingMemberStateChanged(change);
}

void FallbackFramePropertyModel::videoModeStateChanged(const Archive::ObjectChangeSignal &change)
{
    // If the new object is not a VideoModeState, the last known flag stays in place and nothing is
    // announced.
    const auto *state = change.newObject.as<VideoModeState>();
    if (state && state->fallbackFlag != m_active) {
        m_active = state->fallbackFlag;
        emitValueChanged(Active);
    }
}

void FallbackFramePropertyModel::fallbackFrameChanged(const Archive::ObjectChangeSignal &change)
{
    applyFallbackFrame(change.newObject);
}

void FallbackFramePropertyModel::applyFallbackFrame(const Archive::ConstObjectPtr &object)
{
    const auto *fallback = object.as<FallbackFrame>();
    // A missing object keeps the cached values instead of resetting them.
    if (!fallback)
        return;
    // The member is stored before the signal goes out, so a listener that calls value() in
    // response already reads the new state.
    if (fallback->enabled != m_enabled) {
        m_enabled = fallback->enabled;
        {
            // Following the project builds no command.
            const QSignalBlocker blocker(m_toggle);
            m_toggle->setChecked(m_enabled);
        }
        emitValueChanged(Enabled);
    }
    if (fallback->frame != m_frame) {
        m_frame = fallback->frame;
        emitValueChanged(Frame);
    }
}

bool FallbackFramePropertyModel::requestEnabled(bool on)
{
    // Returns whether the command was accepted. The toggle handler relies on that result to decide
    // whether to put the switch back.
    return executeCommandAndDispose(std::make_unique<SetFallbackFrameEnabled>(on));
}
