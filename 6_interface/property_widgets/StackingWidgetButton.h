#pragma once
// The title-bar button of the stacking toggle: bold "FreeSans" 9 pt, icon right of the text,
// icon only unless the section follows the leader (then the text stands beside it), no focus.
// While the action's highlight animation runs, what the button draws glows pure green, fading
// with the animation. Main thread only.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <QPointer>
#include <QToolButton>

class StackingWidgetButton : public QToolButton
{
    Q_OBJECT

public:
    StackingWidgetButton(StackingPropertiesWidgetContainer::StackingWidgetAction *action, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateButtonStyle();

    QPointer<StackingPropertiesWidgetContainer::StackingWidgetAction> m_action;
};
