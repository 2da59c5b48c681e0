#pragma once
// What the thumbnail button arrays (stored frames, test patterns) share: the 100 x 56 icon size
// and the button set-up (checkable, text under the icon). Main thread.

#include "widgets/labels/CornerIndicatorButton.h"

#include "zentavo_objects/IconFiles.h"

#include <QSize>

inline QSize thumbnailIconSize()
{
    return QSize(int(dpiScaled(100)), int(dpiScaled(56)));
}

inline void setUpThumbnailButton(CornerIndicatorButton *button)
{
    button->setCheckable(true);
    button->setIconSize(thumbnailIconSize());
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}
