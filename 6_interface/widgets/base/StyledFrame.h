#pragma once
// The separator line between the sections of a page: QFrame::HLine (4) or QFrame::VLine (5); the
// application style draws it plain. Parentless until a layout takes it. Main thread.

#include <QFrame>

class StyledFrame : public QFrame
{
public:
    explicit StyledFrame(int frameStyle);
};
