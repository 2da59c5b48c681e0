/*
 * Turns a compact constant table of CTA-861 video formats into a map from VIC to blanking-based
 * timing. The rows hold totals, as the standard's formats are usually given, and buildTable
 * subtracts the active part once, when the map is first asked for. Lookups then share that one
 * constant map, and vicTiming hands out copies of its entries. Names take a separate path through
 * vicTimingName, so a VIC can have a name without having a timing here.
 */
#include "hardware/CeaVicTimings.h"
#include "hardware/VideoTimingNames.h"

namespace {

// CTA-861 progressive formats: active and total pixels per line, sync offset (front porch) and
// width, active and total lines, line sync offset and width, pixel clock of the format's own
// timing in 10 kHz (truncated: 185.625 MHz is 18562).
struct CeaFormat
{
    // The map key. A second row with the same VIC would overwrite the first one in buildTable.
    uint8_t vic;
    // The total must not be below the active count, or the blanking computed from them would wrap
    // around in 16 bits.
    uint16_t hActive, hTotal, hFrontPorch, hSync;
    uint16_t vActive, vTotal, vFrontPorch, vSync;
    // The largest clock here, 594 MHz, is 59400 in this unit and still fits 16 bits.
    uint16_t pixelClock;
};

// A row can be checked by multiplying the totals by the frame rate: VIC 16 has 2200 x 1125 x 60 =
// 148.5 MHz, written as 14850. Rows may repeat a timing under another VIC, as 2 and 3 do, because
// the picture aspect ratio that separates them is not stored.
constexpr CeaFormat ceaFormats[] = {
    {1, 640, 800, 16, 96, 480, 525, 10, 2, 2517},
    {2, 720, 858, 16, 62, 480, 525, 9, 6, 2700},
    {3, 720, 858, 16, 62, 480, 525, 9, 6, 2700},
    {4, 1280, 1650, 110, 40, 720, 750, 5, 5, 7425},
    {16, 1920, 2200, 88, 44, 1080, 1125, 4, 5, 14850},
    {17, 720, 864, 12, 64, 576, 625, 5, 5, 2700},
    {18, 720, 864, 12, 64, 576, 625, 5, 5, 2700},
    {19, 1280, 1980, 440, 40, 720, 750, 5, 5, 7425},
    {31, 1920, 2640, 528, 44, 1080, 1125, 4, 5, 14850},
    {32, 1920, 2750, 638, 44, 1080, 1125, 4, 5, 7425},
    {33, 1920, 2640, 528, 44, 1080, 1125, 4, 5, 7425},
    {34, 1920, 2200, 88, 44, 1080, 1125, 4, 5, 7425},
    {60, 1280, 3300, 1760, 40, 720, 750, 5, 5, 5940},
    {61, 1280, 3960, 2420, 40, 720, 750, 5, 5, 7425},
    {62, 1280, 3300, 1760, 40, 720, 750, 5, 5, 7425},
    {63, 1920, 2200, 88, 44, 1080, 1125, 4, 5, 29700},
    {64, 1920, 2640, 528, 44, 1080, 1125, 4, 5, 29700},
    // 64:27 versions of 60, 61, 62, 19 and 4
    {65, 1280, 3300, 1760, 40, 720, 750, 5, 5, 5940},
    {66, 1280, 3960, 2420, 40, 720, 750, 5, 5, 7425},
    {67, 1280, 3300, 1760, 40, 720, 750, 5, 5, 7425},
    {68, 1280, 1980, 440, 40, 720, 750, 5, 5, 7425},
    {69, 1280, 1650, 110, 40, 720, 750, 5, 5, 7425},
    // 64:27 versions of 32, 33, 34, 31, 16, 64 and 63
    {72, 1920, 2750, 638, 44, 1080, 1125, 4, 5, 7425},
    {73, 1920, 2640, 528, 44, 1080, 1125, 4, 5, 7425},
    {74, 1920, 2200, 88, 44, 1080, 1125, 4, 5, 7425},
    {75, 1920, 2640, 528, 44, 1080, 1125, 4, 5, 14850},
    {76, 1920, 2200, 88, 44, 1080, 1125, 4, 5, 14850},
    {77, 1920, 2640, 528, 44, 1080, 1125, 4, 5, 29700},
    {78, 1920, 2200, 88, 44, 1080, 1125, 4, 5, 29700},
    {79, 1680, 3300, 1360, 40, 720, 750, 5, 5, 5940},
    {80, 1680, 3168, 1228, 40, 720, 750, 5, 5, 5940},
    {81, 1680, 2640, 700, 40, 720, 750, 5, 5, 5940},
    {82, 1680, 2200, 260, 40, 720, 750, 5, 5, 8250},
    {83, 1680, 2200, 260, 40, 720, 750, 5, 5, 9900},
    {86, 2560, 3750, 998, 44, 1080, 1100, 4, 5, 9900},
    {87, 2560, 3200, 448, 44, 1080, 1125, 4, 5, 9000},
    {88, 2560, 3520, 768, 44, 1080, 1125, 4, 5, 11880},
    {89, 2560, 3300, 548, 44, 1080, 1125, 4, 5, 18562},
    {90, 2560, 3000, 248, 44, 1080, 1100, 4, 5, 19800},
    {93, 3840, 5500, 1276, 88, 2160, 2250, 8, 10, 29700},
    {94, 3840, 5280, 1056, 88, 2160, 2250, 8, 10, 29700},
    {95, 3840, 4400, 176, 88, 2160, 2250, 8, 10, 29700},
    {96, 3840, 5280, 1056, 88, 2160, 2250, 8, 10, 59400},
    {97, 3840, 4400, 176, 88, 2160, 2250, 8, 10, 59400},
    {98, 4096, 5500, 1020, 88, 2160, 2250, 8, 10, 29700},
    {99, 4096, 5280, 968, 88, 2160, 2250, 8, 10, 29700},
    {100, 4096, 4400, 88, 88, 2160, 2250, 8, 10, 29700},
    {101, 4096, 5280, 968, 88, 2160, 2250, 8, 10, 59400},
    {102, 4096, 4400, 88, 88, 2160, 2250, 8, 10, 59400},
    // 64:27 versions of 93 to 97
    {103, 3840, 5500, 1276, 88, 2160, 2250, 8, 10, 29700},
    {104, 3840, 5280, 1056, 88, 2160, 2250, 8, 10, 29700},
    {105, 3840, 4400, 176, 88, 2160, 2250, 8, 10, 29700},
    {106, 3840, 5280, 1056, 88, 2160, 2250, 8, 10, 59400},
    {107, 3840, 4400, 176, 88, 2160, 2250, 8, 10, 59400},
    // the 48 Hz formats
    {108, 1280, 2500, 960, 40, 720, 750, 5, 5, 9000},
    {109, 1280, 2500, 960, 40, 720, 750, 5, 5, 9000},
    {110, 1680, 2750, 810, 40, 720, 750, 5, 5, 9900},
    {111, 1920, 2750, 638, 44, 1080, 1125, 4, 5, 14850},
    {112, 1920, 2750, 638, 44, 1080, 1125, 4, 5, 14850},
    {113, 2560, 3750, 998, 44, 1080, 1100, 4, 5, 19800},
    {114, 3840, 5500, 1276, 88, 2160, 2250, 8, 10, 59400},
    {115, 4096, 5500, 1020, 88, 2160, 2250, 8, 10, 59400},
    {116, 3840, 5500, 1276, 88, 2160, 2250, 8, 10, 59400},
};

std::map<uint8_t, VicTiming> buildTable()
{
    std::map<uint8_t, VicTiming> table;
    for (const CeaFormat &format : ceaFormats) {
        // The lookup creates the zeroed entry, which is then filled in place through the
        // reference.
        VicTiming &timing = table[format.vic];
        timing.hActive = format.hActive;
        // For VIC 16 this is 2200 - 1920 = 280 pixels, of which the front porch takes 88 and the
        // sync 44; the remaining 148 are the back porch, which has no field of its own.
        timing.hBlank = uint16_t(format.hTotal - format.hActive);
        timing.hFrontPorch = format.hFrontPorch;
        timing.hSync = format.hSync;
        timing.vActive = format.vActive;
        timing.vBlank = uint16_t(format.vTotal - format.vActive);
        timing.vFrontPorch = format.vFrontPorch;
        timing.vSync = format.vSync;
        timing.pixelClock = format.pixelClock;
    }
    return table;
}

} // namespace

