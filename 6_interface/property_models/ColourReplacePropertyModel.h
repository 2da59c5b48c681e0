#pragma once
// The property model of the colour replace stage of the edited preset: beside the stacking
// properties 0 to 3 of stack group 4, the colour and brightness tolerances, softness and strength
// (tenths of a percent, ints), the source and target colours (QColor), the hue, saturation and
// brightness switches and the matte view (bools) and the method (0 set to colour, 1 transform to
// colour) as properties 4 to 14. Actions: 0 the stage's switch ("colourReplaceToggle"), 1 "Reset
// To Defaults", 2 and 3 the video eye dropper's pick-source and pick-target actions (whose picks
// reach the editor's source and target colours), 4 and 5 copy the source colour to the target and
// back.
//
// The model follows the preset editor's committed settings and hands every edit to the editor,
// which paces and commits it; setValue answers true once the editor has the value. Values outside
// the panel's ranges (tolerances 100 to 1000, softness 60 to 1000, strength 0 to 1000, method 0 or
// 1), invalid colours and values of another type are refused. Main thread only.

#include "property_models/ColourStageModel.h"

#include "zentavo_objects/ColourReplace.h"

class PresetEditor;
class QAction;
class ToggleControlAction;

class ColourReplacePropertyModel : public ColourStageModel<ColourReplaceModelRole>
{
    Q_OBJECT

public:
    enum Property {
        ReplaceColourTolerance = 4,
        ReplaceBrightnessTolerance = 5,
        ReplaceSoftness = 6,
        ReplaceStrength = 7,
        ReplaceSourceColour = 8,
        ReplaceTargetColour = 9,
        ReplaceApplyToHue = 10,
        ReplaceApplyToSaturation = 11,
        ReplaceApplyToBrightness = 12,
        ReplaceViewMatte = 13,
        ReplaceMethod = 14,
    };
    enum Action {
        EnableAction = 0,
        ResetAction = 1,
        PickSourceAction = 2,
        PickTargetAction = 3,
        CopySourceToTargetAction = 4,
        CopyTargetToSourceAction = 5,
    };

    // The editor is not owned and may be null (nothing to follow or edit).
    ColourReplacePropertyModel(PresetEditor *editor, QObject *parent);
    ~ColourReplacePropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    QAction *action(int number) override;
    void retranslate() override;

    // After a project has been loaded: the stacking state, then the editor's settings, which the
    // model follows from then on.
    void reload() override;
    void refresh() override { reload(); }
    // Before the project closes: stops following the editor.
    void detach();
    void projectClosed() override { detach(); }

    const ColourReplace &colourReplace() const { return m_replace; }

public slots:
    // Re-reads the editor's settings and announces what changed.
    void refreshFromEditor();
    // The switch's command; whether it was pushed.
    bool setEnabled(bool enabled);
    void resetToDefaults();
    void copySourceToTarget();
    void copyTargetToSource();

private:
    ColourReplace m_replace;
    PresetEditor *m_editor;
    ToggleControlAction *m_enableAction;
    QAction *m_resetAction;
    QAction *m_copySourceToTargetAction;
    QAction *m_copyTargetToSourceAction;
};
