#pragma once
// The one action of the process that leads from the Fixture Library page to the fixture pack
// manager page. The settings screen's page stack creates it (as its child) and clears the pointer
// when it goes; null while there is none. Main thread only.

class QAction;

extern QAction *manageFixturePacksAction;
