#pragma once
// The application's one selection of project objects: fixture templates, fixtures, groups,
// panels, presets, layers and video inputs, each kind sized to its archive array. For now only
// the instance and the kinds; the rules between kinds join later.
//
// Main thread only.

#include "appengine/selection/SelectionManager.h"

class ZentavoSelectionManager : public SelectionManager
{
    Q_OBJECT

public:
    // (array id, capacity) of every selectable kind, in the selection's order.
    static const std::vector<std::pair<TypeId, size_t>> &selectionKinds();

    // Creates the global instance (no parent); a second call replaces nothing and returns it.
    static ZentavoSelectionManager *createInstance();
    // Null before createInstance and after destroyInstance.
    static ZentavoSelectionManager *instance();
    static void destroyInstance();

private:
    ZentavoSelectionManager();
};
