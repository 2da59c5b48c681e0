#pragma once
// The frame of the input and output colour-space panels: a stacking panel whose stacking toggle
// only shows the state (the group is switched elsewhere) and that has no Close action. While the
// unit follows a stack leader only the lower part of the content (stackableWidget) is disabled
// and covered by one overlay; the list above it stays usable and the tool-bar actions are left
// alone (the models disable their reset action themselves then). Main thread only.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

class ColourSpacePropertiesWidget : public StackingPropertiesWidgetContainer
{
    Q_OBJECT

public:
    explicit ColourSpacePropertiesWidget(QWidget *parent = nullptr);

    // The part of the content that stacking disables and covers; null in the base.
    virtual QWidget *stackableWidget() const { return nullptr; }

protected:
    void setContentEnabled(bool enabled) override;
    void setActionsEnabled(bool enabled) override;
    QList<StackingOverlayWidget *> createOverlays() override;
};
