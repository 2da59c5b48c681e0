#pragma once
// The flow layout of the button arrays: a FlowLayout made from its parent alone, with the style's
// margins and spacings, as the widget array template builds its layout. Main thread.

#include "vortan_widgets/FlowLayout.h"

class ArrayFlowLayout : public FlowLayout
{
public:
    explicit ArrayFlowLayout(QWidget *parent) : FlowLayout(parent, -1, -1, -1) { }
};
