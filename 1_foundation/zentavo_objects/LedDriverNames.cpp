/*
 * Supplies the texts for the enumerations that describe LED driver hardware, one vocabulary table
 * per enum, each reached through a specialisation of vocabularyTable. The tables are
 * function-local statics, so each is built at its first use and shared by later callers. Most of
 * the texts are only marked for translation here and stored untranslated. PwmRatio and ScanType
 * also specialise displayName, because some of their values need other treatment than a plain
 * table lookup. The LED driver table differs from the rest: it is created without rows and filled
 * in a separate step that must come before any lookup.
 */
#include "zentavo_objects/LedDriverNames.h"

#include <mutex>

namespace {

// Hands out the one LED driver table in modifiable form, for filling. It has no rows until
// fillLedDriverTable has run, so code in this file that wants to look something up should go
// through vocabularyTable<LedDriverType>, which does the filling first.
VocabularyTable<LedDriverType> &ledDriverTable()
{
    static VocabularyTable<LedDriverType> table({UnknownVocabularyText, UnknownVocabularyText, LedDriverType::Invalid});
    return table;
}

} // namespace

// The ratios come from a loop, which an initialiser list cannot express. A lambda therefore fills
// a modifiable local table and returns it to initialise the constant static, so callers see only
// the finished table.
template<> const VocabularyTable<PwmRatio> &vocabularyTable<PwmRatio>()
{
    static const VocabularyTable<PwmRatio> table = [] {
        // QT_TRANSLATE_NOOP leaves the literal as it is and merely lets Qt's translation tools
        // collect it under the context QObject; the translation has to happen when the text is
        // looked up.
        VocabularyTable<PwmRatio> ratios({UnknownVocabularyText, UnknownVocabularyText, PwmRatio::Invalid},
                                         {{PwmRatio::Off, QT_TRANSLATE_NOOP("QObject", "Off (1:1)")}});
        // The enum's numeric value is the ratio itself, so 16 becomes the row "16:1"; the colon
        // ends the place marker %1, and the last 1 is plain text. Both ends are included, which
        // makes 127 rows from 2:1 to 128:1. These texts are not marked for translation, and
        // displayName below allows for that.
        for (int ratio = 2; ratio <= 128; ++ratio)
            ratios.insert(PwmRatio(ratio), QStringLiteral("%1:1").arg(ratio));
        // This insert takes a QString, hence the literal wrapped around the marked text. Unlike
        // most tables here, this one has a row of its own for Invalid.
        ratios.insert(PwmRatio::Invalid, QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Invalid")));
        return ratios;
    }();
    return table;
}

// Only the two rows with marked texts go through the table's displayName. For the rest the key
// serves as the display text too, so 16 reads the same in every language. A number outside the
// table, such as 200, also goes to keyName and gets whatever that gives for an unlisted value.
template<> QString displayName<PwmRatio>(PwmRatio value)
{
    if (value == PwmRatio::Off || value == PwmRatio::Invalid)
        return vocabularyTable<PwmRatio>().displayName(value);
    return keyName(value);
}

// ScanType names None in the opening group where the other tables name Invalid, and None is at the
// same time an ordinary row with a text of its own.
template<> const VocabularyTable<ScanType> &vocabularyTable<ScanType>()
{
    static const VocabularyTable<ScanType> table({UnknownVocabularyText, UnknownVocabularyText, ScanType::None},
                                                 {
                                                     {ScanType::None, QT_TRANSLATE_NOOP("QObject", "None")},
                                                     {ScanType::Channel, QT_TRANSLATE_NOOP("QObject", "Channel")},
                                                     {ScanType::ScanBank, QT_TRANSLATE_NOOP("QObject", "Scan Bank")},
                                                     {ScanType::Full, QT_TRANSLATE_NOOP("QObject", "Full")},
                                                 });
    return table;
}

template<> QString displayName<ScanType>(ScanType value)
{
    // A value without a row is caught before the table's displayName is asked, so it reads as a
    // translated "Unknown" and cannot be mistaken for the real choice None. The translation is
    // looked up at each call and therefore follows a change of language.
    if (!vocabularyTable<ScanType>().keyText(value))
        return QCoreApplication::translate(VocabularyContext, "Unknown");
    return vocabularyTable<ScanType>().displayName(value);
}

template<> const VocabularyTable<BufferMode> &vocabularyTable<BufferMode>()
{
    // Invalid appears only in the opening group and has no row. The tables below for colour order,
    // decoder, polarity, pin group and timing are built the same way.
    static const VocabularyTable<BufferMode> table(
        {UnknownVocabularyText, UnknownVocabularyText, BufferMode::Invalid},
        {
            {BufferMode::Normal, QT_TRANSLATE_NOOP("QObject", "Normal")},
            {BufferMode::X2WithBuffers, QT_TRANSLATE_NOOP("QObject", "x2 with buffers")},
            {BufferMode::X2WithFlipFlops, QT_TRANSLATE_NOOP("QObject", "x2 with flip-flops")},
        });
    return table;
}

template<> const VocabularyTable<ColourOrder> &vocabularyTable<ColourOrder>()
{
    // The rows follow a pattern that helps when checking for gaps: the six orders of R, G and B as
    // Multi-IC, the same six as Single-IC, then all 24 orders of R, G, B and F, which exist as
    // Multi-IC only. Those 24 stand in groups of six by their last letter: F, R, G, B. With the
    // single-colour row that makes 6 + 6 + 24 + 1 = 37.
    static const VocabularyTable<ColourOrder> table(
        {UnknownVocabularyText, UnknownVocabularyText, ColourOrder::Invalid},
        {
            {ColourOrder::RgbMultiIc, QT_TRANSLATE_NOOP("QObject", "RGB (Multi-IC)")},
            {ColourOrder::RbgMultiIc, QT_TRANSLATE_NOOP("QObject", "RBG (Multi-IC)")},
            {ColourOrder::GrbMultiIc, QT_TRANSLATE_NOOP("QObject", "GRB (Multi-IC)")},
            {ColourOrder::GbrMultiIc, QT_TRANSLATE_NOOP("QObject", "GBR (Multi-IC)")},
            {ColourOrder::BrgMultiIc, QT_TRANSLATE_NOOP("QObject", "BRG (Multi-IC)")},
            {ColourOrder::BgrMultiIc, QT_TRANSLATE_NOOP("QObject", "BGR (Multi-IC)")},
            {ColourOrder::RgbSingleIc, QT_TRANSLATE_NOOP("QObject", "RGB (Single-IC)")},
            {ColourOrder::RbgSingleIc, QT_TRANSLATE_NOOP("QObject", "RBG (Single-IC)")},
            {ColourOrder::GrbSingleIc, QT_TRANSLATE_NOOP("QObject", "GRB (Single-IC)")},
            {ColourOrder::GbrSingleIc, QT_TRANSLATE_NOOP("QObject", "GBR (Single-IC)")},
            {ColourOrder::BrgSingleIc, QT_TRANSLATE_NOOP("QObject", "BRG (Single-IC)")},
            {ColourOrder::BgrSingleIc, QT_TRANSLATE_NOOP("QObject", "BGR (Single-IC)")},
            {ColourOrder::RgbfMultiIc, QT_TRANSLATE_NOOP("QObject", "RGBF (Multi-IC)")},
            {ColourOrder::GrbfMultiIc, QT_TRANSLATE_NOOP("QObject", "GRBF (Multi-IC)")},
            {ColourOrder::BrgfMultiIc, QT_TRANSLATE_NOOP("QObject", "BRGF (Multi-IC)")},
            {ColourOrder::RbgfMultiIc, QT_TRANSLATE_NOOP("QObject", "RBGF (Multi-IC)")},
            {ColourOrder::GbrfMultiIc, QT_TRANSLATE_NOOP("QObject", "GBRF (Multi-IC)")},
            {ColourOrder::BgrfMultiIc, QT_TRANSLATE_NOOP("QObject", "BGRF (Multi-IC)")},
            {ColourOrder::BgfrMultiIc, QT_TRANSLATE_NOOP("QObject", "BGFR (Multi-IC)")},
            {ColourOrder::GbfrMultiIc, QT_TRANSLATE_NOOP("QObject", "GBFR (Multi-IC)")},
            {ColourOrder::FbgrMultiIc, QT_TRANSLATE_NOOP("QObject", "FBGR (Multi-IC)")},
            {ColourOrder::BfgrMultiIc, QT_TRANSLATE_NOOP("QObject", "BFGR (Multi-IC)")},
            {ColourOrder::GfbrMultiIc, QT_TRANSLATE_NOOP("QObject", "GFBR (Multi-IC)")},
            {ColourOrder::FgbrMultiIc, QT_TRANSLATE_NOOP("QObject", "FGBR (Multi-IC)")},
            {ColourOrder::FrbgMultiIc, QT_TRANSLATE_NOOP("QObject", "FRBG (Multi-IC)")},
            {ColourOrder::RfbgMultiIc, QT_TRANSLATE_NOOP("QObject", "RFBG (Multi-IC)")},
            {ColourOrder::BfrgMultiIc, QT_TRANSLATE_NOOP("QObject", "BFRG (Multi-IC)")},
            {ColourOrder::FbrgMultiIc, QT_TRANSLATE_NOOP("QObject", "FBRG (Multi-IC)")},
            {ColourOrder::RbfgMultiIc, QT_TRANSLATE_NOOP("QObject", "RBFG (Multi-IC)")},
            {ColourOrder::BrfgMultiIc, QT_TRANSLATE_NOOP("QObject", "BRFG (Multi-IC)")},
            {ColourOrder::GrfbMultiIc, QT_TRANSLATE_NOOP("QObject", "GRFB (Multi-IC)")},
            {ColourOrder::RgfbMultiIc, QT_TRANSLATE_NOOP("QObject", "RGFB (Multi-IC)")},
            {ColourOrder::FgrbMultiIc, QT_TRANSLATE_NOOP("QObject", "FGRB (Multi-IC)")},
            {ColourOrder::GfrbMultiIc, QT_TRANSLATE_NOOP("QObject", "GFRB (Multi-IC)")},
            {ColourOrder::RfgbMultiIc, QT_TRANSLATE_NOOP("QObject", "RFGB (Multi-IC)")},
            {ColourOrder::FrgbMultiIc, QT_TRANSLATE_NOOP("QObject", "FRGB (Multi-IC)")},
            {ColourOrder::SingleColour, QT_TRANSLATE_NOOP("QObject", "Single Colour")},
        });
    return table;
}

template<> const VocabularyTable<DecoderIc> &vocabularyTable<DecoderIc>()
{
    // Part names are marked for translation here like ordinary words, unlike the LED driver names
    // further down. Variants such as RT5960 and RT5960B are separate values with separate rows.
    static const VocabularyTable<DecoderIc> table({UnknownVocabularyText, UnknownVocabularyText, DecoderIc::Invalid},
                                                  {

                                                      {DecoderIc::Binary, QT_TRANSLATE_NOOP("QObject", "Binary")},
                                                      {DecoderIc::RT5929, QT_TRANSLATE_NOOP("QObject", "RT5929")},
                                                      {DecoderIc::RT5956, QT_TRANSLATE_NOOP("QObject", "RT5956")},
                                                      {DecoderIc::RT5957, QT_TRANSLATE_NOOP("QObject", "RT5957")},
                                                      {DecoderIc::RT5958, QT_TRANSLATE_NOOP("QObject", "RT5958")},
                                                      {DecoderIc::RT5960, QT_TRANSLATE_NOOP("QObject", "RT5960")},
                                                      {DecoderIc::RT5960B, QT_TRANSLATE_NOOP("QObject", "RT5960B")},
                                                      {DecoderIc::RT5988, QT_TRANSLATE_NOOP("QObject", "RT5988")},
                                                      {DecoderIc::RT5990, QT_TRANSLATE_NOOP("QObject", "RT5990")},
                                                      {DecoderIc::AG5958, QT_TRANSLATE_NOOP("QObject", "AG5958")},
                                                      {DecoderIc::HX6058, QT_TRANSLATE_NOOP("QObject", "HX6058")},
                                                      {DecoderIc::ICND2018, QT_TRANSLATE_NOOP("QObject", "ICND2018")},
                                                      {DecoderIc::ICND2019, QT_TRANSLATE_NOOP("QObject", "ICND2019")},
                                                      {DecoderIc::ICND3018, QT_TRANSLATE_NOOP("QObject", "ICND3018")},
                                                      {DecoderIc::ICND3019, QT_TRANSLATE_NOOP("QObject", "ICND3019")},
                                                      {DecoderIc::TA5013, QT_TRANSLATE_NOOP("QObject", "TA5013")},
                                                      {DecoderIc::RT5953, QT_TRANSLATE_NOOP("QObject", "RT5953")},
                                                      {DecoderIc::HX6158H, QT_TRANSLATE_NOOP("QObject", "HX6158H")},
                                                  });
    return table;
}

template<> const VocabularyTable<SignalPolarity> &vocabularyTable<SignalPolarity>()
{
    // Each polarity is a value of its own and not a yes/no flag, which leaves room for Invalid
    // beside the two real choices.
    static const VocabularyTable<SignalPolarity> table(
        {UnknownVocabularyText, UnknownVocabularyText, SignalPolarity::Invalid},
        {
            {SignalPolarity::ActiveHigh, QT_TRANSLATE_NOOP("QObject", "Active High")},
            {SignalPolarity::ActiveLow, QT_TRANSLATE_NOOP("QObject", "Active Low")},
        });
    return table;
}

template<> const VocabularyTable<DriverPinGroup> &vocabularyTable<DriverPinGroup>()
{
    // The enumerator lists the numbers in the order of the text, and the same number can change
    // its role: 135 carries SER/DIN/SDIN in the first group but OE/BK in the second. Compare whole
    // groups, never single numbers.
    static const VocabularyTable<DriverPinGroup> table(
        {UnknownVocabularyText, UnknownVocabularyText, DriverPinGroup::Invalid},
        {
            {DriverPinGroup::Pins131_167_135,
             QT_TRANSLATE_NOOP("QObject", "131 (SRCLK/LCK/DCLK) + 167 (OE/BK) + 135 (SER/DIN/SDIN)")},
            {DriverPinGroup::Pins131_135_137,
             QT_TRANSLATE_NOOP("QObject", "131 (SRCLK/LCK/DCLK) + 135 (OE/BK) + 137 (SER/DIN/SDIN)")},
        });
    return table;
}

template<> const VocabularyTable<ApplyTiming> &vocabularyTable<ApplyTiming>()
{
    // The combined case, power-up and before error detection, has its own row. Nothing here joins
    // the texts of the two simple cases, so a further combination would need its own enumerator
    // and text.
    static const VocabularyTable<ApplyTiming> table(
        {UnknownVocabularyText, UnknownVocabularyText, ApplyTiming::Invalid},
        {
            {ApplyTiming::Never, QT_TRANSLATE_NOOP("QObject", "Never")},
            {ApplyTiming::OnlyOnPowerUp, QT_TRANSLATE_NOOP("QObject", "Only on power-up")},
            {ApplyTiming::OnlyBeforeLedErrorDetection, QT_TRANSLATE_NOOP("QObject", "Only before LED error detection")},
            {ApplyTiming::OnPowerUpAndBeforeLedErrorDetection,
             QT_TRANSLATE_NOOP("QObject", "On power-up and before LED error detection")},
            {ApplyTiming::OnEveryPwmEngineReconfiguration,
             QT_TRANSLATE_NOOP("QObject", "On every PWM engine reconfiguration")},
        });
    return table;
}

// Fills the LED driver table on the first call and does nothing on later ones. Threads that arrive
// during the first call wait in call_once until the rows are in, so none of them goes on with a
// half-filled table.
void fillLedDriverTable()
{
    static std::once_flag filled;
    // The lambda must reach the table through ledDriverTable. Calling
    // vocabularyTable<LedDriverType> from here would enter call_once again on the flag that is
    // still being processed, and the call would never finish.
    std::call_once(filled, [] {
        // Each text is spelled exactly like its enumerator, and suffixes such as A and B mark
        // separate values. Invalid has no row. The order follows neither name nor family, so
        // search the whole list before adding a driver.
        const VocabularyTable<LedDriverType>::Row rows[] = {

            {LedDriverType::MBI6023, "MBI6023"},     {LedDriverType::MBI5153, "MBI5153"},
            {LedDriverType::MBI5152, "MBI5152"},     {LedDriverType::MBI5051A, "MBI5051A"},
            {LedDriverType::MBI5050, "MBI5050"},     {LedDriverType::MBI5042B, "MBI5042B"},
            {LedDriverType::MBI5042A, "MBI5042A"},   {LedDriverType::MY9366, "MY9366"},
            {LedDriverType::MY9269, "MY9269"},       {LedDriverType::MY9266, "MY9266"},
            {LedDriverType::MBI5252A, "MBI5252A"},   {LedDriverType::MBI5043, "MBI5043"},
            {LedDriverType::MBI5041B, "MBI5041B"},   {LedDriverType::MBI5051B, "MBI5051B"},
            {LedDriverType::MBI5151, "MBI5151"},     {LedDriverType::MBI5155, "MBI5155"},
            {LedDriverType::MBI5353A, "MBI5353A"},   {LedDriverType::MBI5353B, "MBI5353B"},
            {LedDriverType::ICN2050, "ICN2050"},     {LedDriverType::ICN2053, "ICN2053"},
            {LedDriverType::SCL8060, "SCL8060"},     {LedDriverType::MBI5359, "MBI5359"},
            {LedDriverType::SCL8080, "SCL8080"},     {LedDriverType::MBI5759A, "MBI5759A"},
            {LedDriverType::SUM2035, "SUM2035"},     {LedDriverType::ICND2055, "ICND2055"},
            {LedDriverType::MY9748, "MY9748"},       {LedDriverType::MBI5253A, "MBI5253A"},
            {LedDriverType::SUM2036, "SUM2036"},     {LedDriverType::MBI5754A, "MBI5754A"},
            {LedDriverType::ICND2069, "ICND2069"},   {LedDriverType::ICND2059, "ICND2059"},
            {LedDriverType::MBI5850A, "MBI5850A"},   {LedDriverType::MBI5158, "MBI5158"},
            {LedDriverType::MBI5251, "MBI5251"},     {LedDriverType::ICND2153, "ICND2153"},
            {LedDriverType::MBI5264, "MBI5264"},     {LedDriverType::ICND2065, "ICND2065"},
            {LedDriverType::MBI5252B, "MBI5252B"},   {LedDriverType::MBI5253B, "MBI5253B"},
            {LedDriverType::RT5965, "RT5965"},       {LedDriverType::RT5966, "RT5966"},
            {LedDriverType::FM6569, "FM6569"},       {LedDriverType::MY9758, "MY9758"},
            {LedDriverType::ICND2076, "ICND2076"},   {LedDriverType::MBI5754B, "MBI5754B"},
            {LedDriverType::MBI5850B, "MBI5850B"},   {LedDriverType::MBI5759B, "MBI5759B"},
            {LedDriverType::ICND2055S, "ICND2055S"}, {LedDriverType::ICND2165, "ICND2165"},
            {LedDriverType::MBI5762, "MBI5762"},     {LedDriverType::ICND2169, "ICND2169"},
            {LedDriverType::MBI5268, "MBI5268"},     {LedDriverType::XM10486G, "XM10486G"},
            {LedDriverType::ICND3065, "ICND3065"},   {LedDriverType::NT27052, "NT27052"},
            {LedDriverType::MY9758A, "MY9758A"},     {LedDriverType::ICND1069, "ICND1069"},
            {LedDriverType::ICND1065S, "ICND1065S"},
        };
        // The names are plain ASCII, so fromLatin1 converts them without loss. It also makes a
        // copy, which lets the local array go away once the rows are inserted.
        for (const auto &row : rows)
            ledDriverTable().insert(row.value, QString::fromLatin1(row.keyText));
    });
}

// The filling has to come before the reference is handed out, as the table starts without rows;
// after the first call it costs only the check of the flag. Callers get the same object that was
// filled, but as a constant, so rows are added through ledDriverTable in this file alone.
template<> const VocabularyTable<LedDriverType> &vocabularyTable<LedDriverType>()
{
    fillLedDriverTable();
    return ledDriverTable();
}
