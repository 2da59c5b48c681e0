/*
 * A constant table of test pattern names and a binary search over it by number.
 */
#include "zentavo_objects/PanelTestPatternNames.h"

#include <algorithm>

// Keep the rows in ascending number, or the search misses some. The row count must equal
// PanelTestPatternCount: an extra row does not compile, while a missing one leaves a zeroed row at
// the end, with null names and out of order.
const std::array<PanelTestPatternName, PanelTestPatternCount> panelTestPatternNames{{
    {0, "None", "None"},
    {1, "Identify", "Identify"},
    {2, "White", "White"},
    {3, "Red", "Red"},
    {4, "Green", "Green"},
    {5, "Blue", "Blue"},
    {32, "Greyscale Ramp", "Grey Rmp"},
    {33, "Scrolling Greyscale Ramp", "Scr Gr Rmp"},
    {34, "Scrolling Lines (Horizontal)", "Scr Lin Hor"},
    {35, "Scrolling Lines (Vertical)", "Scr Lin Ver"},
    {36, "3s White and 3s Black", "3s White and 3s Black"},
    {37, "Diagonal Scrolling Lines (45 degrees)", "Dia Scr 45"},
    {38, "Diagonal Scrolling Lines (135 degrees)", "Dia Scr 135"},
    {39, "Cycle Patterns", "Cyc Patt"},
    {40, "LDM Colouring", "LDM Col"},
    {41, "Red Ramp", "Red Rmp"},
    {42, "Green Ramp", "Green Rmp"},
    {43, "Blue Ramp", "Blue Rmp"},
    {44, "Diagonal Grid", "Diagonal Grid"},
    {45, "Scrolling Red Ramp", "Scr R Rmp"},
    {46, "Scrolling Green Ramp", "Scr G Rmp"},
    {47, "Scrolling Blue Ramp", "Scr B Rmp"},
    {48, "Checkerboard", "Chckrbrd"},
    {49, "Scrolling Checkerboard", "Scr Chckrbrd"},
    {50, "Colour and LDM Mapping", "Colour and LDM Mapping"},
    {51, "Raster Snake", "Raster Snake"},
    {52, "Port Indices", "Port Ind"},
    {53, "Black", "Black"},
}};

const PanelTestPatternName *findPanelTestPatternName(quint8 number)
{
    // Finds the first row not below the number. 10 lands on row 32, which differs, so the result
    // is null; 54 lands on the end, which must be ruled out before the row is read.
    const auto row = std::lower_bound(panelTestPatternNames.begin(), panelTestPatternNames.end(), number,
                                      [](const PanelTestPatternName &name, quint8 n) { return name.number < n; });
    return row != panelTestPatternNames.end() && row->number == number ? &*row : nullptr;
}
