#pragma once
// The actions that every colour stage model owns: its enable switch (a slide switch with the
// stage's object name) and actions with an icon (reset, copy), each a child of the model, and the
// setting of an action's texts on retranslation. Main thread only.

#include <QString>

class QAction;
class QObject;
class ToggleControlAction;

namespace ColourStageActions {

// A slide switch named objectName.
ToggleControlAction *createEnableSwitch(const QString &objectName, QObject *parent);
// An action with the icon of the resource path; the reset icon without one.
QAction *createIconAction(QObject *parent,
                          const QString &iconPath = QStringLiteral(":/icons/reset_to_defaults_16x16.png"));
// Text, tool tip and status tip (none when empty).
void setTexts(QAction *action, const QString &text, const QString &toolTip, const QString &statusTip = QString());
// Checks or unchecks the switch only when its state differs, so that an unchanged state emits
// nothing.
void setChecked(QAction *action, bool checked);

} // namespace ColourStageActions
