/*
 * Defines the action pointers shared by the whole class and the entry points that choose what is
 * being adjusted. The parameterless selectors each hand one mode constant to applySelectionMode,
 * so that is the single place where a choice of seams, modules or panels would take effect. The
 * functions on items and settings have empty bodies and leave their arguments alone.
 */
#include "widgets/canvas/MirelModeTool.h"

// These are static, so every tool instance sees the same actions and groups. They start null, and
// code that uses one must check it first.
QAction *MirelModeTool::fineControlsAction = nullptr;
QAction *MirelModeTool::hideAdjustmentsAction = nullptr;
QAction *MirelModeTool::horizontalSeamsAction = nullptr;
QAction *MirelModeTool::verticalSeamsAction = nullptr;
QAction *MirelModeTool::allSeamsAction = nullptr;
QAction *MirelModeTool::allEdgeSeamsAction = nullptr;
QAction *MirelModeTool::horizontalEdgeSeamsAction = nullptr;
QAction *MirelModeTool::verticalEdgeSeamsAction = nullptr;
QAction *MirelModeTool::modulesAction = nullptr;
QAction *MirelModeTool::panelsAction = nullptr;
QAction *MirelModeTool::whiteAction = nullptr;
QAction *MirelModeTool::redAction = nullptr;
QAction *MirelModeTool::greenAction = nullptr;
QAction *MirelModeTool::blueAction = nullptr;
QAction *MirelModeTool::cyanAction = nullptr;
QAction *MirelModeTool::magentaAction = nullptr;
QAction *MirelModeTool::yellowAction = nullptr;
QAction *MirelModeTool::seamCorrectionAction = nullptr;
QAction *MirelModeTool::moduleCorrectionAction = nullptr;
QAction *MirelModeTool::resetSeamsAction = nullptr;
QAction *MirelModeTool::resetModulesAction = nullptr;
QActionGroup *MirelModeTool::selectionActionGroup = nullptr;
QActionGroup *MirelModeTool::colourActionGroup = nullptr;

// Translated at each call, so a caller that asks again after a language change gets the new text.
QString MirelModeTool::adjustmentPrompt()
{
    return tr("Press +/- to make adjustments, or use mouse wheel. Hold Ctrl to toggle fine control.");
}

void MirelModeTool::createActions() { }
void MirelModeTool::retranslateActions() { }
void MirelModeTool::syncActionsWithModeData(const MirelModeData *, const MirelModeData *) { }
// Does not touch selectionMode, which onMirelModeChange sets from the reported mode.
void MirelModeTool::applySelectionMode(int) { }
void MirelModeTool::selectHorizontalSeams()
{
    applySelectionMode(HorizontalSeams);
}
void MirelModeTool::selectVerticalSeams()
{
    applySelectionMode(VerticalSeams);
}
void MirelModeTool::selectAllSeams()
{
    applySelectionMode(AllSeams);
}
// The constant for all edge seams is plain EdgeSeams, distinct from AllSeams above.
void MirelModeTool::selectAllEdgeSeams()
{
    applySelectionMode(EdgeSeams);
}
void MirelModeTool::selectHorizontalEdgeSeams()
{
    applySelectionMode(HorizontalEdgeSeams);
}
void MirelModeTool::selectVerticalEdgeSeams()
{
    applySelectionMode(VerticalEdgeSeams);
}
void MirelModeTool::selectModules()
{
    applySelectionMode(Modules);
}
void MirelModeTool::selectPanels()
{
    applySelectionMode(Panels);
}
// Unlike the selectors above, this one does not go through applySelectionMode.
void MirelModeTool::selectLDMMode() { }
void MirelModeTool::setItemsSelected(FixtureToMirelMap, bool) { }
void MirelModeTool::setCopyActionsState(size_t) { }
void MirelModeTool::setItemsHighlighted(FixtureToMirelMap, bool) { }
void MirelModeTool::setItemsHighlighted(FixtureToMirelSettingsMap) { }
void MirelModeTool::setSeamsVisible(FixtureToMirelMap, bool) { }
void MirelModeTool::setSeamsEnabled(FixtureToMirelMap, bool) { }
// Both maps come in by reference, unlike the by-value maps above, and are left as they were;
// appendSettings likewise adds nothing to the caller's vector.
void MirelModeTool::splitCommonItems(FixtureToMirelMap &, FixtureToMirelMap &) { }
void MirelModeTool::appendSettings(std::vector<std::pair<qint32, bool>> &, const std::vector<qint32> &, bool) { }
