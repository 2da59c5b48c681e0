#pragma once
// Puts the canvas's Mirel mode tool behind the adjustment link: the tool's notices reach the
// adjustment controls and panel, their requests reach the tool, and the tool's shared actions
// replace the stand-ins (the two corrections also for the global colour panel). Binding another
// tool, or null, drops the former binding; a destroyed tool unbinds itself. Main thread only.

class MirelModeTool;

void bindMirelAdjustmentTool(MirelModeTool *tool);
