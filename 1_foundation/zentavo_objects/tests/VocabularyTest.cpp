/*
 * Pins down the enum vocabularies: which key text stands for an enum value, which value a text
 * reads back as, and what is shown to the user. Most tests fill a Vocabulary with expected rows
 * and fallbacks and hand it to expectVocabulary, which drives keyName, fromKeyName and displayName
 * from that one description. Vocabularies that depart from the common pattern switch off its
 * display checks and make their own with a MarkingTranslator, whose marked text shows whether a
 * string went through translation and in which context. Large tables are sampled by name, then
 * covered by a row count and a read-back over a number range. The last test builds a small
 * VocabularyTable directly to check how repeated rows are treated.
 */
#include "TranslationTestSupport.h"

#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/LedDriverNames.h"
#include "zentavo_objects/ModuleNames.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using translation_test::marked;
using translation_test::MarkingTranslator;

// Filled by position from a braced list, so the field order matters: the two fallback texts have
// the same type, and swapping them would still compile. Callers write the enum type explicitly
// because a braced list gives the compiler nothing to deduce E from.
template<class E> struct Vocabulary
{
    // Goes into the failure trace and takes no part in the comparisons.
    const char *name;
    // Rows to check; with allRows, every row of the table.
    std::vector<std::pair<E, const char *>> rows;
    // Set to false for a sample of a large table; the calling test then checks the table size
    // itself.
    bool allRows;
    // Must be a value that has no row, since it is used to provoke both fallback texts. It may be
    // a named enumerator, such as FixtureClass::DistributionUnit, or a bare number cast to the
    // enum.
    E valueWithoutRow;
    const char *keyFallback;
    // Read only while the display checks are on. Tests that switch them off check the displayed
    // fallback themselves.
    const char *displayFallback; // shown untranslated
    // What an unknown text reads as. It may be a value that has a row of its own, as with
    // ScanType::None, and then a failed read looks the same as a successful one.
    E valueFallback;
};

// Key texts both ways, exact comparison, the fallbacks, and display names as the key texts
// translated in the context "QObject" at the time of the call.
template<class E> void expectVocabulary(const Vocabulary<E> &v, bool displayNamesTranslated = true)
{
    // Several vocabularies run through the same lines within one test, so without the name a
    // failure would not tell which enum it belongs to.
    SCOPED_TRACE(v.name);
    if (v.allRows) {
        // Together with the row loop below, equal counts mean that the table holds exactly the
        // listed rows, so a row added to the table without a matching entry here fails.
        EXPECT_EQ(vocabularyTable<E>().size(), v.rows.size());
    }
    for (const auto &[value, text] : v.rows) {
        const QString keyText = QString::fromUtf8(text);
        // The cast to int puts a number into the failure message, as a scoped enum has no stream
        // output of its own.
        EXPECT_EQ(keyName(value), keyText) << int(value);
        EXPECT_EQ(fromKeyName<E>(keyText), value) << text;
        // One trailing space is enough to miss the row, which shows that the lookup does not trim
        // its input.
        EXPECT_EQ(fromKeyName<E>(keyText + QLatin1Char(' ')), v.valueFallback) << text;
        // Key texts compare exactly: other cases find no row.
        for (const QString &otherCase : {keyText.toUpper(), keyText.toLower()}) {
            // Some texts do not change with case and would wrongly be expected to fail. For
            // example "all" equals its lower-case form, so only "ALL" is tried, and "2:1" has no
            // letters, so neither form is tried.
            if (otherCase != keyText) {
                EXPECT_EQ(fromKeyName<E>(otherCase), v.valueFallback) << text;
            }
        }
    }
    EXPECT_EQ(keyName(v.valueWithoutRow), QString::fromUtf8(v.keyFallback));
    EXPECT_EQ(fromKeyName<E>(QStringLiteral("No such text")), v.valueFallback);
    // A null string is treated like any unknown text and gives the fallback value.
    EXPECT_EQ(fromKeyName<E>(QString()), v.valueFallback);
    // Leaves before the display checks for vocabularies that leave some names untranslated or
    // translate their fallback, as the checks below expect the opposite.
    if (!displayNamesTranslated)
        return;
    // Has to run before the translator exists: with none active, the display name is the plain key
    // text. It reads the first row, so a vocabulary needs at least one.
    EXPECT_EQ(displayName(v.rows.front().first), QString::fromUtf8(v.rows.front().second));
    // Takes effect from here to the end of the function. It must not outlast this call, because
    // the next call again expects an unmarked display name before creating its own translator.
    const MarkingTranslator translator;
    for (const auto &[value, text] : v.rows)
        EXPECT_EQ(displayName(value), marked("QObject", QString::fromUtf8(text))) << text;
    // The translator is still active here, so an unmarked result proves that the fallback text
    // bypasses translation.
    EXPECT_EQ(displayName(v.valueWithoutRow), QString::fromUtf8(v.displayFallback));
}

