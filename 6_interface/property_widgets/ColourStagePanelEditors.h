#pragma once
// Installs the column's panels of the colour stages: colour replace (13) with the interface state
// machine whose video pick it ends on hiding, colour correction (14) with the preset editor that
// runs its row resets, colour curves (15) and the 3D LUT (16). Each panel is made only where the
// configuration has the stage's model. Either pointer may be null (nothing to end, no resets).
// Main thread only.

class PresetEditor;
class StateMachine;

void installColourStagePanelEditors(PresetEditor *editor, StateMachine *machine);
