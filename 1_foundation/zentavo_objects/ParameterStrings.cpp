/*
 * Answers a PID with a text from one map, which the first lookup fills and later lookups only
 * search. The builder adds the fixed rows of a constant array first, then the rows it generates in
 * loops for modules, colours, configuration registers, voltages and bars; the first row added for
 * a PID stays. Each row pairs a function that translates when called with a string made during the
 * build. The functions keep bare pointers to the source texts, so these have to be string literals
 * or other storage that lives as long as the program.
 */
#include "zentavo_objects/ParameterStrings.h"

#include "zentavo_objects/ParameterPages.h"

#include <QCoreApplication>

#include <utility>

namespace {

// The context under which the StringEntry constructors look up their texts at run time. It has to
// equal the literal in the QT_TRANSLATE_NOOP marks, because lupdate files each source text under
// that literal; with a different value, translate would find no entry and return the English text.
// The marks repeat the literal since lupdate reads the source and cannot follow a constant.
constexpr const char *Context = "ParameterStrings";

// A fixed row in a form that a constexpr array can hold, which a StringEntry with its QString and
// std::function cannot be. It is turned into a StringEntry when the table is built.
struct PlainRow
{
    // Needs the full unsigned range: the highest fixed row is 43590, more than a signed 16-bit
    // number holds.
    quint16 id;
    // The row with instance 0 also answers for instances of its id that have no row. PID 401 has
    // rows for 0 to 3, so instance 2 gives "SPF+ 1 Temperature" and instance 7 gives
    // "Temperature".
    quint16 instance;
    // Source text and translation key in one. Changing a literal here also changes the
    // untranslated name, and existing translations no longer match it until they are updated.
    const char *text;
};

// The parameters known by number, and the panel error-status texts with their "%1" unfilled.
constexpr PlainRow PlainRows[] = {
    {1, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Capabilities")},
    {2, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Firmware Version")},
    {3, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Serial Number")},
    {4, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Maximum Luminance")},
    {5, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Current Luminance")},
    {7, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Test Pattern")},
    {8, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Test Pattern Gain")},
    {12, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Disable Status Indicators")},
    {13, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Fan A Speed")},
    {13, 1, QT_TRANSLATE_NOOP("ParameterStrings", "Fan B Speed")},
    {14, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Fan Off")},
    {15, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Author")},
    {16, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Golden")},
    {17, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Revision")},
    {18, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Timestamp")},
    {23, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Accelerated Association (Chain)")},
    {24, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Accelerated Association (Panel)")},
    {25, 0, QT_TRANSLATE_NOOP("ParameterStrings", "OSD Active")},
    {26, 0, QT_TRANSLATE_NOOP("ParameterStrings", "OSD Page Control")},
    {27, 0, QT_TRANSLATE_NOOP("ParameterStrings", "OSD Large Fonts")},
    {28, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Panel Config Version")},
    {100, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Calibration Count")},
    {101, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Calibrated RGB")},
    {102, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Calibrated White")},
    {200, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Selected Calibration")},
    {201, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Current RGB")},
    {202, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Current White")},
    {203, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Current Gamma")},
    {212, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Umbrel")},
    {213, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Studio Mode")},
    {214, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Max Frame Rate")},
    {215, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Calvio")},
    {216, 0, QT_TRANSLATE_NOOP("ParameterStrings", "LED On-Time")},
    {217, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Quent")},
    {218, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Operating Mode")},
    {219, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Free-run Frame Rate")},
    {220, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Calvio Profile Name")},
    {221, 0, QT_TRANSLATE_NOOP("ParameterStrings", "LED Driver Bit Depth")},
    {222, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Extended Bit Depth")},
    {223, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Sensor Readout Time")},
    {224, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Fan Control Setting")},
    {225, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Quent Active Time")},
    {226, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Black out inactive period video")},
    {227, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Only show inactive period markers")},
    {400, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Orientation")},
    {401, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Temperature")},
    {401, 1, QT_TRANSLATE_NOOP("ParameterStrings", "Copper PHY Temperature")},
    {401, 2, QT_TRANSLATE_NOOP("ParameterStrings", "SPF+ 1 Temperature")},
    {401, 3, QT_TRANSLATE_NOOP("ParameterStrings", "SPF+ 2 Temperature")},
    {402, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Humidity")},
    {404, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Tarvo Temperature: FPGA Core")},
    {404, 1, QT_TRANSLATE_NOOP("ParameterStrings", "Tarvo Temperature: FPGA H-Tile")},
    {404, 2, QT_TRANSLATE_NOOP("ParameterStrings", "Tarvo Temperature: Power Controller")},
    {404, 3, QT_TRANSLATE_NOOP("ParameterStrings", "Tarvo Temperature: 0.85V Rail")},
    {404, 4, QT_TRANSLATE_NOOP("ParameterStrings", "Tarvo Temperature: 1.03V Rail")},
    {404, 5, QT_TRANSLATE_NOOP("ParameterStrings", "Tarvo Temperature: 1.80V Rail")},
    {404, 6, QT_TRANSLATE_NOOP("ParameterStrings", "Tarvo Temperature: PCB")},
    {500, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL Panel Edges Horizontal")},
    {501, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL Panel Edges Vertical")},
    {510, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL Seam Edges Horizontal")},
    {511, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL Seam Edges Vertical")},
    {520, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Master Luminance")},
    {521, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Master Red")},
    {522, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Master Green")},
    {523, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Master Blue")},
    {524, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS White Luminance")},
    {525, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS White Red")},
    {526, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS White Green")},
    {527, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS White Blue")},
    {528, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Red Hue")},
    {529, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Red Saturation")},
    {530, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Red Luminance")},
    {531, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Green Hue")},
    {532, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Green Saturation")},
    {533, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Green Luminance")},
    {534, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Blue Hue")},
    {535, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Blue Saturation")},
    {536, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Blue Luminance")},
    {537, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Cyan Hue")},
    {538, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Cyan Saturation")},
    {539, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Cyan Luminance")},
    {540, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Magenta Hue")},
    {541, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Magenta Saturation")},
    {542, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Magenta Luminance")},
    {543, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Yellow Hue")},
    {544, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Yellow Saturation")},
    {545, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL CMS Yellow Luminance")},
    {590, 0, QT_TRANSLATE_NOOP("ParameterStrings", "MIREL NV Storage Trigger")},
    {700, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Canvas X Position")},
    {701, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Canvas Y Position")},
    {702, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Canvas Rotation")},
    {710, 0, QT_TRANSLATE_NOOP("ParameterStrings", "StarTracker Output Frame Mask")},
    {711, 0, QT_TRANSLATE_NOOP("ParameterStrings", "StarTracker Background Gain")},
    {717, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Markers Mode")},
    {1050, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Root Node Name")},
    {1101, 0, ""},
    {1102, 0, ""},
    {1103, 0, ""},
    {1104, 0, ""},
    {1109, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Output 1 Status")},
    {1109, 1, QT_TRANSLATE_NOOP("ParameterStrings", "Output 2 Status")},
    {1109, 2, QT_TRANSLATE_NOOP("ParameterStrings", "Output 3 Status")},
    {1109, 3, QT_TRANSLATE_NOOP("ParameterStrings", "Output 4 Status")},
    {1109, 4, QT_TRANSLATE_NOOP("ParameterStrings", "Output 5 Status")},
    {1109, 5, QT_TRANSLATE_NOOP("ParameterStrings", "Output 6 Status")},
    {1109, 6, QT_TRANSLATE_NOOP("ParameterStrings", "Output 7 Status")},
    {1109, 7, QT_TRANSLATE_NOOP("ParameterStrings", "Output 8 Status")},
    {1109, 8, QT_TRANSLATE_NOOP("ParameterStrings", "Output 9 Status")},
    {1109, 9, QT_TRANSLATE_NOOP("ParameterStrings", "Output 10 Status")},
    {1109, 10, QT_TRANSLATE_NOOP("ParameterStrings", "Management Port Status")},
    {1109, 11, QT_TRANSLATE_NOOP("ParameterStrings", "X1 Status")},
    {1109, 12, QT_TRANSLATE_NOOP("ParameterStrings", "X2 Status")},
    {1110, 0, QT_TRANSLATE_NOOP("ParameterStrings", "X1 Media")},
    {1110, 1, QT_TRANSLATE_NOOP("ParameterStrings", "X2 Media")},
    {1205, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Spectrel Zebra Out of Gamut")},
    {1206, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Spectrel Zebra Overbright")},
    {1207, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Spectrel Zebra Offset")},
    {1210, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Spectrel Achievable Colour")},
    {1211, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Spectrel Panel Group")},
    {1213, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Screen Brightness Limit")},
    {1220, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Heskel Enable")},
    {1221, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Heskel Amount")},
    {2064, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Invalid firmware signature")},
    {2080, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Module %1 is missing")},
    {2081, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Calibration bank %1 has failed to load from module")},
    {2082, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Calibration bank %1 on module(s) is empty")},
    {2083, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Calibration bank %1 on module(s) is corrupt")},
    {2084, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Modules in calibration bank %1 have incompatible calibration")},
    {2112, 0, QT_TRANSLATE_NOOP("ParameterStrings", "LCD firmware reload failed")},
    {2113, 0, QT_TRANSLATE_NOOP("ParameterStrings", "LCD comms failed")},
    {2303, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Internal error")},
    {2305, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Sensor %1 has reached alert temperature threshold")},
    {2306, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Sensor %1 has reached critical temperature threshold")},
    {2307, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Sensor %1 has reached error temperature threshold")},
    {2308, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Sensor %1 has reached alert humidity threshold")},
    {2309, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Sensor %1 has reached critical humidity threshold")},
    {2310, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Sensor %1 has reached error humidity threshold")},
    {2311, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Voltage channel %1 has a value outside the expected range.")},
    {2312, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Module %1 has reached alert temperature threshold")},
    {2313, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Module %1 has reached critical temperature threshold")},
    {2314, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Module %1 has reached error temperature threshold")},
    {2336, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Fan %1 is running slow")},
    {2337, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Fan %1 has stopped ")},
    {2338, 0, QT_TRANSLATE_NOOP("ParameterStrings", "PSU %1 has failed")},
    {2368, 0,
     QT_TRANSLATE_NOOP(
         "ParameterStrings",
         "Receiving HDR with an incompatible (non-Spectrel) calibration bank selected, panel will not display video.")},
    {2369, 0,
     QT_TRANSLATE_NOOP("ParameterStrings",
                       "Calvio can only be enabled if there are valid linearity curves, Umbrel is enabled and the "
                       "panel is currently in a Spectrel-enabled calibration bank.")},
    {2370, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Requested Quent exposure time can't be achieved.")},
    {2371, 0,
     QT_TRANSLATE_NOOP("ParameterStrings",
                       "Multi-Level Calibration is not available with 8-bit network bit depth. Please switch to 10- or "
                       "12-bit for optimal calibration quality on connected panels.")},
    {32767, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Reset")},
    {40960, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Factory Reset")},
    {41216, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Current firmware bank")},
    {41218, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Factory Firmware Version")},
    {41474, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Module Identification")},
    {41476, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Module Current Gains")},
    {41477, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Module Calibration Timestamps")},
    {41734, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Greyscale Override Enable")},
    {42240, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Network RX Error")},
    {42241, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Network RX Error")},
    {43264, 0, QT_TRANSLATE_NOOP("ParameterStrings", "LDM Error Status")},
    {43585, 0, QT_TRANSLATE_NOOP("ParameterStrings", "Card Type")},
    {43587, 0, QT_TRANSLATE_NOOP("ParameterStrings", "PWM Bars Enable")},
    {43588, 0, QT_TRANSLATE_NOOP("ParameterStrings", "PWM Bars Direction")},
    {43589, 0, QT_TRANSLATE_NOOP("ParameterStrings", "PWM Bars Split Screen")},
    {43590, 0, QT_TRANSLATE_NOOP("ParameterStrings", "PWM Bar Count")},
};

// Configuration register n is the parameter of that number on its parameter page.
constexpr int ConfigRegisterCount = 1315;

// Splits a register index into page and position. Index 255 gives (0xA305, 255) and 256 gives
// (0xA307, 0), so 0xA306, which is 41734 and has a fixed row of its own, is never produced. The
// last index, 1314, gives (0xA30B, 34). The six pages have room for 1536 registers; index 1536
// would land on 0xA30C, outside the range that isParameterPagePid accepts.
PID configRegisterPid(int index)
{
    return PID(parameterPid(quint16(index)), parameterPidIndex(quint16(index)));
}

// A row translated in the general context, as the rows the builder makes itself are.
ParameterStrings::StringEntry generalRow(const char *text, const QString &untranslated)
{
    // Looks the text up under "QObject" instead of Context, so the text passed in must carry a
    // mark with that context. The lambda keeps the pointer only, and translates at each call.
    return ParameterStrings::StringEntry([text] { return QCoreApplication::translate("QObject", text); }, untranslated);
}

} // namespace

// Leaves any "%1" in place in both forms, because arg is not called: PID 2080 gives "Module %1 is
// missing". Translation waits until the function is called, so a translator installed after the
// table was built still takes effect.
ParameterStrings::StringEntry::StringEntry(const char *text)
    : translatedText([text] { return QCoreApplication::translate(Context, text); }),
      untranslatedText(QString::fromUtf8(text))
{ }

// Translates first and fills in the number afterwards, so the lookup uses the source text with its
// "%1" and a translation may put the number elsewhere in the sentence. The number is captured by
// value because the function outlives the loop that supplied it.
ParameterStrings::StringEntry::StringEntry(const char *text, unsigned int number)
    : translatedText([text, number] { return QCoreApplication::translate(Context, text).arg(number); }),
      untranslatedText(QString::fromUtf8(text).arg(number))
{ }

// Fetches the display name inside the lambda, so the colour and the sentence around it are always
// produced in the same language. The untranslated form asks colourChannelKeyName instead, once,
// while the table is being built.
ParameterStrings::StringEntry::StringEntry(const char *text, Colour colour)
    : translatedText(
          [text, colour] { return QCoreApplication::translate(Context, text).arg(colourChannelName(colour)); }),
      untranslatedText(QString::fromUtf8(text).arg(colourChannelKeyName(colour)))
{ }

// The parameters have the same names as the members. Within the parentheses of the initialisers
// the names mean the parameters, so the move takes from the argument and not from the member being
// set up.
ParameterStrings::StringEntry::StringEntry(std::function<QString()> translatedText, const QString &untranslatedText)
    : translatedText(std::move(translatedText)), untranslatedText(untranslatedText)
{ }

// Returns a new, independent table on each call; changing that table has no effect on the one that
// name() keeps. The functions in the rows capture pointers to literals and plain values, nothing
// local to this method, so they stay valid after it returns.
ParameterStrings::Table ParameterStrings::makeStringTable()
{
    Table table;
    // emplace keeps the row already present for a PID.
    const auto add = [&table](const PID &pid, StringEntry entry) { table.emplace(pid, std::move(entry)); };

    // These rows go in before the generated ones, so a fixed row would win if a loop below ever
    // produced the same PID. A second fixed row for a PID would likewise be dropped without
    // notice.
    for (const PlainRow &row : PlainRows)
        add(PID(row.id, row.instance), StringEntry(row.text));

    // Instances count from 0 and names from 1: instance 0 is "Module 1 Temperature" and instance
    // 31 is "Module 32 Temperature". Adding 1u makes the sum unsigned, as the constructor takes
    // it.
    for (quint16 module = 0; module < 32; ++module)
        add(PID(403, module), StringEntry(QT_TRANSLATE_NOOP("ParameterStrings", "Module %1 Temperature"), module + 1u));

    // Parameters with one value per colour. Their neighbours 710, 711 and 717 have a single value
    // and are fixed rows instead.
    const std::pair<quint16, const char *> starTrackerRows[] = {
        {712, QT_TRANSLATE_NOOP("ParameterStrings", "StarTracker %1 Enable")},
        {713, QT_TRANSLATE_NOOP("ParameterStrings", "StarTracker %1 Seed")},
        {714, QT_TRANSLATE_NOOP("ParameterStrings", "StarTracker %1 Dot Size")},
        {715, QT_TRANSLATE_NOOP("ParameterStrings", "StarTracker %1 Marker Gain")},
        {716, QT_TRANSLATE_NOOP("ParameterStrings", "StarTracker %1 Dot Scaler")},
    };
    // Gives five ids three instances each, 15 rows in all. The instance number is cast straight to
    // Colour, so renumbering that enum would attach these names to different PIDs. The array is
    // local, but the rows copy the pointers out of it, and these lead to literals.
    for (const auto &[id, text] : starTrackerRows)
        for (quint16 colour = 0; colour < 3; ++colour)
            add(PID(id, colour), StringEntry(text, Colour(colour)));

    // These texts are marked for "QObject", so they go through generalRow; the plain StringEntry
    // constructor would search the other context and not find their translations.
    const std::pair<quint16, const char *> veridelRows[] = {
        {720, QT_TRANSLATE_NOOP("QObject", "Veridel Enable")},
        {721, QT_TRANSLATE_NOOP("QObject", "Spectral Preference")},
        {722, QT_TRANSLATE_NOOP("QObject", "Spectral Boost")},
    };
    // The PID is made from the id alone, the same form that name() falls back to, so these rows
    // answer for any instance of 720 to 722.
    for (const auto &[id, text] : veridelRows)
        add(PID(id), generalRow(text, QString::fromUtf8(text)));

    // The untranslated form takes the channel name of the language active now.
    const char *const spectralBalance = QT_TRANSLATE_NOOP("QObject", "Spectral Balance %1");
    // The Colour constructor cannot be used here, as it looks up under Context while this text is
    // marked for "QObject". The lambda therefore does the same work itself, with copies of the
    // pointer and the loop variable, since both locals are gone when it runs.
    for (quint16 colour = 0; colour < 3; ++colour)
        add(PID(723, colour),
            StringEntry(
                [spectralBalance, colour] {
                    // Sentence and channel name are both fetched at call time, so the display form
                    // follows a change of language as a whole.
                    return QCoreApplication::translate("QObject", spectralBalance)
                        .arg(colourChannelName(Colour(colour)));
                },
                QString::fromUtf8(spectralBalance).arg(colourChannelName(Colour(colour)))));

    // Runs to 3, one value further than the colour loops above, so both channel name functions
    // have to accept Colour(3) as well.
    for (quint16 colour = 0; colour < 4; ++colour)
        add(PID(41732, colour),
            StringEntry(QT_TRANSLATE_NOOP("ParameterStrings", "Greyscale Override %1"), Colour(colour)));

    // Held in a variable because the text is used twice, as the translation key inside the lambda
    // and as the source of the untranslated form; the two have to stay identical.
    const char *const configRegister = QT_TRANSLATE_NOOP("QObject", "Config Reg %1");
    // Covers a continuous run of indices across the pages, and configRegisterPid deals with the
    // gap at 0xA306. The count is a constant of this file, so a larger register set needs a change
    // there.
    for (int index = 0; index < ConfigRegisterCount; ++index) {
        // The PID counts from 0 and the name from 1. Index 0 is (0xA305, 0) and reads "Config Reg
        // 1", index 256 is (0xA307, 0) and reads "Config Reg 257", and index 1314 reads "Config
        // Reg 1315".
        const unsigned int number = unsigned(index) + 1;
        add(configRegisterPid(index),
            StringEntry(
                [configRegister, number] { return QCoreApplication::translate("QObject", configRegister).arg(number); },
                QString::fromUtf8(configRegister).arg(number)));
    }

    // Instances 0 to 3 read "Voltage 1" to "Voltage 4". The id lies between the fixed rows 43585
    // and 43587, which leave it free.
    for (quint16 voltage = 0; voltage < 4; ++voltage)
        add(PID(43586, voltage), StringEntry(QT_TRANSLATE_NOOP("ParameterStrings", "Voltage %1"), voltage + 1u));
    // Instances 0 to 63 read as bars 1 to 64. If more bars are ever needed, raise the bound: an
    // instance without a row would take the text of instance 0, "PWM Bar 1 Colour Data".
    for (quint16 bar = 0; bar < 64; ++bar)
        add(PID(43591, bar), StringEntry(QT_TRANSLATE_NOOP("ParameterStrings", "PWM Bar %1 Colour Data"), bar + 1u));
    return table;
}

// Tries the exact PID and then the id without its instance. Instance 1 of 13 is found at once as
// "Fan B Speed"; instance 4 of 2080 has no row and gets "Module %1 is missing" from the second
// search, and the caller, who still has the PID, can fill in the number.
ParameterStrings::Name ParameterStrings::name(const PID &pid, bool translated)
{
    // The language rules guarantee that one thread builds this static while others arriving
    // meanwhile wait for it. It is const from then on, so the searches below take no lock.
    static const Table table = makeStringTable();
    auto found = table.find(pid);
    // Lets a parameter with many instances make do with a single row. For a PID that already had
    // instance 0 this repeats the same search and ends in the same miss.
    if (found == table.end())
        found = table.find(PID(pid.id));
    // The text is neither translated nor dependent on the requested form. Callers should test the
    // flag and not compare the text.
    if (found == table.end())
        return {QStringLiteral("Invalid"), false};
    // Only the chosen form costs anything: the first runs the stored function and so a translation
    // lookup, the second copies a QString, which shares its data.
    return {translated ? found->second.translatedText() : found->second.untranslatedText, true};
}
