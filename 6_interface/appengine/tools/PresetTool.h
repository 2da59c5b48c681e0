#pragma once
// The interface-side companion of the preset editor: the process-wide actions that the scaler and
// preset panels show (reset the viewport, snap the active area to the canvas or the input, the
// aspect-ratio choice, and the four content-mask toggles shown while a preset is recorded), kept in
// step with the editor; it follows the state machine's record-preset and spectral calibration
// states and hands the current selection to the editor as the target of override edits.
// One tool exists (the tool set's); the actions are its children. GUI thread only.

#include <QObject>

#include <memory>

class PlatformDefinition;
class PresetEditor;
class QAction;
class QActionGroup;
class StateMachine;

class PresetTool : public QObject
{
public:
    PresetTool(PresetEditor *presetEditor, StateMachine *stateMachine, QObject *parent = nullptr);
    ~PresetTool() override;

    // The actions, for the panels; null while no tool exists.
    static QAction *resetViewportAction();
    static QAction *snapToCanvasAction();
    static QAction *snapToInputAction();
    static QAction *freeAspectAction();
    static QAction *fourByThreeAction();
    static QAction *sixteenByNineAction();
    static QAction *colourMaskAction();
    static QAction *positionMaskAction();
    static QAction *videoMaskAction();
    static QAction *spectrelMaskAction();

    void retranslate();
    // Without the Spectrel feature the Spectrel mask is never shown.
    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition);
    // Reads the application's selection: fixtures first, then groups, else none.
    void handleSelectionChange();

private:
    bool hasSpectrel() const;
    void startRecording();
    void stopRecording();
    void maskToggled(QAction *action);
    void synchroniseMasks();
    void synchroniseAspect();

    PresetEditor *m_presetEditor;
    StateMachine *m_stateMachine;
    QActionGroup *m_aspectGroup;
    QActionGroup *m_maskGroup;
    std::shared_ptr<const PlatformDefinition> m_definition;
};
