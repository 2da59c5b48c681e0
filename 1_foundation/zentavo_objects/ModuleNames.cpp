/*
 * Maps the enumerations that describe modules to texts and back. Each enumeration has one table,
 * built on the first call of its vocabularyTable and shared from then on, which pairs the values
 * it lists with untranslated source texts and carries fallbacks for unknown input. The lookups
 * further down go through these tables, and some are specialised where an enumeration needs other
 * handling, such as a text that must not be translated or a missing row that must be reported.
 */
#include "zentavo_objects/ModuleNames.h"

namespace {

// Reading takes the text through the local 8-bit encoding, as the readers of these key texts
// always did: a character the encoding cannot hold finds no row.
QString throughLocal8Bit(const QString &text)
{
    return QString::fromLocal8Bit(text.toLocal8Bit());
}

} // namespace

// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves the literal as it is,
// so the rows hold the English source text.
template<> const VocabularyTable<BankKind> &vocabularyTable<BankKind>()
{
    static const VocabularyTable<BankKind> table(
        {UnknownVocabularyText, UnknownVocabularyText, BankKind::Invalid},
        {
            {BankKind::Main, QT_TRANSLATE_NOOP("QObject", "Main")},
            {BankKind::Calibration, QT_TRANSLATE_NOOP("QObject", "Calibration")},
            {BankKind::Invalid, QT_TRANSLATE_NOOP("QObject", "Invalid")},
        });
    return table;
}

// The DS90UB90xQ row is left unmarked, so the translation tools do not collect it from here;
// displayName below has a matching exception.
template<> const VocabularyTable<ModuleLinkType> &vocabularyTable<ModuleLinkType>()
{
    static const VocabularyTable<ModuleLinkType> table(
        {UnknownVocabularyText, UnknownVocabularyText, ModuleLinkType::Invalid},
        {
            {ModuleLinkType::Normal, QT_TRANSLATE_NOOP("QObject", "Normal")},
            {ModuleLinkType::ExternalMux, QT_TRANSLATE_NOOP("QObject", "External Mux")},
            {ModuleLinkType::Ds90ub90xq, "DS90UB90xQ"},
            {ModuleLinkType::Invalid, QT_TRANSLATE_NOOP("QObject", "Invalid")},
        });
    return table;
}

// A text such as "Invalid" may stand in several tables without clashing, as each enumeration is
// looked up in its own.
template<> const VocabularyTable<SignalSource> &vocabularyTable<SignalSource>()
{
    static const VocabularyTable<SignalSource> table(
        {UnknownVocabularyText, UnknownVocabularyText, SignalSource::Invalid},
        {
            {SignalSource::Internal, QT_TRANSLATE_NOOP("QObject", "Internal")},
            {SignalSource::External, QT_TRANSLATE_NOOP("QObject", "External")},
            {SignalSource::Invalid, QT_TRANSLATE_NOOP("QObject", "Invalid")},
        });
    return table;
}

// These texts serve for reading as well as for display, so a changed spelling would no longer
// match texts written with the old one.
template<> const VocabularyTable<SignalSourceMix> &vocabularyTable<SignalSourceMix>()
{
    static const VocabularyTable<SignalSourceMix> table(
        {UnknownVocabularyText, UnknownVocabularyText, SignalSourceMix::Invalid},
        {
            {SignalSourceMix::InternalOnly, QT_TRANSLATE_NOOP("QObject", "Internal Only")},
            {SignalSourceMix::MixedInternalExternal, QT_TRANSLATE_NOOP("QObject", "Mixed Internal/External")},
            {SignalSourceMix::ExternalOnly, QT_TRANSLATE_NOOP("QObject", "External Only")},
            {SignalSourceMix::Invalid, QT_TRANSLATE_NOOP("QObject", "Invalid")},
        });
    return table;
}

template<> const VocabularyTable<AddressEncoding> &vocabularyTable<AddressEncoding>()
{
    static const VocabularyTable<AddressEncoding> table(
        {UnknownVocabularyText, UnknownVocabularyText, AddressEncoding::Invalid},
        {
            {AddressEncoding::Binary, QT_TRANSLATE_NOOP("QObject", "Binary")},
            {AddressEncoding::OneHot, QT_TRANSLATE_NOOP("QObject", "One-Hot")},
            {AddressEncoding::Invalid, QT_TRANSLATE_NOOP("QObject", "Invalid")},
        });
    return table;
}

// Invalid has a row of its own, so the missing-row test in displayName catches only values not
// listed here.
template<> const VocabularyTable<ModulePinGroup> &vocabularyTable<ModulePinGroup>()
{
    static const VocabularyTable<ModulePinGroup> table(
        {UnknownVocabularyText, UnknownVocabularyText, ModulePinGroup::Invalid},
        {
            {ModulePinGroup::Pins147_155_200, QT_TRANSLATE_NOOP("QObject", "147 + 155 + 200")},
            {ModulePinGroup::Pins64_66_200, QT_TRANSLATE_NOOP("QObject", "64 + 66 + 200")},
            {ModulePinGroup::Invalid, QT_TRANSLATE_NOOP("QObject", "Invalid")},
        });
    return table;
}

