#pragma once
// Installs the video input panel as the panel class of editor ids 7 to 11 in the column of
// property editors (PropertyEditorsWidget::createEditor then makes it for each id that has a
// model). Idempotent. Main thread.

void installVideoInputPanelFactories();
