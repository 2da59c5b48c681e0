/*
 * Holds the application's single selection object and the table of kinds it is built from.
 * createInstance must run before instance returns anything, and destroyInstance ends the object's
 * life.
 */
#include "appengine/selection/ZentavoSelectionManager.h"

#include "zentavo_objects/WellKnownObjects.h"

namespace {

ZentavoSelectionManager *selectionInstance = nullptr;

} // namespace

const std::vector<std::pair<SelectionManager::TypeId, size_t>> &ZentavoSelectionManager::selectionKinds()
{
    // Built on the first call, so the table is ready when the constructor passes it to the base
    // class.
    static const std::vector<std::pair<TypeId, size_t>> kinds = {
        {FIXTURE_TEMPLATE_ARRAY_ID, 128}, {FIXTURE_ARRAY_ID, 2200}, {GROUP_ARRAY_ID, 200},      {PANEL_ARRAY_ID, 2048},
        {PRESET_ARRAY_ID, 129},           {LAYER_ARRAY_ID, 999},    {VIDEO_INPUT_ARRAY_ID, 20},
    };
    return kinds;
}

ZentavoSelectionManager::ZentavoSelectionManager() : SelectionManager(selectionKinds()) { }

ZentavoSelectionManager *ZentavoSelectionManager::createInstance()
{
    if (!selectionInstance)
        selectionInstance = new ZentavoSelectionManager();
    return selectionInstance;
}

ZentavoSelectionManager *ZentavoSelectionManager::instance()
{
    return selectionInstance;
}

void ZentavoSelectionManager::destroyInstance()
{
    delete selectionInstance;
    // Resetting the pointer keeps instance from returning a deleted object and lets createInstance
    // build a new one.
    selectionInstance = nullptr;
}