// Every value in [first, last] that has a key text reads back from it.
template<class E> void expectKeyTextsReadBack(int first, int last)
{
    // Callers choose a range that runs past the ends of the table, so numbers without a row occur
    // and are skipped by the test below rather than counted as failures.
    for (int number = first; number <= last; ++number) {
        const E value = E(number);
        // Asks the table itself whether a row exists. keyName could not tell, since it gives a
        // fallback text for a missing row, and that text would not read back to the value.
        if (vocabularyTable<E>().keyText(value)) {
            EXPECT_EQ(fromKeyName<E>(keyName(value)), value) << number;
        }
    }
}

TEST(VocabularyTest, FixtureTemplateVocabularies)
{
    // DistributionUnit is a named enumerator without a row, so it shows the fallback just as a
    // number outside the enum would. Invalid has no row either: the three listed rows are the
    // whole table.
    expectVocabulary<FixtureClass>({"FixtureClass",
                                    {{FixtureClass::Fixture, "Fixture"},
                                     {FixtureClass::RootNode, "Root Node"},
                                     {FixtureClass::Subdevice, "Subdevice"}},
                                    true,
                                    FixtureClass::DistributionUnit,
                                    "???",
                                    "???",
                                    FixtureClass::Invalid});
    // Fixes the number behind the value that unknown text reads as, so reordering the enumerators
    // fails here.
    EXPECT_EQ(int(FixtureClass::Invalid), 4);
    expectVocabulary<LinkAlignment>({"LinkAlignment",
                                     {{LinkAlignment::Centre, "Centre"},
                                      {LinkAlignment::Top, "Top"},
                                      {LinkAlignment::Bottom, "Bottom"},
                                      {LinkAlignment::Left, "Left"},
                                      {LinkAlignment::Right, "Right"}},
                                     true,
                                     LinkAlignment(5),
                                     "???",
                                     "???",
                                     LinkAlignment(-1)});
    expectVocabulary<ShapeOrientation>({"ShapeOrientation",
                                        {{ShapeOrientation::Symmetric, "Symmetric"},
                                         {ShapeOrientation::TopLeft, "Top Left"},
                                         {ShapeOrientation::TopRight, "Top Right"},
                                         {ShapeOrientation::BottomLeft, "Bottom Left"},
                                         {ShapeOrientation::BottomRight, "Bottom Right"},
                                         {ShapeOrientation::Left, "Left"},
                                         {ShapeOrientation::Right, "Right"}},
                                        true,
                                        ShapeOrientation(7),
                                        "Invalid",
                                        "Invalid",
                                        ShapeOrientation(-1)});
    // The two fallbacks differ here: four question marks as key text, three as display name. That
    // is why Vocabulary holds them separately.
    expectVocabulary<Parameter::Scope>({"Parameter::Scope",
                                        {{Parameter::Scope::All, "all"},
                                         {Parameter::Scope::Calibration, "calibration"},
                                         {Parameter::Scope::Processor, "processor"}},
                                        true,
                                        Parameter::Scope(7),
                                        "????",
                                        "???",
                                        Parameter::Scope(-1)});
    // The numbers are the other way round from the neighbouring vocabularies: unknown text reads
    // as 5, and -1 serves as the value without a row.
    expectVocabulary<CalibrationType>({"CalibrationType",
                                       {{CalibrationType::Uncalibrated, "Uncalibrated"},
                                        {CalibrationType::CorvaneCalibration, "Corvane Calibration"},
                                        {CalibrationType::CorvaneRaw, "Corvane Raw"},
                                        {CalibrationType::ThirdPartyCalibration, "Third-Party Calibration"},
                                        {CalibrationType::Spectrel, "Spectrel"}},
                                       true,
                                       CalibrationType(-1),
                                       "????",
                                       "????",
                                       CalibrationType(5)});
    expectVocabulary<ReleaseStatus>({"ReleaseStatus",
                                     {{ReleaseStatus::WorkInProgress, "Work In Progress"},
                                      {ReleaseStatus::Private, "Private"},
                                      {ReleaseStatus::Complete, "Complete"},
                                      {ReleaseStatus::Public, "Public"},
                                      {ReleaseStatus::Discontinued, "Discontinued"}},
                                     true,
                                     ReleaseStatus(5),
                                     "????",
                                     "????",
                                     ReleaseStatus(-1)});
    expectVocabulary<ActiveState>({"ActiveState",
                                   {{ActiveState::Active, "Active"}, {ActiveState::Inactive, "Inactive"}},
                                   true,
                                   ActiveState(2),
                                   "????",
                                   "????",
                                   ActiveState(-1)});
}

