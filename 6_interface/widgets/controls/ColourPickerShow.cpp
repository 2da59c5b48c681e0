/*
 * Passes the button's colour, parent, geometry and bit depth, with both callbacks, to
 * ColourPickerWidget::showAt and returns its handle.
 */
#include "widgets/controls/ColourPickerShow.h"

#include "widgets/controls/ColourButton.h"

PopoverHandle showColourPicker(ColourButton *button, Qt::Edge edge, ColourPickerWidget::Callback change,
                               ColourPickerWidget::Callback commit, ColourPickerWidget::Flags flags)
{
    // The QPointer turns null when the button is destroyed, so a later change does nothing. An
    // empty commit gets no such default.
    if (!change)
        change = [button = QPointer<ColourButton>(button)](const QRgba64 &colour) {
            if (button)
                button->setColour(colour);
        };
    const QRgba64 colour = button->colour().value_or(QRgba64::fromRgba64(0, 0, 0, 0xFFFF));
    return ColourPickerWidget::showAt(colour, button->parentWidget(), button->geometry(), edge, std::move(change),
                                      std::move(commit), flags, button->bitDepth());
}
