/*
 * Fills the endpoint table for the processing settings from two sources. Settings with texts of
 * their own are complete rows in a static array. The values of the 14-way colour correction are
 * generated instead: small tables give three ids per colour, a parallel list names the three
 * components, and each pair of colour and component yields a title, a summary, details and a
 * range. The position of an id in its triple is all that ties it to a component, so the id tables
 * and the component lists have to be changed together.
 */
#include "remote_api/registry/EndPointRows.h"

#include <QByteArray>

#include <iterator>

// The endpoints under processing, all of group 16: the 3D LUT, colour replacement, colour curves,
// seam and module correction, the scaler and the 14-way colour correction, whose 42 values are
// built from their colour and component names.

namespace RemoteApi {
namespace {

// One colour with the ids of its three values. The struct does not say which component list
// applies; that is settled by the call that passes the array, so a colour must stand in the array
// that goes with its components.
struct CorrectedColour
{
    const char *colour;
    EndPointId ids[3]; // in the order of the components below
};

// The twelve colours have a brightness, a hue and a saturation; black and white a red, a green
// and a blue level.
const char *const colourComponents[] = {"brightness", "hue", "saturation"};
// Each triple reads brightness, hue, saturation: for blue, 12 is the brightness, 13 the hue and 14
// the saturation. The ids are not continuous across the colours: 24, between cyan and green, is
// the switch of the whole feature and has a row of its own, and 46 to 48 belong to white.
const CorrectedColour colours[] = {
    {"blue", {12, 13, 14}},  {"cobalt", {15, 16, 17}},    {"crimson", {18, 19, 20}}, {"cyan", {21, 22, 23}},
    {"green", {25, 26, 27}}, {"lime", {28, 29, 30}},      {"magenta", {31, 32, 33}}, {"orange", {34, 35, 36}},
    {"red", {37, 38, 39}},   {"turquoise", {40, 41, 42}}, {"violet", {43, 44, 45}},  {"yellow", {49, 50, 51}},
};
const char *const levelComponents[] = {"red", "green", "blue"};
// The ids run downwards because the components are listed as red, green, blue: for black, 11 is
// red, 10 green and 9 blue. Sorting a triple would swap its red and blue endpoints.
const CorrectedColour levels[] = {
    {"black", {11, 10, 9}},
    {"white", {48, 47, 46}},
};

// Makes the form used in titles, "turquoise" to "Turquoise". An empty word stays empty, since
// left(1) and mid(1) of an empty array are empty too.
QByteArray capitalised(const char *word)
{
    const QByteArray text(word);
    return text.left(1).toUpper() + text.mid(1);
}

// The value of one component of a colour: processing/colour-correct/<colour>/<component>.
void addColourCorrection(EndPointDescriptorTable &table, EndPointId id, const char *colour, const char *component)
{
    // The names are wrapped so that == below compares their text and + joins them; on plain char
    // pointers == would compare addresses.
    const QByteArray c(colour);
    const QByteArray a(component);
    // Only the title capitalises the names; the summary and the details use them as they stand in
    // the tables. Id 12 gets "14-Way Colour Correct Blue Brightness", "Current Colour Correct blue
    // brightness" and "Gets or sets the value of the blue brightness".
    const QByteArray title = "14-Way Colour Correct " + capitalised(colour) + ' ' + capitalised(component);
    // The summary of one value has always carried this spelling; clients may compare it.
    const QByteArray summary = c == "crimson" && a == "brightness"
        ? QByteArray("Current Colour Correct crimsone brightness")
        : "Current Colour Correct " + c + ' ' + a;
    const QByteArray details = "Gets or sets the value of the " + c + ' ' + a;
    // The hue alone runs over a full circle, -180 to 180; brightness, saturation and the levels of
    // black and white run from -100 to 100. The choice hangs on the component name, so renaming
    // "hue" in colourComponents without changing this test would narrow the range of twelve
    // endpoints.
    const EndPointRange range = a == "hue" ? EndPointRange(-180.0, 180.0) : EndPointRange(-100.0, 100.0);
    // The row only points into title, summary and details, so these are named variables that
    // outlive the call of descriptorOf; the row must not be kept after this function returns.
    const EndPointRow row{id, title.constData(),   Type::Float,        Rows::RW, range,
                          1,  summary.constData(), details.constData()};
    table.emplace(id, descriptorOf(row));
}

// Walks the colours from begin up to, but not including, end and pairs ids[i] with components[i].
// The components must hold at least three names, as the length is not passed along. An empty range
// adds nothing.
void addColourCorrections(EndPointDescriptorTable &table, const CorrectedColour *begin, const CorrectedColour *end,
                          const char *const *components)
{
    for (const CorrectedColour *colour = begin; colour != end; ++colour) {
        for (int i = 0; i < 3; ++i)
            addColourCorrection(table, colour->ids[i], colour->colour, components[i]);
    }
}

} // namespace

// Adds the fixed rows and then the generated values: twelve colours and two levels with three
// components each, 36 + 6 = 42.
void addProcessingEndPoints(EndPointDescriptorTable &table)
{
    using namespace Rows;
    // The rows follow the order of their paths, not of their ids, so colour-from lists blue (60),
    // green (59) and red (58). Values are given by position: the 3D LUT data row has to spell out
    // NoEnum and two null pointers to reach the last one, LutTextMaxSize, which the other rows
    // leave out. The Array rows of the curves have an empty range; the limits on their points,
    // such as 9 at most and 0.0625 apart, stand here only in the texts.
    static const EndPointRow rows[] = {
        // processing/3d-lut/data
        {362,
         "3D LUT Data",
         Type::ByteArray,
         RW,
         {},
         -1,
         "Endpoint to post 3D LUT data to",
         "Send bulk data in .cube file format to upload 3D LUT",
         NoEnum,
         nullptr,
         nullptr,
         LutTextMaxSize},
        // processing/3d-lut/enabled
        {363, "3D LUT Enabled", Type::Boolean, RW, {}, -1, "Enable 3D LUT", "Enables or disables 3D LUT mapping"},
        // processing/3d-lut/filename
        {364, "3D LUT Filename", Type::String, RO, {}, -1, "Name of 3D LUT file", "The name of the stored 3D LUT file"},
        // processing/3d-lut/strength
        {365, "3D LUT Strength", Type::Float, RW, {0.0, 100.0}, 1, "Intensity/opacity of 3D LUT", Same},
        // processing/colour-correct/enabled
        {24,
         "14-Way Colour Correct Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable 14-Way Colour Correct",
         "Enables or disables the processor's 14-Way Colour Correct feature"},
        // processing/colour-replace/apply-to-brightness
        {52,
         "Colour Replace Apply To Brightness",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable colour replace apply to brightness switch",
         "Enables or disables apply to brightness switch for colour replace"},
        // processing/colour-replace/apply-to-hue
        {53,
         "Colour Replace Apply To Hue",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable colour replace apply to hue switch",
         "Enables or disables apply to hue switch for colour replace"},
        // processing/colour-replace/apply-to-saturation
        {54,
         "Colour Replace Apply To Saturation",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable colour replace apply to saturation switch",
         "Enables or disables apply to saturation switch for colour replace"},
        // processing/colour-replace/brightness-tolerance
        {55,
         "Colour Replace Brightness Tolerance",
         Type::Float,
         RW,
         {10.0, 100.0},
         1,
         "Colour replace brightness tolerance",
         "Gets or sets the value of the brightness tolerance for colour replace"},
        // processing/colour-replace/colour-from/blue
        {60,
         "Colour Replace From Blue",
         Type::Integer,
         RW,
         {0, 255},
         -1,
         "Colour replace source colour blue component",
         "Gets or sets the blue component of the colour replace source colour"},
        // processing/colour-replace/colour-from/green
        {59,
         "Colour Replace From Green",
         Type::Integer,
         RW,
         {0, 255},
         -1,
         "Colour replace source colour green component",
         "Gets or sets the green component of the colour replace source colour"},
        // processing/colour-replace/colour-from/red
        {58,
         "Colour Replace From Red",
         Type::Integer,
         RW,
         {0, 255},
         -1,
         "Colour replace source colour red component",
         "Gets or sets the red component of the colour replace source colour"},
        // processing/colour-replace/colour-to/blue
        {66,
         "Colour Replace To Blue",
         Type::Integer,
         RW,
         {0, 255},
         -1,
         "Colour replace target colour blue component",
         "Gets or sets the blue component of the colour replace target colour"},
        // processing/colour-replace/colour-to/green
        {65,
         "Colour Replace To Green",
         Type::Integer,
         RW,
         {0, 255},
         -1,
         "Colour replace target colour green component",
         "Gets or sets the green component of the colour replace target colour"},
        // processing/colour-replace/colour-to/red
        {64,
         "Colour Replace To Red",
         Type::Integer,
         RW,
         {0, 255},
         -1,
         "Colour replace target colour red component",
         "Gets or sets the red component of the colour replace target colour"},
        // processing/colour-replace/colour-tolerance
        {56,
         "Colour Replace Colour Tolerance",
         Type::Float,
         RW,
         {10.0, 100.0},
         1,
         "Colour replace colour tolerance",
         "Gets or sets the value of the colour tolerance for colour replace"},
        // processing/colour-replace/enabled
        {57,
         "Colour Replace Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable Colour Replace",
         "Enables or disables the processor's Colour Replace feature"},
        // processing/colour-replace/method
        {61,
         "Colour Replace Method",
         Type::Enum,
         RW,
         {},
         -1,
         "Colour replace method",
         "Gets or sets the method applied by the processor for colour replacement",
         kindOf<RemoteApi::ColourReplaceMethod>()},
        // processing/colour-replace/softness
        {62,
         "Colour Replace Softness",
         Type::Float,
         RW,
         {6.0, 100.0},
         1,
         "Colour replace softness",
         "Gets or sets the value of the softness for colour replace"},
        // processing/colour-replace/strength
        {63,
         "Colour Replace Strength",
         Type::Float,
         RW,
         {6.0, 100.0},
         1,
         "Colour replace strength",
         "Gets or sets the value of the strength for colour replace"},
        // processing/colour-replace/view-matte
        {67,
         "Colour Replace View Matte",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable colour replace view matte",
         "Enables or disables view matte for colour replace"},
        // processing/curves/blue/points
        {70,
         "Curves Blue Points",
         Type::Array,
         RW,
         {},
         -1,
         "Endpoint taking an array of objects that define the points of the blue colour curve, up to a maximum of 9 "
         "including (0,0) and (1,1)",
         "A valid array must contain JSON objects with x and y values specified in the range [0,1] e.g. [{x:0.2, "
         "y:0.2}, {x:0.64, y:0.77}], or send an empty array to clear all points. Minimum separation between points is "
         "0.0625"},
        // processing/curves/enabled
        {69,
         "Curves Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable Colour Curves",
         "Enables or disables the processor's Colour Curves feature"},
        // processing/curves/green/points
        {71,
         "Curves Green Points",
         Type::Array,
         RW,
         {},
         -1,
         "Endpoint taking an array of objects that define the points of the green colour curve, up to a maximum of 9 "
         "including (0,0) and (1,1)",
         "A valid array must contain JSON objects with x and y values specified in the range [0,1] e.g. [{x:0.2, "
         "y:0.2}, {x:0.64, y:0.77}], or send an empty array to clear all points. Minimum separation between points is "
         "0.0625"},
        // processing/curves/red/points
        {72,
         "Curves Red Points",
         Type::Array,
         RW,
         {},
         -1,
         "Endpoint taking an array of objects that define the points of the red colour curve, up to a maximum of 9 "
         "including (0,0) and (1,1)",
         "A valid array must contain JSON objects with x and y values specified in the range [0,1] e.g. [{x:0.2, "
         "y:0.2}, {x:0.64, y:0.77}], or send an empty array to clear all points. Minimum separation between points is "
         "0.0625"},
        // processing/curves/white/points
        {73,
         "Curves White Points",
         Type::Array,
         RW,
         {},
         -1,
         "Endpoint taking an array of objects that define the points of the white colour curve, up to a maximum of 9 "
         "including (0,0) and (1,1)",
         "A valid array must contain JSON objects with x and y values specified in the range [0,1] e.g. [{x:0.2, "
         "y:0.2}, {x:0.64, y:0.77}], or send an empty array to clear all points. Minimum separation between points is "
         "0.0625"},
        // processing/mirel/module-correction-enabled
        {231,
         "MIREL Module Correction Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable MIREL module correction",
         "Enables or disables MIREL module correction"},
        // processing/mirel/seam-correction-enabled
        {232,
         "MIREL Seam Correction Enabled",
         Type::Boolean,
         RW,
         {},
         -1,
         "Enable MIREL seam correction",
         "Enables or disables MIREL seam correction"},
        // processing/scaler/enabled
        {263, "Scaler", Type::Boolean, RW, {}, -1, "Enable scaler", "Enables or disables scaler"},
    };
    addEndPointRows(table, rows);
    // The colours must go with colourComponents, as the names decide the texts and the range of
    // each id.
    addColourCorrections(table, std::begin(colours), std::end(colours), colourComponents);
    // The levels need their own names: with colourComponents, id 10 would be described as the hue
    // of black, with a range of -180 to 180, instead of its green level with -100 to 100.
    addColourCorrections(table, std::begin(levels), std::end(levels), levelComponents);
}

} // namespace RemoteApi
