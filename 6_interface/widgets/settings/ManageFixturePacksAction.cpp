/*
 * Gives the shared pointer its single definition, null from program start.
 */
#include "widgets/settings/ManageFixturePacksAction.h"

QAction *manageFixturePacksAction = nullptr;
