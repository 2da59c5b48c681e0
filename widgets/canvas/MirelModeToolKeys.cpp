// Keyboard navigation and the application-wide key and wheel filter of the Mirel mode. This form
// passes every event on.

#include "widgets/canvas/MirelModeTool.h"

#include <QEvent>
#include <QKeyEvent>

// While installed on the application, this sees events for objects throughout it, not just the
// canvas. The base implementation returns false, which lets each event go on to its receiver;
// returning true would swallow it.
bool MirelModeTool::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

// Returns false without reading the event; eventFilter does not call it.
bool MirelModeTool::handleKeyPress(QKeyEvent *event)
{
    Q_UNUSED(event);
    return false;
}

void MirelModeTool::navigateSelection(int key)
{
    Q_UNUSED(key);
}

// Neither output map is written, so a caller finds in them just what it passed in, and false tells
// it that nothing was found.
bool MirelModeTool::findAdjacentItems(int direction, int columnDelta, int rowDelta, bool cycling,
                                      FixtureToMirelMap &additions, FixtureToMirelMap &removals)
{
    Q_UNUSED(direction);
    Q_UNUSED(columnDelta);
    Q_UNUSED(rowDelta);
    Q_UNUSED(cycling);
    Q_UNUSED(additions);
    Q_UNUSED(removals);
    return false;
}

MirelModeTool::NavigationStep MirelModeTool::navigationStep(int key, qint32 seamId, quint32 fixtureId, bool first)
{
    Q_UNUSED(key);
    Q_UNUSED(seamId);
    Q_UNUSED(fixtureId);
    Q_UNUSED(first);
    // An empty initialiser, so the step holds its default values.
    return {};
}

std::pair<int, int> MirelModeTool::cycleStep(qint32 seamId, quint32 fixtureId, bool first)
{
    Q_UNUSED(seamId);
    Q_UNUSED(fixtureId);
    Q_UNUSED(first);
    // A step of zero in both parts, whatever the seam, fixture or first flag.
    return {0, 0};
}

bool MirelModeTool::seamStepAllowed(qint32 seamId, quint32 fixtureId) const
{
    Q_UNUSED(seamId);
    Q_UNUSED(fixtureId);
    return false;
}

bool MirelModeTool::selectionIsMultiple() const
{
    return false;
}

std::pair<quint32, qint32> MirelModeTool::stepAcrossFixtureEdge(int direction, quint32 fixtureId, qint32 seamId,
                                                                int column, int row, int columnDelta,
                                                                int rowDelta) const
{
    Q_UNUSED(direction);
    Q_UNUSED(seamId);
    Q_UNUSED(column);
    Q_UNUSED(row);
    Q_UNUSED(columnDelta);
    Q_UNUSED(rowDelta);
    // The fixture stays the same and the second part is -1: fixture 7 gives {7, -1}. Callers must
    // test for -1 before using it as an id.
    return {fixtureId, -1};
}