template<> const VocabularyTable<ConfigSource> &vocabularyTable<ConfigSource>()
{
    static const VocabularyTable<ConfigSource> table(
        {UnknownVocabularyText, UnknownVocabularyText, ConfigSource::Invalid},
        {
            {ConfigSource::Blank, QT_TRANSLATE_NOOP("QObject", "Blank")},
            {ConfigSource::ModuleEeprom, QT_TRANSLATE_NOOP("QObject", "Module EEPROM")},
            {ConfigSource::ConfigHardcoded, QT_TRANSLATE_NOOP("QObject", "Config Hardcoded")},
            {ConfigSource::InternalFlash, QT_TRANSLATE_NOOP("QObject", "Internal Flash")},
            {ConfigSource::Invalid, QT_TRANSLATE_NOOP("QObject", "Invalid")},
        });
    return table;
}

// The fallback is NotApplicable here, not None: None has its own row, so text that says "None"
// stays distinct from text that is not recognised.
template<> const VocabularyTable<LedVendor> &vocabularyTable<LedVendor>()
{
    static const VocabularyTable<LedVendor> table(
        {UnknownVocabularyText, UnknownVocabularyText, LedVendor::NotApplicable},
        {
            {LedVendor::None, QT_TRANSLATE_NOOP("QObject", "None")},
            {LedVendor::Everbrighten, QT_TRANSLATE_NOOP("QObject", "Everbrighten")},
            {LedVendor::Apix, QT_TRANSLATE_NOOP("QObject", "Apix")},
            {LedVendor::NotApplicable, QT_TRANSLATE_NOOP("QObject", "N/A")},
        });
    return table;
}

// Invalid serves as the fallback value but has no row, so no text in this table names it.
template<> const VocabularyTable<Colour> &vocabularyTable<Colour>()
{
    static const VocabularyTable<Colour> table({UnknownVocabularyText, UnknownVocabularyText, Colour::Invalid},
                                               {
                                                   {Colour::Red, QT_TRANSLATE_NOOP("QObject", "Red")},
                                                   {Colour::Green, QT_TRANSLATE_NOOP("QObject", "Green")},
                                                   {Colour::Blue, QT_TRANSLATE_NOOP("QObject", "Blue")},
                                                   {Colour::Fourth, QT_TRANSLATE_NOOP("QObject", "Fourth")},
                                                   {Colour::Global, QT_TRANSLATE_NOOP("QObject", "Global")},
                                               });
    return table;
}

// The value fallback is never used: fromKeyName of LedType reports a missing row itself.
template<> const VocabularyTable<LedType> &vocabularyTable<LedType>()
{
    // The texts are not marked for translation; displayName for LedType carries its own literals
    // in the translation context LedType.
    static const VocabularyTable<LedType> table({"", "", LedType::Rgb},
                                                {
                                                    {LedType::Rgb, "RGB"},
                                                    {LedType::Rgbf, "RGBF"},
                                                });
    return table;
}

template<> BankKind fromKeyName<BankKind>(const QString &text)
{
    return vocabularyTable<BankKind>().fromKeyName(throughLocal8Bit(text));
}

template<> QString displayName<ModuleLinkType>(ModuleLinkType value)
{
    // The part name is shown as it stands in every language, so the table's displayName is
    // bypassed.
    if (value == ModuleLinkType::Ds90ub90xq)
        return keyName(value);
    return vocabularyTable<ModuleLinkType>().displayName(value);
}

template<> ModuleLinkType fromKeyName<ModuleLinkType>(const QString &text)
{
    return vocabularyTable<ModuleLinkType>().fromKeyName(throughLocal8Bit(text));
}

template<> QString displayName<ModulePinGroup>(ModulePinGroup value)
{
    // No key text means that the value has no row, and the unknown text is then translated here.
    if (!vocabularyTable<ModulePinGroup>().keyText(value))
        return QCoreApplication::translate(VocabularyContext, UnknownVocabularyText);
    return vocabularyTable<ModulePinGroup>().displayName(value);
}

QString colourChannelName(Colour colour)
{
    return vocabularyTable<Colour>().displayName(colour);
}

// Gives the source text, "Red" for Red in every interface language, where colourChannelName gives
// the one for display.
QString colourChannelKeyName(Colour colour)
{
    return vocabularyTable<Colour>().keyName(colour);
}

template<> QString displayName<LedType>(LedType value)
{
    // Both texts are literals inside translate calls so that the translation tools can collect
    // them. The table is not consulted, and any value other than Rgb shows as RGBF.
    return value == LedType::Rgb ? QCoreApplication::translate("LedType", "RGB")
                                 : QCoreApplication::translate("LedType", "RGBF");
}

template<> std::optional<LedType> fromKeyName<LedType>(const QString &text)
{
    // An unknown text gives an empty optional instead of a default, so the caller can tell it from
    // "RGB". The text is passed on without the local 8-bit step used above.
    return vocabularyTable<LedType>().value(text);
}
