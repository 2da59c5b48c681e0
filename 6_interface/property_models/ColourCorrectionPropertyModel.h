#pragma once
// The property model of the fourteen-way colour corrector of the edited preset: the two RGB
// offset rows (white, black) as properties 4 to 9 and the hue, saturation and brightness of the
// twelve colours (red, orange, ... crimson) as properties 10 + 3k to 12 + 3k, all signed 16-bit
// values shown as ints, beside the stacking properties 0 to 3 of stack group 5. Action 0 is the
// stage's enable switch ("colourCorrectToggle"), action 1 "Reset To Defaults".
//
// The model follows the preset editor's copy of the record and hands every edit to it, which
// paces the edits and commits them as one command per gesture; the switch runs its own command,
// which a switch set from the project refuses, so following the project adds no undo step. A
// stored record whose lists are shorter than 12 colours or 2 offset rows shows no value for the
// missing entries and refuses their edits. Main thread only.

#include "property_models/ColourStageModel.h"

#include "zentavo_objects/ColourCorrection.h"

class PresetEditor;
class QAction;
class ToggleControlAction;

class ColourCorrectionPropertyModel : public ColourStageModel<ColourCorrectionModelRole>
{
    Q_OBJECT

public:
    enum Property {
        WhiteRedOffset = 4,
        WhiteGreenOffset = 5,
        WhiteBlueOffset = 6,
        BlackRedOffset = 7,
        BlackGreenOffset = 8,
        BlackBlueOffset = 9,
        // Hue, saturation and brightness of colour k are FirstColourProperty + 3k, + 1 and + 2.
        FirstColourProperty = 10,
        LastProperty = 45,
    };
    enum Action { EnableAction = 0, ResetAction = 1 };

    // The editor is not owned and may be null (nothing to follow or edit).
    ColourCorrectionPropertyModel(PresetEditor *editor, QObject *parent);
    ~ColourCorrectionPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    // Ids 4 to 45 take a whole number of the signed 16-bit range and hand it to the editor (true);
    // other ids go to the stacking base.
    bool setValue(int property, const QVariant &value) override;
    QAction *action(int number) override;
    void retranslate() override;

    // After a project has been loaded: the stacking state, then the editor's record, which the
    // model follows from then on.
    void reload() override;
    void refresh() override { reload(); }
    // Before the project closes: stops following the editor.
    void detach();
    void projectClosed() override { detach(); }

    // The switch's command; whether it was pushed.
    bool setEnabled(bool enabled);
    // The editor's reset of the whole record.
    void resetToDefaults();

    const ColourCorrection &correction() const { return m_correction; }

private:
    void refreshFromEditor();

    ColourCorrection m_correction;
    PresetEditor *m_editor;
    ToggleControlAction *m_enableAction;
    QAction *m_resetAction;
};
