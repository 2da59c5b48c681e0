#pragma once
// The live switch of one flag of the project's VideoModeState (blackout or freeze) behind a toggle
// action: the blackout and freeze models each own one. A switch is live output state, not an
// edit: it is written directly in an edit transaction of its own and never reaches the undo
// stack.
//
// switchTo writes the flag when it differs from the committed one; when the write fails (the
// database throws), the failure is logged once and the toggle is set back to the committed flag
// without writing again, so that the switch never shows a state the output does not have.
// follow sets the toggle from a committed VideoModeState; the toggled signal that this emits does
// not write back. While locked (the stack leader drives the switch) the toggle is disabled and a
// switch request only shows the stored flag again. Main thread only.

#include "zentavo_objects/VideoModeState.h"

class QAction;

class VideoModeSwitch
{
public:
    using Flag = bool VideoModeState::*;

    // The toggle is not owned; name is the switch's name in the log ("Blackout", "Freeze").
    VideoModeSwitch(QAction *toggle, Flag flag, const char *name);

    // The slot of the toggle's toggled(bool). Returns at once while the toggle is being set from
    // the project.
    void switchTo(bool on);
    // Sets the toggle's checked state from the object; null (no VideoModeState) shows off.
    void follow(const VideoModeState *state);
    // The same from the committed object of the current project.
    void followCommitted();
    void setLocked(bool locked);

private:
    QAction *m_toggle;
    Flag m_flag;
    const char *m_name;
    bool m_updating = false;
    bool m_locked = false;
};
