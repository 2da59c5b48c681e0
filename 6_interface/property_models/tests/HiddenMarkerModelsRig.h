#pragma once
// The two hidden-marker property models over the project of a command harness, fed as the
// configuration feeds them: every committed change of the video properties goes to both, every
// change of the group selection to the override model. The selection manager must exist while
// the rig lives. Main thread.

#include "property_models/HiddenMarkerGlobalPropertyModel.h"
#include "property_models/HiddenMarkerOverridePropertyModel.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <memory>

namespace property_model_test {

struct HiddenMarkerModelsRig
{
    HiddenMarkerModelsRig()
        : global(std::make_unique<HiddenMarkerGlobalPropertyModel>()),
          override(std::make_unique<HiddenMarkerOverridePropertyModel>()),
          follower(videoPropertiesRef, [this](const Archive::ObjectChangeSignal &change) {
              global->videoPropertiesChanged(change);
              override->videoPropertiesChanged(change);
          })
    {
        QObject::connect(ZentavoSelectionManager::instance(), &SelectionManager::selectionChanged, override.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             override->selectionChanged(deselected, selected);
                         });
        global->refresh();
        override->refresh();
    }

    std::unique_ptr<HiddenMarkerGlobalPropertyModel> global;
    std::unique_ptr<HiddenMarkerOverridePropertyModel> override;
    // Last member: it goes first, before the models it feeds.
    ObjectFollower follower;
};

} // namespace property_model_test
