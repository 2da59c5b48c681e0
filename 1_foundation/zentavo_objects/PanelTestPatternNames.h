#pragma once
// The names of the test patterns that receiver cards generate themselves, keyed by their one-byte
// number: a long name and a short name that fits a 12-character display. Plain untranslated
// texts. Numbers 6 to 31 and above 53 have no row. This numbering is not TestPatternType's.

#include <QtGlobal>

#include <array>

struct PanelTestPatternName
{
    quint8 number;
    const char *longName;
    const char *shortName;
};

constexpr int PanelTestPatternCount = 28;

// In ascending number.
extern const std::array<PanelTestPatternName, PanelTestPatternCount> panelTestPatternNames;

// The row of a number, or null when it has none.
const PanelTestPatternName *findPanelTestPatternName(quint8 number);
