#pragma once
// The colour spaces in which the video inputs selected in the interface are interpreted (the
// input targets of the current preset), as the properties of ColourTargetsPropertyModel and
// property 18, whether an HDMI input's InfoFrames override its target (shown only where the
// hardware reads HDR InfoFrames; editable only while every selected input is an HDMI input).
// An HDMI input whose override is set shows the colour space that its InfoFrames announce, and
// while the override is not off for all of them, properties 4 to 17 are disabled. An input without
// a stored target contributes nothing. Title "Video Input Colour Space". Main thread only.

#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoInputKey.h"

#include <set>

class PlatformDefinition;
class VideoInputState;
class ZentavoSelectionManager;

class InputColourSpacePropertyModel : public InputColourSpaceModelRole
{
    Q_OBJECT

public:
    // The definition is not owned and may be null (no InfoFrame support). The selection manager
    // is the application's unless one is given.
    InputColourSpacePropertyModel(const PlatformDefinition *definition, QObject *parent,
                                  ZentavoSelectionManager *selection = nullptr);

    QString title() const override;
    QVariant value(int property) const override;
    Flags flags(int property) const override;

    bool hasTargets() const override { return !m_inputs.empty(); }
    void resetToDefaults() override;

    // The stacking state, the InfoFrame support and the colour space announced by HDMI input 0.
    void reload() override;
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        handleSelectionChanged(deselected, selected);
    }
    void activePresetChanged(const Archive::ObjectChangeSignal &) override { currentPresetChanged(); }
    void videoInputsChanged(const Archive::ArrayChangeSignal &change) override { onVideoInputStatesChanged(change); }
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingPropertiesChanged(change);
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingMemberStateChanged(change);
    }

    void currentPresetChanged();
    // Takes the colour space of every HDMI input whose announced chromaticities changed.
    void onVideoInputStatesChanged(const Archive::ArrayChangeSignal &change);
    // The announced primaries and white point, and the standard kinds they match.
    void setInfoFrameColourSpace(const VideoInputState &state);
    void updateTargets();

    const std::set<VideoInputKey> &inputs() const { return m_inputs; }
    const Spectrel::Targets &infoFrameColourSpace() const { return m_infoFrame; }

protected:
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    bool readExtra(const QVariant &value, Edit &edit) const override;
    std::unique_ptr<ArchiveCommand> commandFor(const Edit &edit) const override;

private:
    const PlatformDefinition *m_definition;
    ZentavoSelectionManager *m_selection;
    std::set<VideoInputKey> m_inputs;
    SelectionSummary<bool> m_override;
    Spectrel::Targets m_infoFrame;
    bool m_infoFrameSupport = false;
};
