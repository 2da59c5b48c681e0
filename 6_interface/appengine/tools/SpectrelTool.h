#pragma once
// The actions of Spectrel mode, in which the user edits the output colour targets of the panel
// types, kept in step with two run-time objects of the project: SpectrelState (whether the mode
// is on, the two highlights, what the output shows while a target is dragged) and VideoModeState
// (video or a full-field test pattern). User actions become edit transactions on them, never undo
// steps; their changes become the state machine's enter and exit events and the checked states
// of the actions, set with the actions' signals blocked so that they start no edit.
//
// A checkable action whose edit commits nothing (nothing to change, or a failed transaction) is
// set back from the object at once, so it never shows a mode that is not on.
//
// The actions are created once and held in statics for the windows that place them. The tool set
// creates one tool without a parent; the state machine is not owned. Main thread only.

#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/TestPatternType.h"

#include <QObject>

#include <array>
#include <memory>

class PlatformDefinition;
class QAction;
class QState;
class StateMachine;
class VideoInputUsageTracker;
class VideoModeState;

namespace Archive {
class ObjectChangeSignal;
}

class SpectrelTool : public QObject
{
    Q_OBJECT

public:
    // The output actions in order: white, red, green, blue, cyan, magenta, yellow, show video.
    static constexpr size_t OutputActionCount = 8;

    explicit SpectrelTool(StateMachine *stateMachine, QObject *parent = nullptr);
    ~SpectrelTool() override;

    // Null while no tool exists.
    static QAction *spectrelAction();
    static QAction *exitAction();
    static QAction *outOfGamutAction();
    static QAction *overbrightAction();
    static QAction *targetPatternOffAction();
    static QAction *targetPatternMomentaryAction();
    static QAction *targetPatternStickyAction();
    static const std::array<QAction *, OutputActionCount> &outputActions();

    void retranslate();

    // Spectrel needs the feature bit of the definition; the variant hides the two highlights.
    void setPlatform(bool spectrelSupported, bool variant);

    // Edit transactions on SpectrelState: the mode commits only a change, the others always.
    void setSpectrelModeEnabled(bool enabled);
    void setHighlightOutOfGamut(bool on);
    void setHighlightOverbright(bool on);
    void setShowTargetOnDrag(SpectrelState::ShowTargetOnDrag mode);
    // Switches the output to the full-field pattern, or back to video (type 0 or off) keeping the
    // selected pattern; commits only a change.
    void setTestPattern(TestPatternType type, bool on);

    // The project's life cycle: loaded (the tracker, the output actions), opened with its actions
    // enabled (the Spectrel action and the stored mode), closed.
    void projectLoaded();
    void refreshFromProject();
    void releaseProject();
    void hideSpectrelAction();

    // The change signals of the two objects.
    void spectrelStateChanged(const Archive::ObjectChangeSignal &change);
    void videoModeStateChanged(const Archive::ObjectChangeSignal &change);

    // Old may be null (the object did not exist); new is not.
    void onSpectrelStateChanged(const SpectrelState *oldState, const SpectrelState &newState);
    void updateTestPatternActions(const VideoModeState &state);

    bool isSpectrelSupported() const { return m_spectrelSupported; }

private:
    void createActions();
    // Sets the checkable SpectrelState actions from the committed object.
    void resyncSpectrelActions();
    // The checked states only, with signals blocked; old may be null.
    void updateSpectrelActions(const SpectrelState *oldState, const SpectrelState &newState);
    void resyncOutputActions();
    void enterSpectrelMode();
    void checkShowTargetAction(SpectrelState::ShowTargetOnDrag mode);

    StateMachine *m_stateMachine;
    QState *m_spectrelChildState = nullptr;
    std::shared_ptr<const VideoInputUsageTracker> m_videoInputs;
    bool m_spectrelSupported = false;
};
