#pragma once
// Low latency takes the processing stages of the Casko and the Dunlo away: it is active while the
// user's low-latency flag of VideoProperties is set or, without it, while the canvas demands it.
// Without the VideoProperties object (or either object of a change) nothing is decided, and the
// tiles are left alone. Main thread.

#include "archive/ObjectChangeSignal.h"

#include <optional>

class PipelineTile;

namespace LowLatencyStep {

// The state of the project's VideoProperties; empty without the object or a project database.
std::optional<bool> projectState();
// The new state when the change turned low latency on or off; empty otherwise.
std::optional<bool> changedState(const Archive::ObjectChangeSignal &change);
// Each tile is enabled exactly when low latency is not active (it signals only a change).
void applyToTiles(std::initializer_list<PipelineTile *> tiles, bool active);

} // namespace LowLatencyStep
