#include "widgets/style/ZentavoStyle.h"

const ZentavoStyle::Colours &ZentavoStyle::colours()
{
    static const Colours colours;
    return colours;
}
