#pragma once
// The colours of the application style that custom drawing uses (tiles, diagrams). Main thread.

#include <QColor>

namespace ZentavoStyle {

struct Colours
{
    QColor white{255, 255, 255};
    QColor inactiveText{192, 192, 192};
    QColor separator{180, 180, 180};
    QColor lightGrey{224, 224, 224};
    QColor green{0, 192, 0};
    QColor errorRed{225, 29, 37};
    QColor blue{0, 121, 191};
    QColor darkGrey{32, 32, 32};
    QColor dark{22, 24, 26};
    QColor nearBlack{18, 18, 18};
};

const Colours &colours();

} // namespace ZentavoStyle
