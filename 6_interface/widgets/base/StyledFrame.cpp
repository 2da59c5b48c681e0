/*
 * Passes the caller's style straight to QFrame, with no check.
 */
#include "widgets/base/StyledFrame.h"

StyledFrame::StyledFrame(int frameStyle) : QFrame(nullptr)
{
    setFrameStyle(frameStyle);
}
