#include "management_app_local/UnitModelFactory.h"
