#pragma once
// The actions of the Mirel mode tool that panels place on their controls: the seam brightness and
// module colour corrections (checkable) and the mode action that enters the Mirel adjustment mode.
// The tool and the application object, which lie above the panels, register theirs here; until
// they do, plain actions with the same texts stand in (checkable corrections; the stand-ins' texts
// are not retranslated). Panels only place the actions, they own none. Main thread only.

class QAction;

namespace MirelToolActions {

QAction *seamBrightnessCorrectionAction();
QAction *moduleColourCorrectionAction();
QAction *modeAction();

// Registers the tool's correction actions, or brings the stand-ins back for null. Panels built
// before the call keep the actions they took.
void setCorrectionActions(QAction *seamBrightness, QAction *moduleColour);
// Registers the application's mode action, or brings the stand-in back for null.
void setModeAction(QAction *mode);

} // namespace MirelToolActions
