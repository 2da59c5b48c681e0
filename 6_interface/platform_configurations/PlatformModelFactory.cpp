/*
 * Anchors the factory interface with an out-of-line destructor; the interface has no state to
 * release.
 */
#include "platform_configurations/PlatformModelFactory.h"

PlatformModelFactory::~PlatformModelFactory() = default;