TEST(VocabularyTest, FixtureShapeReadsTheUnqualifiedRoundedRectangle)
{
    expectVocabulary<FixtureShape>({"FixtureShape",
                                    {{FixtureShape::Rectangle, "Rectangle"},
                                     {FixtureShape::Triangle, "Triangle"},
                                     {FixtureShape::RoundedRectangleConvex, "Rounded Rectangle (Convex)"},
                                     {FixtureShape::RoundedRectangleConcave, "Rounded Rectangle (Concave)"},
                                     {FixtureShape::Semicircle, "Semicircle"}},
                                    true,
                                    FixtureShape(5),
                                    "Invalid",
                                    "Invalid",
                                    FixtureShape(-1)});
    // The short text is accepted for reading although the table has just the five rows checked
    // above. Reading is therefore wider than writing: "Rounded Rectangle" comes in as the convex
    // shape and goes out again as "Rounded Rectangle (Convex)".
    EXPECT_EQ(fromKeyName<FixtureShape>(QStringLiteral("Rounded Rectangle")), FixtureShape::RoundedRectangleConvex);
    EXPECT_EQ(keyName(FixtureShape::RoundedRectangleConvex), QStringLiteral("Rounded Rectangle (Convex)"));

    // Numbers on both sides of the five shapes are included, so -1 and 5 must give false instead
    // of being taken for a rounded shape.
    const struct
    {
        int shape;
        bool radius;
    } cases[] = {{-1, false}, {0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {5, false}};
    for (const auto &c : cases)
        EXPECT_EQ(shapeHasRadius(FixtureShape(c.shape)), c.radius) << c.shape;
}

TEST(VocabularyTest, ScopesMatchWhenEitherIsAllOrBothAreEqual)
{
    using S = Parameter::Scope;
    // All acts as a wildcard on either side, so it is tried in both positions. Invalid does not:
    // paired with Calibration it gives no match.
    const struct
    {
        S a, b;
        bool match;
    } cases[] = {
        {S::All, S::Processor, true},        {S::Processor, S::All, true}, {S::Calibration, S::Processor, false},
        {S::Processor, S::Processor, true},  {S::All, S::All, true},       {S::Calibration, S::Calibration, true},
        {S::Invalid, S::Calibration, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scopesMatch(c.a, c.b), c.match) << int(c.a) << " " << int(c.b);
}

// In these enums the invalid or not-applicable value has a row, so its text reads back as a real
// entry, unlike FixtureClass::Invalid. Unknown text gives 255 for BankKind, ConfigSource and
// LedVendor, and 0xFFFFFFFF for the other three.
TEST(VocabularyTest, ModuleVocabularies)
{
    expectVocabulary<BankKind>(
        {"BankKind",
         {{BankKind::Main, "Main"}, {BankKind::Calibration, "Calibration"}, {BankKind::Invalid, "Invalid"}},
         true,
         BankKind(2),
         "???",
         "???",
         BankKind(255)});
    expectVocabulary<SignalSource>({"SignalSource",
                                    {{SignalSource::Internal, "Internal"},
                                     {SignalSource::External, "External"},
                                     {SignalSource::Invalid, "Invalid"}},
                                    true,
                                    SignalSource(2),
                                    "???",
                                    "???",
                                    SignalSource(0xFFFFFFFFu)});
    expectVocabulary<SignalSourceMix>({"SignalSourceMix",
                                       {{SignalSourceMix::InternalOnly, "Internal Only"},
                                        {SignalSourceMix::MixedInternalExternal, "Mixed Internal/External"},
                                        {SignalSourceMix::ExternalOnly, "External Only"},
                                        {SignalSourceMix::Invalid, "Invalid"}},
                                       true,
                                       SignalSourceMix(3),
                                       "???",
                                       "???",
                                       SignalSourceMix(0xFFFFFFFFu)});
    expectVocabulary<AddressEncoding>({"AddressEncoding",
                                       {{AddressEncoding::Binary, "Binary"},
                                        {AddressEncoding::OneHot, "One-Hot"},
                                        {AddressEncoding::Invalid, "Invalid"}},
                                       true,
                                       AddressEncoding(2),
                                       "???",
                                       "???",
                                       AddressEncoding(0xFFFFFFFFu)});
    expectVocabulary<ConfigSource>({"ConfigSource",
                                    {{ConfigSource::Blank, "Blank"},
                                     {ConfigSource::ModuleEeprom, "Module EEPROM"},
                                     {ConfigSource::ConfigHardcoded, "Config Hardcoded"},
                                     {ConfigSource::InternalFlash, "Internal Flash"},
                                     {ConfigSource::Invalid, "Invalid"}},
                                    true,
                                    ConfigSource(4),
                                    "???",
                                    "???",
                                    ConfigSource(255)});
    expectVocabulary<LedVendor>({"LedVendor",
                                 {{LedVendor::None, "None"},
                                  {LedVendor::Everbrighten, "Everbrighten"},
                                  {LedVendor::Apix, "Apix"},
                                  {LedVendor::NotApplicable, "N/A"}},
                                 true,
                                 LedVendor(3),
                                 "???",
                                 "???",
                                 LedVendor(255)});
}

TEST(VocabularyTest, ModuleLinkTypeShowsTheSerialiserChipUntranslated)
{
    // The final false skips the common display checks, which would expect the chip name to be
    // marked as translated.
    expectVocabulary<ModuleLinkType>({"ModuleLinkType",
                                      {{ModuleLinkType::Normal, "Normal"},
                                       {ModuleLinkType::ExternalMux, "External Mux"},
                                       {ModuleLinkType::Ds90ub90xq, "DS90UB90xQ"},
                                       {ModuleLinkType::Invalid, "Invalid"}},
                                      true,
                                      ModuleLinkType(3),
                                      "???",
                                      "???",
                                      ModuleLinkType(255)},
                                     false);
    // Created after the helper has returned, so the three checks below run under translation: the
    // ordinary name comes back marked, while the chip name and the fallback stay plain.
    const MarkingTranslator translator;
    EXPECT_EQ(displayName(ModuleLinkType::ExternalMux), marked("QObject", QStringLiteral("External Mux")));
    EXPECT_EQ(displayName(ModuleLinkType::Ds90ub90xq), QStringLiteral("DS90UB90xQ"));
    EXPECT_EQ(displayName(ModuleLinkType(3)), QStringLiteral("???"));
}

TEST(VocabularyTest, ModulePinGroupTranslatesItsFallbackToo)
{
    expectVocabulary<ModulePinGroup>({"ModulePinGroup",
                                      {{ModulePinGroup::Pins147_155_200, "147 + 155 + 200"},
                                       {ModulePinGroup::Pins64_66_200, "64 + 66 + 200"},
                                       {ModulePinGroup::Invalid, "Invalid"}},
                                      true,
                                      ModulePinGroup(3),
                                      "???",
                                      "???",
                                      ModulePinGroup::Invalid},
                                     false);
    // Invalid is both a row and the fallback, so a caller cannot tell the text "Invalid" from an
    // unknown one by the result.
    EXPECT_EQ(fromKeyName<ModulePinGroup>(QStringLiteral("Invalid")), ModulePinGroup::Invalid);
    const MarkingTranslator translator;
    EXPECT_EQ(displayName(ModulePinGroup::Pins64_66_200), marked("QObject", QStringLiteral("64 + 66 + 200")));
    // The marked fallback is the reason for passing false above, as the helper expects a plain
    // one.
    EXPECT_EQ(displayName(ModulePinGroup(3)), marked("QObject", QStringLiteral("???")));
}

TEST(VocabularyTest, ColourChannels)
{
    // Colour has its own functions for key text and display name, so the rows are checked here by
    // hand instead of through expectVocabulary; reading still uses the common fromKeyName.
    const std::pair<Colour, const char *> rows[] = {
        {Colour::Red, "Red"},       {Colour::Green, "Green"},   {Colour::Blue, "Blue"},
        {Colour::Fourth, "Fourth"}, {Colour::Global, "Global"},
    };
    EXPECT_EQ(vocabularyTable<Colour>().size(), std::size(rows));
    const MarkingTranslator translator;
    for (const auto &[colour, text] : rows) {
        EXPECT_EQ(colourChannelKeyName(colour), QLatin1String(text));
        EXPECT_EQ(colourChannelName(colour), marked("QObject", QLatin1String(text)));
        EXPECT_EQ(fromKeyName<Colour>(QLatin1String(text)), colour);
    }
    EXPECT_EQ(colourChannelKeyName(Colour(5)), QStringLiteral("???"));
    EXPECT_EQ(colourChannelName(Colour(5)), QStringLiteral("???"));
    // Unknown text reads as 6, not as 5, the number used above for a value without a row.
    EXPECT_EQ(fromKeyName<Colour>(QStringLiteral("Alpha")), Colour(6));
}

TEST(VocabularyTest, LedTypeGivesNoValueForATextWithoutARow)
{
    EXPECT_EQ(keyName(LedType::Rgb), QStringLiteral("RGB"));
    EXPECT_EQ(keyName(LedType::Rgbf), QStringLiteral("RGBF"));
    // Qt compares a null and an empty QString as equal, so either result passes. No question marks
    // are used as a fallback here.
    EXPECT_EQ(keyName(LedType(2)), QString());
    EXPECT_EQ(fromKeyName<LedType>(QStringLiteral("RGB")), LedType::Rgb);
    EXPECT_EQ(fromKeyName<LedType>(QStringLiteral("RGBF")), LedType::Rgbf);
    // Reading gives an optional, so a failed lookup is distinct from every LedType value. The
    // match is exact in case here too.
    EXPECT_EQ(fromKeyName<LedType>(QStringLiteral("rgb")), std::nullopt);
    EXPECT_EQ(fromKeyName<LedType>(QStringLiteral("RGBW")), std::nullopt);

    // The display name does not follow the key text: 2 has no key text but is still shown as RGBF,
    // and so is -1 below.
    EXPECT_EQ(displayName(LedType(2)), QStringLiteral("RGBF"));
    const MarkingTranslator translator;
    // The translation context is "LedType", not the "QObject" that expectVocabulary assumes.
    EXPECT_EQ(displayName(LedType::Rgb), marked("LedType", QStringLiteral("RGB")));
    EXPECT_EQ(displayName(LedType::Rgbf), marked("LedType", QStringLiteral("RGBF")));
    EXPECT_EQ(displayName(LedType(-1)), marked("LedType", QStringLiteral("RGBF")));
}

TEST(VocabularyTest, LedDriverSettingVocabularies)
{
    expectVocabulary<BufferMode>({"BufferMode",
                                  {{BufferMode::Normal, "Normal"},
                                   {BufferMode::X2WithBuffers, "x2 with buffers"},
                                   {BufferMode::X2WithFlipFlops, "x2 with flip-flops"}},
                                  true,
                                  BufferMode(3),
                                  "???",
                                  "???",
                                  BufferMode(-1)});
    expectVocabulary<SignalPolarity>(
        {"SignalPolarity",
         {{SignalPolarity::ActiveHigh, "Active High"}, {SignalPolarity::ActiveLow, "Active Low"}},
         true,
         SignalPolarity(2),
         "???",
         "???",
         SignalPolarity(-1)});
    expectVocabulary<DriverPinGroup>(
        {"DriverPinGroup",
         {{DriverPinGroup::Pins131_167_135, "131 (SRCLK/LCK/DCLK) + 167 (OE/BK) + 135 (SER/DIN/SDIN)"},
          {DriverPinGroup::Pins131_135_137, "131 (SRCLK/LCK/DCLK) + 135 (OE/BK) + 137 (SER/DIN/SDIN)"}},
         true,
         DriverPinGroup(2),
         "???",
         "???",
         DriverPinGroup(-1)});
    expectVocabulary<ApplyTiming>(
        {"ApplyTiming",
         {{ApplyTiming::Never, "Never"},
          {ApplyTiming::OnlyOnPowerUp, "Only on power-up"},
          {ApplyTiming::OnlyBeforeLedErrorDetection, "Only before LED error detection"},
          {ApplyTiming::OnPowerUpAndBeforeLedErrorDetection, "On power-up and before LED error detection"},
          {ApplyTiming::OnEveryPwmEngineReconfiguration, "On every PWM engine reconfiguration"}},
         true,
         ApplyTiming(5),
         "???",
         "???",
         ApplyTiming(-1)});
    // Ten of the 37 rows are spelled out. The size check and the read-back after it cover the
    // remaining ones, though not their exact wording.
    expectVocabulary<ColourOrder>({"ColourOrder",
                                   {{ColourOrder::RgbMultiIc, "RGB (Multi-IC)"},
                                    {ColourOrder::BgrMultiIc, "BGR (Multi-IC)"},
                                    {ColourOrder::RgbSingleIc, "RGB (Single-IC)"},
                                    {ColourOrder::GbrSingleIc, "GBR (Single-IC)"},
                                    {ColourOrder::BgrSingleIc, "BGR (Single-IC)"},
                                    {ColourOrder::RgbfMultiIc, "RGBF (Multi-IC)"},
                                    {ColourOrder::BgfrMultiIc, "BGFR (Multi-IC)"},
                                    {ColourOrder::FbrgMultiIc, "FBRG (Multi-IC)"},
                                    {ColourOrder::FrgbMultiIc, "FRGB (Multi-IC)"},
                                    {ColourOrder::SingleColour, "Single Colour"}},
                                   false,
                                   ColourOrder(37),
                                   "???",
                                   "???",
                                   ColourOrder(-1)});
    EXPECT_EQ(vocabularyTable<ColourOrder>().size(), 37u);
    // Runs from below zero to beyond 37, the number used above as a value without a row.
    expectKeyTextsReadBack<ColourOrder>(-2, 40);
    // Works like ColourOrder: six of 18 rows by name, then the count and a read-back past both
    // ends.
    expectVocabulary<DecoderIc>({"DecoderIc",
                                 {{DecoderIc::Binary, "Binary"},
                                  {DecoderIc::RT5929, "RT5929"},
                                  {DecoderIc::RT5960B, "RT5960B"},
                                  {DecoderIc::ICND3019, "ICND3019"},
                                  {DecoderIc::TA5013, "TA5013"},
                                  {DecoderIc::HX6158H, "HX6158H"}},
                                 false,
                                 DecoderIc(18),
                                 "???",
                                 "???",
                                 DecoderIc(-1)});
    EXPECT_EQ(vocabularyTable<DecoderIc>().size(), 18u);
    expectKeyTextsReadBack<DecoderIc>(-2, 20);
}

TEST(VocabularyTest, PwmRatioShowsOnlyItsWordsTranslated)
{
    expectVocabulary<PwmRatio>({"PwmRatio",
                                {{PwmRatio::Off, "Off (1:1)"},
                                 {PwmRatio(2), "2:1"},
                                 {PwmRatio(3), "3:1"},
                                 {PwmRatio(64), "64:1"},
                                 {PwmRatio(128), "128:1"},
                                 {PwmRatio::Invalid, "Invalid"}},
                                false,
                                PwmRatio(129),
                                "???",
                                "???",
                                PwmRatio(-1)},
                               false);
    // The count adds up as Off, the 127 ratios from 2:1 to 128:1, and Invalid.
    EXPECT_EQ(vocabularyTable<PwmRatio>().size(), 129u);
    // Starts below -1 so that Invalid is read back as well; it is the same value as the -1 that
    // unknown text gives.
    expectKeyTextsReadBack<PwmRatio>(-2, 130);
    // A ratio of one is known only by its full text "Off (1:1)", so the bare form is treated as
    // unknown.
    EXPECT_EQ(fromKeyName<PwmRatio>(QStringLiteral("1:1")), PwmRatio::Invalid);
    EXPECT_EQ(keyName(PwmRatio(0)), QStringLiteral("???"));

    const MarkingTranslator translator;
    EXPECT_EQ(displayName(PwmRatio::Off), marked("QObject", QStringLiteral("Off (1:1)")));
    EXPECT_EQ(displayName(PwmRatio::Invalid), marked("QObject", QStringLiteral("Invalid")));
    // Plain ratios stay unmarked even with the translator active, which is why the helper's
    // display checks are switched off.
    EXPECT_EQ(displayName(PwmRatio(16)), QStringLiteral("16:1"));
    EXPECT_EQ(displayName(PwmRatio(0)), QStringLiteral("???"));
}

TEST(VocabularyTest, ScanTypeShowsUnknownForAValueWithoutARow)
{
    expectVocabulary<ScanType>({"ScanType",
                                {{ScanType::None, "None"},
                                 {ScanType::Channel, "Channel"},
                                 {ScanType::ScanBank, "Scan Bank"},
                                 {ScanType::Full, "Full"}},
                                true,
                                ScanType(4),
                                "???",
                                "Unknown",
                                ScanType::None},
                               false);
    // A single letter in the wrong case loses the setting: the text reads as None, which is also a
    // regular row, so the caller gets no sign of the mismatch.
    EXPECT_EQ(fromKeyName<ScanType>(QStringLiteral("Scan bank")), ScanType::None);
    // Checked before the translator is created to see the source text; the last line of the test
    // checks the same value again in its translated form.
    EXPECT_EQ(displayName(ScanType(4)), QStringLiteral("Unknown"));
    const MarkingTranslator translator;
    EXPECT_EQ(displayName(ScanType::ScanBank), marked("QObject", QStringLiteral("Scan Bank")));
    EXPECT_EQ(displayName(ScanType(4)), marked("QObject", QStringLiteral("Unknown")));
}

TEST(VocabularyTest, LedDriverChips)
{
    const std::pair<LedDriverType, const char *> rows[] = {
        {LedDriverType::MBI6023, "MBI6023"},   {LedDriverType::MBI5042A, "MBI5042A"},
        {LedDriverType::MY9366, "MY9366"},     {LedDriverType::MBI5252A, "MBI5252A"},
        {LedDriverType::MBI5043, "MBI5043"},   {LedDriverType::MBI5353A, "MBI5353A"},
        {LedDriverType::MBI5353B, "MBI5353B"}, {LedDriverType::ICND2055S, "ICND2055S"},
        {LedDriverType::XM10486G, "XM10486G"}, {LedDriverType::ICND1065S, "ICND1065S"},
    };
    for (const auto &[chip, text] : rows) {
        EXPECT_EQ(keyName(chip), QLatin1String(text));
        EXPECT_EQ(fromKeyName<LedDriverType>(QLatin1String(text)), chip);
    }
    EXPECT_EQ(quint32(LedDriverType::ICND1065S), 62u);
    // Agrees with the numbering: 0 to 62 are 63 numbers, and leaving out the gaps 7, 12, 19 and 20
    // tested below gives 59.
    EXPECT_EQ(vocabularyTable<LedDriverType>().size(), 59u);
    for (int chip : {7, 12, 19, 20, 63})
        EXPECT_EQ(keyName(LedDriverType(chip)), QStringLiteral("???")) << chip;
    // Lower case finds no row, and the result is the largest 32-bit number rather than one of the
    // gaps.
    EXPECT_EQ(fromKeyName<LedDriverType>(QStringLiteral("mbi5153")), LedDriverType(0xFFFFFFFFu));
    expectKeyTextsReadBack<LedDriverType>(0, 70);
}

TEST(VocabularyTest, ARowWhoseValueOrTextIsPresentIsSkipped)
{
    // C never gets a row, so it can serve as the value for a text that is not found.
    enum class Letters { A, B, C };
    // The first row wins. A with "b" is dropped because A already has a text, and B with "a" is
    // dropped because that text is taken, which leaves one row.
    VocabularyTable<Letters> table({"?", "?", Letters::C}, {{Letters::A, "a"}, {Letters::A, "b"}, {Letters::B, "a"}});
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.keyName(Letters::A), QStringLiteral("a"));
    EXPECT_EQ(table.keyName(Letters::B), QStringLiteral("?"));
    // A skipped row leaves nothing behind: "b" was not kept as a second way to read A.
    EXPECT_EQ(table.fromKeyName(QStringLiteral("b")), Letters::C);
    // Both B and "b" are still free, so this insert succeeds. The next one fails because B now has
    // a text, and the last check shows that the failed insert did not disturb the existing row.
    EXPECT_TRUE(table.insert(Letters::B, QStringLiteral("b")));
    EXPECT_FALSE(table.insert(Letters::B, QStringLiteral("c")));
    EXPECT_EQ(table.fromKeyName(QStringLiteral("b")), Letters::B);
}

} // namespace
