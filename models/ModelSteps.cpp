#include "models/ModelSteps.h"
#include "models/DerivedChanges.h"
#include "models/ItemModelRoles.h"

// The roles are interfaces only; this unit checks that their headers stand on their own.