// The comparison is exact, so a clock from elsewhere must be truncated to 10 kHz in the same way
// before it can match. Equal timings do not prove equal VICs: the entries of 4 and 69 compare
// equal.
bool VicTiming::operator==(const VicTiming &other) const
{
    return hActive == other.hActive && hBlank == other.hBlank && hFrontPorch == other.hFrontPorch &&
        hSync == other.hSync && vActive == other.vActive && vBlank == other.vBlank &&
        vFrontPorch == other.vFrontPorch && vSync == other.vSync && pixelClock == other.pixelClock;
}

// The reference stays valid until the statics are destroyed at exit, so callers may keep it and
// iterate without a lock.
const std::map<uint8_t, VicTiming> &ceaVicTimings()
{
    // Built once; a function-local static is safe when the main thread and a worker come first
    // at the same time.
    static const std::map<uint8_t, VicTiming> table = buildTable();
    return table;
}

VicTiming vicTiming(uint8_t vic)
{
    const auto &table = ceaVicTimings();
    const auto found = table.find(vic);
    // Using find keeps an unknown VIC from adding an entry, which the constant map would not allow
    // anyway. Since no row has an active width of 0, a caller can recognise the empty result by
    // hActive.
    return found == table.end() ? VicTiming() : found->second;
}

QString vicName(uint8_t vic)
{
    // A null name is caught here, so callers get a printable text for any VIC.
    const char *name = vicTimingName(vic);
    return name ? QString::fromLatin1(name) : QStringLiteral("????");
}
