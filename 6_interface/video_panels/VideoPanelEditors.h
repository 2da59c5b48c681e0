#pragma once
// Installs in the column of property editors the panel classes of this library: the override
// panel for editor id 3, the video input panel for ids 7 to 11, the test pattern panel for id 17,
// the freeze panel for editor id 19 and the blackout panel for id 20, each made only when the
// configuration has a model under its id, and the network panel for id 30 and the camera panel
// for id 31 where the configuration registers that id (without a model). Main thread.

void installVideoPanelEditors();
