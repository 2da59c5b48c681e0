#pragma once
// The steps of the engine record and its tool set, one short text each ("create PanelTopology",
// "PresetEditor::setPlatformDefinition"), handed as they run to the sink installed, if any: the
// order of start-up, platform, project and teardown steps for diagnostics and tests. Without a
// sink a step costs one test. Main thread.

#include <functional>

namespace EngineTrace {

using Sink = std::function<void(const char *step)>;

// Replaces the sink; an empty one removes it.
void setSink(Sink sink);
void note(const char *step);

} // namespace EngineTrace
