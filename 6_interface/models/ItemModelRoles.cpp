#include "models/ItemModelRoles.h"
#include "models/DerivedChanges.h"
#include "property_model_core/ModelSteps.h"

// The roles are interfaces only; this unit checks that their headers stand on their own.
