#pragma once
// Opens the shared colour picker next to a colour button: the picker starts from the button's
// colour (opaque black when it has none) at the button's bit depth, anchored on the button's
// geometry in its parent. An empty change callback sets the button's colour on every change.
// Main thread only.
#include "vortan_widgets/ColourPickerWidget.h"

class ColourButton;

PopoverHandle showColourPicker(ColourButton *button, Qt::Edge edge, ColourPickerWidget::Callback change,
                               ColourPickerWidget::Callback commit, ColourPickerWidget::Flags flags = {});
