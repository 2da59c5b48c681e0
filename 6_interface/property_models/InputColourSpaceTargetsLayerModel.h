#pragma once
// The chart layer of the input colour-space targets: four targets per video input selected in the
// interface, in key order (target i: input i / 4; i % 4 red, green, blue, white point), at the
// points of the input's target in the current preset. An HDMI input whose InfoFrames override its
// target shows the colour space last read from its state (Rec. 2020 with D65 until then); while
// HDMI input 1 is shown with the override set, every target is disabled. An input without a
// target, or an index past the shown inputs, sits at (0, 0).
//
// Dragging a primary sets it for every shown input in one undoable command, and the item follows
// when the command was taken; dragging the white point runs its command but the item moves only
// when the changed preset comes back. A press on a primary previews it on the outputs (see the
// base). The error bars come from each shown input's VideoInputState. Main thread only.

#include "property_models/ColourSpaceTargetsLayerModel.h"
#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoInputKey.h"

#include <set>

class VideoInputState;
class ZentavoSelectionManager;

class InputColourSpaceTargetsLayerModel : public ColourSpaceTargetsLayerModel, public InputColourSpaceTargetsLayerRole
{
    Q_OBJECT

public:
    static constexpr size_t TargetsPerInput = 4;

    // The selection manager is the application's unless one is given.
    explicit InputColourSpaceTargetsLayerModel(QObject *parent, ZentavoSelectionManager *selection = nullptr);

    size_t count() const override { return TargetsPerInput * m_inputs.size(); }
    QPointF position(size_t index) const override;
    QBrush brush(size_t index) const override { return colourBrush(index % TargetsPerInput); }
    bool isMovable(size_t index) const override;

    void refresh() override;
    void reset() override;
    void onTargetPressed(size_t index, bool pressed) override;
    bool applyTargetMove(size_t index, const QPointF &xy) override;
    std::vector<QLineF> errorBars() const override;

    void setInputs(const std::set<VideoInputKey> &inputs);
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void currentPresetChanged(const Archive::ObjectChangeSignal &change);
    void onVideoInputStatesChanged(const Archive::ArrayChangeSignal &change);

    const std::set<VideoInputKey> &inputs() const { return m_inputs; }
    bool isOverriddenByInfoFrames() const { return m_overridden; }

    // The steps of the configuration of this layer.
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        onSelectionChanged(deselected, selected);
    }
    void activePresetChanged(const Archive::ObjectChangeSignal &change) override { currentPresetChanged(change); }
    void videoInputsChanged(const Archive::ArrayChangeSignal &change) override { onVideoInputStatesChanged(change); }

private:
    void setInfoFrameColourSpace(const VideoInputState &state);
    void updateInfoFrameOverride();
    // The target shown for an input: its entry, or the InfoFrame space; null without an entry.
    const Spectrel::Targets *shownTargets(const VideoInputKey &key) const;

    ZentavoSelectionManager *m_selection;
    std::set<VideoInputKey> m_inputs;
    Archive::ConstObjectPtr m_preset;
    Archive::ConstObjectPtr m_usageTracker;
    Spectrel::InputTargets m_infoFrame;
    bool m_overridden = false;
};
