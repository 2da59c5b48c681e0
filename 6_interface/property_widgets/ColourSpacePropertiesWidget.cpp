/*
 * Sets up a stacking panel without Close or a usable stacking toggle, and limits disabling and the
 * overlay to the part of the content that a subclass names through stackableWidget.
 */
#include "property_widgets/ColourSpacePropertiesWidget.h"

#include "property_widgets/StackingOverlayWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QLayout>

ColourSpacePropertiesWidget::ColourSpacePropertiesWidget(QWidget *parent) : StackingPropertiesWidgetContainer(parent)
{
    setStackingToggleEnabled(false);
    setCloseVisible(false);
}

void ColourSpacePropertiesWidget::setContentEnabled(bool enabled)
{
    if (QWidget *stackable = stackableWidget())
        stackable->setEnabled(enabled);
}

void ColourSpacePropertiesWidget::setActionsEnabled(bool) { }

QList<StackingOverlayWidget *> ColourSpacePropertiesWidget::createOverlays()
{
    QWidget *stackable = stackableWidget();
    // The base names no such part, so without an override there is no overlay.
    if (!stackable)
        return {};
    auto *overlay = new StackingOverlayWidget(stackable);
    // The overlay reaches one pixel past the lower part on the sides and the bottom, and up over
    // the separator line above it.
    QMargins margins;
    int spacing = 0;
    if (const QWidget *content = contentWidget()) {
        if (const QLayout *layout = content->layout()) {
            margins = layout->contentsMargins();
            spacing = layout->spacing();
        }
    }
    // Layout margins of 9 on all sides and a spacing of 6 give 8, 7, 8 and 8 here; without a
    // layout the result is -1, 1, -1 and -1.
    overlay->setAnchorMargins(QMargins(margins.left() - 1, spacing + 1, margins.right() - 1, margins.bottom() - 1));
    overlay->setIconWidth(dpiScaled(160));
    overlay->setIconInset(dpiScaled(10));
    return {overlay};
}
