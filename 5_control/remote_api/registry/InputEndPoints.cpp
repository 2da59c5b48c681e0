/*
 * Builds the table entries for the two active input endpoints and for the port endpoints of the
 * three port types. The active ones are complete rows and go in as they stand. A port row is a
 * template: it gives one entry for each port type that has an id in it. For that, the port word of
 * its texts is found and swapped for the word of the target type, and a short list of exceptions
 * then overrides the result for single ids. The ids, the words and the conversion share one index
 * order: DVI, HDMI, SDI.
 */
#include "remote_api/registry/EndPointRows.h"

#include <QRegularExpression>
#include <QString>

// The endpoints under input: the active input (group 1) and the processing of each port, one
// like tree per port type (HDMI group 2, SDI 3, DVI 4). A port row is written once, its texts in
// the words of one port type; the texts of the other types replace the port word and the article
// before it ("a DVI", "an HDMI", "an SDI").

namespace RemoteApi {
namespace {

// A template for up to three endpoints that differ in id and texts and share the type, the access,
// the range and the rest of the row. The members are filled by position in the table further down,
// so a new member or a changed order here must be matched in the rows there.
struct PortRow
{
    const char *path; // below input/ports/<type>/{<type>-port-number}/
    // The position picks the port type: {NoEndPoint, 186, 284} means no DVI endpoint, 186 for HDMI
    // and 284 for SDI. Two swapped ids would still compile, and each would get the texts of the
    // other's port type.
    EndPointId ids[3]; // DVI, HDMI, SDI; NoEndPoint where the type has no such endpoint
    // Its texts should keep to one port word, because a single source word is looked up for the
    // title, the summary and the details together.
    EndPointRow row; // its texts in the words of one port type; no id of its own
};

// Parallel to PortRow::ids; the same indexes are passed as from and to below. The choice of the
// article also relies on DVI being 0, so a new order has to change the id lists and that test as
// well. It is not the order of the group numbers.
const char *const portWords[] = {"DVI", "HDMI", "SDI"};

// The texts of four endpoints that the port word rule does not give.
struct PortTextException
{
    // The id of one concrete endpoint, so an exception reaches a single port type: 178 changes the
    // HDMI green shadow and leaves 99 (DVI) and 280 (SDI) to the rule.
    EndPointId id;
    const char *title; // nullptr: as the rule gives it
    const char *summary;
    const char *details;
};

// These texts are used literally, without any port word conversion. For 189 the rule would turn
// "SDI Input Refresh Rate" into "HDMI Input Refresh Rate", where the entry has "Hdmi"; for 110 it
// would give "DVI Red Shadow", where the entry has no port word at all.
const PortTextException portTextExceptions[] = {
    {189, "Hdmi Input Refresh Rate", "Hdmi input refresh rate", "Hdmi input refresh rate"},
    {178, nullptr, "Current green shadow of an HDMI video input in percent",
     "Gets or sets green shadow of an HDMI video input. 100% is the passthough value"},
    {110, "Red Shadow", nullptr, nullptr},
    {87, nullptr, nullptr, "DVI component Y value of video input colour space"},
};

// The word boundaries keep a port word from matching inside a longer word. The pattern is inserted
// unescaped, which lets a caller pass "an? " as an expression but also means that special
// characters act as regex syntax. Matching is case-sensitive, the default of QRegularExpression,
// so "Hdmi" does not count as the port word.
QRegularExpression wholeWord(const QString &pattern)
{
    return QRegularExpression(QStringLiteral("\\b") + pattern + QStringLiteral("\\b"));
}

// The port word of a row's texts: the first of the three found as a whole word; -1 for none.
int portWordOf(const EndPointRow &row)
{
    // The texts are searched as one, joined by spaces so that the last word of one and the first
    // word of the next keep their boundaries. A single text may lack the word: "InfoFrame Override
    // Enabled" has none, but its summary begins with HDMI, which gives 1. Null details stand for
    // the summary here, as they do in addPortRow.
    const QString texts = QString::fromUtf8(row.title) + QLatin1Char(' ') + QString::fromUtf8(row.summary) +
        QLatin1Char(' ') + QString::fromUtf8(row.details ? row.details : row.summary);
    // The order of portWords decides, not the position in the text: a row naming both DVI and SDI
    // would count as DVI, and its SDI words would then stay as they are in the conversion.
    for (int i = 0; i < 3; ++i) {
        if (texts.contains(wholeWord(QLatin1String(portWords[i]))))
            return i;
    }
    return -1;
}

// Rewrites a text from one port type to another in two passes, first the words with an article,
// then the rest. Both from and to index portWords, so the -1 of portWordOf must be handled by the
// caller. From HDMI (1) to DVI (0), "Current black level of an HDMI video input in percent"
// becomes "Current black level of a DVI video input in percent".
QString inPortWords(const QString &text, int from, int to)
{
    const QString word = QLatin1String(portWords[from]);
    QString converted = text;
    // The article has to go first, while the old word still stands behind it: with the bare word
    // replaced first, the text would read "an DVI" and this pattern would no longer match. It
    // accepts "a" and "an", in lower case only. DVI takes "a", the other two take "an".
    converted.replace(wholeWord(QStringLiteral("an? ") + word),
                      QLatin1String(to == 0 ? "a " : "an ") + QLatin1String(portWords[to]));
    // Catches the words without an article, as in the title "HDMI Input Hue". What the first pass
    // put in is already the target word, so it is not changed again; when from equals to, the word
    // is replaced by itself.
    converted.replace(wholeWord(word), QLatin1String(portWords[to]));
    return converted;
}

// Expands one template into at most three table entries. Each pass converts the texts, lays the
// exceptions over them and then builds the descriptor. The exceptions must come after the
// conversion, whose result they replace.
void addPortRow(EndPointDescriptorTable &table, const PortRow &port)
{
    const EndPointRow &row = port.row;
    // Looked up once, from the unconverted row, since the source word is the same for each target
    // type.
    const int from = portWordOf(row);
    for (int to = 0; to < 3; ++to) {
        const EndPointId id = port.ids[to];
        // Skips a port type that lacks this setting: controls/quantisation-range yields the HDMI
        // endpoint 188 and nothing else.
        if (id == NoEndPoint)
            continue;
        // A row without a port word keeps its texts for each port type; the test also keeps -1
        // from being used as an index in inPortWords.
        const auto text = [&](const char *original) {
            const QString written = QString::fromUtf8(original);
            return from < 0 ? written : inPortWords(written, from, to);
        };
        QString title = text(row.title);
        QString summary = text(row.summary);
        // Null details take the converted summary, before the exceptions are applied. An exception
        // that replaces only the summary of such a row would therefore leave the details with the
        // text of the rule, so it has to give both, as the one for 189 does.
        QString details = row.details ? text(row.details) : summary;
        // The scan does not stop at a match, so with two entries for one id the later one would
        // win, field by field.
        for (const PortTextException &exception : portTextExceptions) {
            if (exception.id != id)
                continue;
            // A null field leaves the converted text in place: the entry for 87 replaces the
            // details alone, and its title stays "DVI Spectrel Blue Y".
            if (exception.title)
                title = QString::fromUtf8(exception.title);
            if (exception.summary)
                summary = QString::fromUtf8(exception.summary);
            if (exception.details)
                details = QString::fromUtf8(exception.details);
        }
        // These arrays own the bytes that endPoint points to below. They must be named variables,
        // as constData() of a temporary would dangle after its statement, and they end with this
        // pass of the loop, so endPoint must not be used beyond it.
        const QByteArray titleText = title.toUtf8();
        const QByteArray summaryText = summary.toUtf8();
        const QByteArray detailsText = details.toUtf8();
        // The template is const and serves the other port types too, so the id and the texts are
        // set in a copy.
        EndPointRow endPoint = row;
        endPoint.id = id;
        endPoint.title = titleText.constData();
        endPoint.summary = summaryText.constData();
        endPoint.details = detailsText.constData();
        table.emplace(id, descriptorOf(endPoint));
    }
}

} // namespace

// Adds the complete rows first and then the templates. The two kinds need their own route: a port
// row carries NoEndPoint as its id and gets a real one only in addPortRow.
void addInputEndPoints(EndPointDescriptorTable &table)
{
    using namespace Rows;
    // Being static, the array is built once, on the first call. Enum rows here and in the port
    // table leave the range empty and name their enumeration with kindOf as the last value; the
    // numeric rows give a range instead.
    static const EndPointRow rows[] = {
        // input/active/source/port-number
        {208,
         "Input Port Number",
         Type::Integer,
         RW,
         {1, 2},
         -1,
         "Active video input port number",
         "Which physical port instance is currently enabled for video input. For example, SDI A = port 1, SDI B = port "
         "2. The available number of port instances for any port type will vary based on the processor hardware "
         "variant."},
        // input/active/source/port-type
        {207,
         "Input Port Type",
         Type::Enum,
         RW,
         {},
         -1,
         "Active video input port type",
         "Which physical port instance is currently enabled for video input. The available types will vary based on "
         "the processor hardware variant.",
         kindOf<RemoteApi::VideoSource>()},
    };
    // These rows bypass the port word rule, which matters for 208: its details mention SDI as an
    // example and must keep that word whatever the port type.
    addEndPointRows(table, rows);

    // A new row needs its ids in the order DVI, HDMI, SDI and texts that use one port word,
    // whichever of the three it is: most rows use HDMI, while the refresh rate and the green
    // shadow use SDI. The black level row {100, 181, 281} gives "DVI Input Black Level" for 100,
    // "HDMI Input Black Level" for 181 and "SDI Input Black Level" for 281. A text that the rule
    // gets wrong for one type belongs in portTextExceptions under that id, not in the row, where
    // it would change the other types as well.
    static const PortRow portRows[] = {
        {"controls/colour-space/colour",
         {102, 183, 282},
         {NoEndPoint,
          "HDMI Input Colour Space",
          Type::Enum,
          RW,
          {},
          -1,
          "HDMI input colour space",
          "Gets or sets the colour space used for the incoming HDMI content",
          kindOf<RemoteApi::InputColourSpace>()}},
        {"controls/colour-space/info-frame-override-enabled",
         {NoEndPoint, 179, NoEndPoint},
         {NoEndPoint,
          "InfoFrame Override Enabled",
          Type::Boolean,
          RW,
          {},
          -1,
          "HDMI InfoFrames override colour space when present",
          "Enables or disables InfoFrame override"}},
        {"controls/dvi-colour-format",
         {101, NoEndPoint, NoEndPoint},
         {NoEndPoint,
          "Input DVI Colour Format",
          Type::Enum,
          RW,
          {},
          -1,
          "Input DVI colour format",
          "Gets or sets the colour format applied by the processor to the input for DVI input",
          kindOf<RemoteApi::DviInputColourFormat>()}},
        {"controls/hdmi-colour-format",
         {NoEndPoint, 182, NoEndPoint},
         {NoEndPoint,
          "HDMI Input Colour Format",
          Type::Enum,
          RW,
          {},
          -1,
          "HDMI input colour format",
          "Gets or sets the colour format applied by the processor to the input for HDMI input",
          kindOf<RemoteApi::HdmiInputColourFormat>()}},
        {"controls/hdr/format",
         {NoEndPoint, 186, 284},
         {NoEndPoint,
          "HDMI Input HDR Format Override",
          Type::Enum,
          RW,
          {},
          -1,
          "HDMI input HDR format override",
          "Gets or sets the HDR format applied by the processor to the input for HDMI input",
          kindOf<RemoteApi::InputHdrFormatOverride>()}},
        {"controls/hdr/pq/auto-brighten",
         {NoEndPoint, 194, 290},
         {NoEndPoint,
          "HDMI PQ Auto Brighten",
          Type::Boolean,
          RW,
          {},
          -1,
          "Enable PQ auto brighten for HDMI input",
          "Enables or disables PQ auto brighten for HDMI input"}},
        {"controls/hdr/pq/gain",
         {NoEndPoint, 195, 291},
         {NoEndPoint,
          "HDMI PQ Gain",
          Type::Float,
          RW,
          {0.1, 10.0},
          2,
          "Current PQ gain for HDMI input",
          "Gets or sets the value of the PQ gain for HDMI input"}},
        {"controls/hdr/pq/max-cll-override/enabled",
         {NoEndPoint, 196, 292},
         {NoEndPoint,
          "HDMI PQ MaxCLL Override Enabled",
          Type::Boolean,
          RW,
          {},
          -1,
          "Enable PQ MaxCLL Override for HDMI input",
          "Enables or disables PQ MaxCLL override for HDMI input"}},
        {"controls/hdr/pq/max-cll-override/luminance",
         {NoEndPoint, 197, 293},
         {NoEndPoint,
          "HDMI PQ MaxCLL Override Luminance",
          Type::Integer,
          RW,
          {1, 10000},
          -1,
          "Current PQ MaxCLL override luminance for HDMI input",
          "Gets or sets the value of the PQ MaxCLL override luminance for HDMI input"}},
        {"controls/quantisation-range",
         {NoEndPoint, 188, NoEndPoint},
         {NoEndPoint,
          "HDMI Input Quantisation Range",
          Type::Enum,
          RW,
          {},
          -1,
          "HDMI input quantisation range",
          "Gets or sets the quantisation range applied by the processor to the HDMI input",
          kindOf<RemoteApi::HdmiInputQuantisationRange>()}},
        {"meta-data/bit-depth",
         {NoEndPoint, 180, NoEndPoint},
         {NoEndPoint,
          "HDMI Input Bit Depth",
          Type::Integer,
          RO,
          {8, 12},
          -1,
          "Current bit depth of HDMI video input",
          "Gets bit depth of HDMI video input. Valid values are 8, 10, and 12"}},
        {"meta-data/hdr/format",
         {NoEndPoint, 185, NoEndPoint},
         {NoEndPoint,
          "HDMI Input HDR Format",
          Type::Enum,
          RO,
          {},
          -1,
          "HDMI input HDR format",
          "HDR format reported by the HDMI input",
          kindOf<RemoteApi::HdmiInputHdrFormat>()}},
        {"meta-data/refresh-rate",
         {105, 189, 286},
         {NoEndPoint, "SDI Input Refresh Rate", Type::Float, RO, {24, 250}, 1, "SDI input refresh rate", Same}},
        {"meta-data/resolution/height",
         {106, 190, 287},
         {NoEndPoint, "HDMI Input Resolution Height", Type::Integer, RO, {32, 4095}, -1, "HDMI input height", Same}},
        {"meta-data/resolution/width",
         {107, 191, 288},
         {NoEndPoint, "HDMI Input Resolution Width", Type::Integer, RO, {32, 4096}, -1, "HDMI input width", Same}},
        {"meta-data/sampling",
         {NoEndPoint, 192, NoEndPoint},
         {NoEndPoint,
          "HDMI Input Sampling",
          Type::Enum,
          RO,
          {},
          -1,
          "HDMI Input sampling",
          "Gets current HDMI sampling scheme",
          kindOf<RemoteApi::HdmiInputSampling>()}},
        {"proc-amp/black-level",
         {100, 181, 281},
         {NoEndPoint,
          "HDMI Input Black Level",
          Type::Integer,
          RW,
          {0, 200},
          -1,
          "Current black level of an HDMI video input in percent",
          "Gets or sets black level of an HDMI video input. 100% is the passthough value"}},
        {"proc-amp/contrast",
         {103, 184, 283},
         {NoEndPoint,
          "HDMI Input Contrast",
          Type::Integer,
          RW,
          {0, 200},
          -1,
          "Current contrast of an HDMI video input in percent",
          "Gets or sets contrast of an HDMI video input. 100% is the passthough value"}},
        {"proc-amp/highlight/blue",
         {83, 162, 264},
         {NoEndPoint,
          "HDMI Blue Highlight",
          Type::Integer,
          RW,
          {0, 200},
          -1,
          "Current blue highlight of an HDMI input in percent",
          "Gets or sets blue highlight of an HDMI input. 100% is the passthough value"}},
        {"proc-amp/highlight/green",
         {98, 177, 279},
         {NoEndPoint,
          "HDMI Green Highlight",
          Type::Integer,
          RW,
          {0, 200},
          -1,
          "Current green highlight of an HDMI input in percent",
          "Gets or sets green highlight of an HDMI input. 100% is the passthough value"}},
        {"proc-amp/highlight/red",
         {109, 198, 294},
         {NoEndPoint,
          "HDMI Red Highlight",
          Type::Integer,
          RW,
          {0, 200},
          -1,
          "Current red highlight of an HDMI video input in percent",
          "Gets or sets red highlight of an HDMI video input. 100% is the passthough value"}},
        {"proc-amp/hue",
         {104, 187, 285},
         {NoEndPoint,
          "HDMI Input Hue",
          Type::Integer,
          RW,
          {-180, 180},
          -1,
          "Current hue of an HDMI video input in degrees",
          "Gets or sets hue of an HDMI video input. 0° is the passthough value"}},
        {"proc-amp/saturation",
         {108, 193, 289},
         {NoEndPoint,
          "HDMI Input Saturation",
          Type::Integer,
          RW,
          {0, 200},
          -1,
          "Current saturation of an HDMI video input in percent",
          "Gets or sets saturation of an HDMI video input. 100% is the passthough value"}},
        {"proc-amp/shadow/blue",
         {84, 163, 265},
         {NoEndPoint,
          "HDMI Blue Shadow",
          Type::Integer,
          RW,
          {0, 200},
          -1,
          "Current blue shadow of an HDMI input in percent",
          "Gets or sets blue shadow of an HDMI input. 100% is the passthough value"}},
        {"proc-amp/shadow/green",
         {99, 178, 280},
         {NoEndPoint,
          "SDI Green Shadow",
          Type::Integer,
          RW,
          {0, 200},
          -1,
          "Current green shadow of an SDI input in percent",
          "Gets or sets green shadow of an SDI input. 100% is the passthough value"}},
        {"proc-amp/shadow/red",
         {110, 199, 295},
         {NoEndPoint,
          "HDMI Red Shadow",
          Type::Integer,
          RW,
          {0, 200},
          -1,
          "Current red shadow of an HDMI video input in percent",
          "Gets or sets red shadow of an HDMI video input. 100% is the passthough value"}},
        {"spectrel/blue/gamut",
         {85, 164, 266},
         {NoEndPoint,
          "HDMI Spectrel Blue Gamut",
          Type::Enum,
          RW,
          {},
          -1,
          "HDMI input blue gamut point",
          "Blue component of HDMI input colour space",
          kindOf<RemoteApi::InputColourSpace>()}},
        {"spectrel/blue/x",
         {86, 165, 267},
         {NoEndPoint,
          "HDMI Spectrel Blue X",
          Type::Float,
          RW,
          {0.0, 0.8},
          4,
          "HDMI input blue component X value",
          "Blue component X value of HDMI input colour space"}},
        {"spectrel/blue/y",
         {87, 166, 268},
         {NoEndPoint,
          "HDMI Spectrel Blue Y",
          Type::Float,
          RW,
          {0.0, 0.9},
          4,
          "HDMI input blue component Y value",
          "Blue component Y value of HDMI input colour space"}},
        {"spectrel/green/gamut",
         {88, 167, 269},
         {NoEndPoint,
          "HDMI Spectrel Green Gamut",
          Type::Enum,
          RW,
          {},
          -1,
          "HDMI input green gamut point",
          "Green component of HDMI input colour space",
          kindOf<RemoteApi::InputColourSpace>()}},
        {"spectrel/green/x",
         {89, 168, 270},
         {NoEndPoint,
          "HDMI Spectrel Green X",
          Type::Float,
          RW,
          {0.0, 0.8},
          4,
          "HDMI input green component X value",
          "Green component X value of HDMI input colour space"}},
        {"spectrel/green/y",
         {90, 169, 271},
         {NoEndPoint,
          "HDMI Spectrel Green Y",
          Type::Float,
          RW,
          {0.0, 0.9},
          4,
          "HDMI input green component Y value",
          "Green component Y value of HDMI input colour space"}},
        {"spectrel/red/gamut",
         {91, 170, 272},
         {NoEndPoint,
          "HDMI Spectrel Red Gamut",
          Type::Enum,
          RW,
          {},
          -1,
          "HDMI input red gamut point",
          "Red component of HDMI input colour space",
          kindOf<RemoteApi::InputColourSpace>()}},
        {"spectrel/red/x",
         {92, 171, 273},
         {NoEndPoint,
          "HDMI Spectrel Red X",
          Type::Float,
          RW,
          {0.0, 0.8},
          4,
          "HDMI input red component X value",
          "Red component X value of HDMI input colour space"}},
        {"spectrel/red/y",
         {93, 172, 274},
         {NoEndPoint,
          "HDMI Spectrel Red Y",
          Type::Float,
          RW,
          {0.0, 0.9},
          4,
          "HDMI input red component Y value",
          "Red component Y value of HDMI input colour space"}},
        {"spectrel/white/colour-temperature",
         {95, 174, 276},
         {NoEndPoint,
          "HDMI Spectrel White Colour Temperature",
          Type::Integer,
          RW,
          {2000, 11000},
          -1,
          "HDMI input white gamut point colour temperature",
          "HDMI input white component colour temperature"}},
        {"spectrel/white/gamut",
         {94, 173, 275},
         {NoEndPoint,
          "HDMI Spectrel White Gamut",
          Type::Enum,
          RW,
          {},
          -1,
          "HDMI input white gamut point",
          "White component of HDMI input colour space. Set to 'Colour Temperature' to control this white-only "
          "parameter",
          kindOf<RemoteApi::SpectrelInputWhiteGamut>()}},
        {"spectrel/white/x",
         {96, 175, 277},
         {NoEndPoint,
          "HDMI Spectrel White X",
          Type::Float,
          RW,
          {0.0, 0.8},
          4,
          "HDMI input white component X value",
          "White component X value of HDMI input colour space"}},
        {"spectrel/white/y",
         {97, 176, 278},
         {NoEndPoint,
          "HDMI Spectrel White Y",
          Type::Float,
          RW,
          {0.0, 0.9},
          4,
          "White component Y value of HDMI input colour space",
          "HDMI input white component Y value"}},
    };
    // A row adds one to three entries: proc-amp/hue adds 104, 187 and 285, meta-data/sampling only
    // 192.
    for (const PortRow &row : portRows)
        addPortRow(table, row);
}

} // namespace RemoteApi
