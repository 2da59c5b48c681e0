#pragma once
// The layout utilities of the pipeline strip and the list flags of its clicks. Main thread only.

#include <Qt>

class QLayout;
class QPixmap;

// The property widget list's flags for a click on tiles: 5 (close the unpinned panels, then show
// the ids) for a plain click, 3 (toggle the ids) with Control held.
uint pipelineClickFlags(Qt::KeyboardModifiers modifiers);

// Empties the layout: nested layouts are emptied and deleted, widgets are taken from their parent,
// hidden and deleted later, every item is deleted.
void clearLayout(QLayout *layout);

// The arrow between two groups: dpiScaled(18) wide, 2 x dpiScaled(4) + the tile height high, a
// line across the middle in the scheme's text colour with a head at the right end; drawn once per
// size into the application's pixmap cache ("pipeline_arrow_separator_<W>x<H>").
QPixmap pipelineSeparatorPixmap();
