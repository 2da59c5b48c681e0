#pragma once
// The settings that describe the LED driver chips, row decoders and wiring of a panel type's
// modules. Each vocabulary has displayName, keyName and fromKeyName (see VocabularyTable.h):
// a value without a row has the key text "???" and shows as "???" unless noted; a text without a
// row gives Invalid unless noted. Templates store the LED driver chip by key text under "IcType".
// Tables are built on first use and read-only afterwards; any thread may call.

#include "zentavo_objects/VocabularyTable.h"

#include <QString>
#include <QtGlobal>

// Rows: Off "Off (1:1)", n "n:1" for every n from 2 to 128, Invalid "Invalid". Only "Off (1:1)"
// and "Invalid" are translated.
enum class PwmRatio : qint32 { Invalid = -1, Off = 1 };

// A value without a row shows as the translated "Unknown"; a text without a row gives None.
enum class ScanType : qint32 { None = 0, Channel = 1, ScanBank = 2, Full = 3 };

// "Normal", "x2 with buffers", "x2 with flip-flops".
enum class BufferMode : qint32 { Invalid = -1, Normal = 0, X2WithBuffers = 1, X2WithFlipFlops = 2 };

// The order of the colours of the LEDs (R red, G green, B blue, F the fourth colour), for one
// driver chip per colour (Multi-IC) or one chip for all (Single-IC).
enum class ColourOrder : qint32 {
    Invalid = -1, // no key text
    RgbMultiIc = 0,
    RbgMultiIc = 1,
    GrbMultiIc = 2,
    GbrMultiIc = 3,
    BrgMultiIc = 4,
    BgrMultiIc = 5,
    RgbSingleIc = 6,
    RbgSingleIc = 7,
    GrbSingleIc = 8,
    GbrSingleIc = 9,
    BrgSingleIc = 10,
    BgrSingleIc = 11,
    RgbfMultiIc = 12,
    GrbfMultiIc = 13,
    BrgfMultiIc = 14,
    RbgfMultiIc = 15,
    GbrfMultiIc = 16,
    BgrfMultiIc = 17,
    BgfrMultiIc = 18,
    GbfrMultiIc = 19,
    FbgrMultiIc = 20,
    BfgrMultiIc = 21,
    GfbrMultiIc = 22,
    FgbrMultiIc = 23,
    FrbgMultiIc = 24,
    RfbgMultiIc = 25,
    BfrgMultiIc = 26,
    FbrgMultiIc = 27,
    RbfgMultiIc = 28,
    BrfgMultiIc = 29,
    GrfbMultiIc = 30,
    RgfbMultiIc = 31,
    FgrbMultiIc = 32,
    GfrbMultiIc = 33,
    RfgbMultiIc = 34,
    FrgbMultiIc = 35,
    SingleColour = 36,
};

// The row decoder chip. Display names are translated, the fallback "???" is not.
enum class DecoderIc : qint32 {
    Invalid = -1, // no key text
    Binary = 0,
    RT5929 = 1,
    RT5956 = 2,
    RT5957 = 3,
    RT5958 = 4,
    RT5960 = 5,
    RT5960B = 6,
    RT5988 = 7,
    RT5990 = 8,
    AG5958 = 9,
    HX6058 = 10,
    ICND2018 = 11,
    ICND2019 = 12,
    ICND3018 = 13,
    ICND3019 = 14,
    TA5013 = 15,
    RT5953 = 16,
    HX6158H = 17,
};

enum class SignalPolarity : qint32 { Invalid = -1, ActiveHigh = 0, ActiveLow = 1 };

// "131 (SRCLK/LCK/DCLK) + 167 (OE/BK) + 135 (SER/DIN/SDIN)" and
// "131 (SRCLK/LCK/DCLK) + 135 (OE/BK) + 137 (SER/DIN/SDIN)".
enum class DriverPinGroup : qint32 { Invalid = -1, Pins131_167_135 = 0, Pins131_135_137 = 1 };

// When an operation is applied relative to power-up and LED error detection.
enum class ApplyTiming : qint32 {
    Invalid = -1,
    Never = 0,
    OnlyOnPowerUp = 1,
    OnlyBeforeLedErrorDetection = 2,
    OnPowerUpAndBeforeLedErrorDetection = 3,
    OnEveryPwmEngineReconfiguration = 4,
};

// The LED driver chip, named by its key text; there are no display names. The values 7, 12, 19
// and 20 have no row.
enum class LedDriverType : quint32 {
    MBI6023 = 0,
    MBI5153 = 1,
    MBI5152 = 2,
    MBI5051A = 3,
    MBI5050 = 4,
    MBI5042B = 5,
    MBI5042A = 6,
    MY9366 = 8,
    MY9269 = 9,
    MY9266 = 10,
    MBI5252A = 11,
    MBI5043 = 13,
    MBI5041B = 14,
    MBI5051B = 15,
    MBI5151 = 16,
    MBI5155 = 17,
    MBI5353A = 18,
    MBI5353B = 21,
    ICN2050 = 22,
    ICN2053 = 23,
    SCL8060 = 24,
    MBI5359 = 25,
    SCL8080 = 26,
    MBI5759A = 27,
    SUM2035 = 28,
    ICND2055 = 29,
    MY9748 = 30,
    MBI5253A = 31,
    SUM2036 = 32,
    MBI5754A = 33,
    ICND2069 = 34,
    ICND2059 = 35,
    MBI5850A = 36,
    MBI5158 = 37,
    MBI5251 = 38,
    ICND2153 = 39,
    MBI5264 = 40,
    ICND2065 = 41,
    MBI5252B = 42,
    MBI5253B = 43,
    RT5965 = 44,
    RT5966 = 45,
    FM6569 = 46,
    MY9758 = 47,
    ICND2076 = 48,
    MBI5754B = 49,
    MBI5850B = 50,
    MBI5759B = 51,
    ICND2055S = 52,
    ICND2165 = 53,
    MBI5762 = 54,
    ICND2169 = 55,
    MBI5268 = 56,
    XM10486G = 57,
    ICND3065 = 58,
    NT27052 = 59,
    MY9758A = 60,
    ICND1069 = 61,
    ICND1065S = 62,
    Invalid = 0xFFFFFFFF, // no key text
};

template<> const VocabularyTable<PwmRatio> &vocabularyTable<PwmRatio>();
template<> QString displayName<PwmRatio>(PwmRatio value);

template<> const VocabularyTable<ScanType> &vocabularyTable<ScanType>();
template<> QString displayName<ScanType>(ScanType value);

template<> const VocabularyTable<BufferMode> &vocabularyTable<BufferMode>();
template<> const VocabularyTable<ColourOrder> &vocabularyTable<ColourOrder>();
template<> const VocabularyTable<DecoderIc> &vocabularyTable<DecoderIc>();
template<> const VocabularyTable<SignalPolarity> &vocabularyTable<SignalPolarity>();
template<> const VocabularyTable<DriverPinGroup> &vocabularyTable<DriverPinGroup>();
template<> const VocabularyTable<ApplyTiming> &vocabularyTable<ApplyTiming>();

// Filled by fillLedDriverTable on first use.
template<> const VocabularyTable<LedDriverType> &vocabularyTable<LedDriverType>();
template<> QString displayName<LedDriverType>(LedDriverType value) = delete;
// Inserts the rows once; every lookup calls it first, later calls find the table filled. Safe
// when several threads reach it at once.
void fillLedDriverTable();
