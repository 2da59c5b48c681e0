#pragma once
// The pixel and physical size of a panel type as a template file gives it, before the template
// reader copies it into the template. The unset values are 0xFFFFFFFF for the pixel counts, -1.0
// for the sizes and 0xFFFF for the module (LDM) counts.

#include <QtGlobal>

struct Dimensions
{
    static constexpr quint32 UnsetPixels = 0xFFFFFFFF;
    static constexpr quint16 UnsetLdms = 0xFFFF;

    quint32 horizontalPixels = UnsetPixels;
    quint32 verticalPixels = UnsetPixels;
    double width = -1.0;
    double height = -1.0;
    quint16 horizontalLdms = UnsetLdms;
    quint16 verticalLdms = UnsetLdms;
};
