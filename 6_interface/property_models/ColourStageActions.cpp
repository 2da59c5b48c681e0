/*
 * Builds and updates the stage models' actions. The parent passed in owns each new action, so
 * callers keep plain pointers and delete nothing.
 */
#include "property_models/ColourStageActions.h"

#include "vortan_widgets/ToggleControlAction.h"
#include "zentavo_objects/IconFiles.h"

namespace ColourStageActions {

ToggleControlAction *createEnableSwitch(const QString &objectName, QObject *parent)
{
    auto *action = new ToggleControlAction(ToggleControlAction::SlideSwitch, parent);
    action->setObjectName(objectName);
    return action;
}

QAction *createIconAction(QObject *parent, const QString &iconPath)
{
    auto *action = new QAction(parent);
    action->setIcon(iconFromFiles({iconPath}));
    return action;
}

// Qt shows the action's text where the tool tip is empty, so passing an empty one does not
// suppress it.
void setTexts(QAction *action, const QString &text, const QString &toolTip, const QString &statusTip)
{
    action->setText(text);
    action->setToolTip(toolTip);
    action->setStatusTip(statusTip);
}

void setChecked(QAction *action, bool checked)
{
    if (action->isChecked() != checked)
        action->setChecked(checked);
}

} // namespace ColourStageActions
