#pragma once
// The vocabularies of the LED modules that receiver cards drive, the colour channels and the LED
// colour set of a panel type (stored in templates under "LedType"). Each has displayName,
// keyName and fromKeyName (see VocabularyTable.h); a value without a row shows as "???" and its
// key text is "???" unless noted, a text without a row gives the value noted. The "Invalid" and
// "N/A" rows are ordinary rows. Tables are built on first use and read-only afterwards; any
// thread may call.

#include "zentavo_objects/VocabularyTable.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// A text without a row gives Invalid. fromKeyName passes the text through the local 8-bit
// encoding first, so a text the encoding cannot hold finds no row.
enum class BankKind : qint32 { Main = 0, Calibration = 1, Invalid = 255 };

// As BankKind. "DS90UB90xQ" is shown untranslated.
enum class ModuleLinkType : qint32 { Normal = 0, ExternalMux = 1, Ds90ub90xq = 2, Invalid = 255 };

enum class SignalSource : quint32 { Internal = 0, External = 1, Invalid = 0xFFFFFFFF };

enum class SignalSourceMix : quint32 {
    InternalOnly = 0,
    MixedInternalExternal = 1,
    ExternalOnly = 2,
    Invalid = 0xFFFFFFFF,
};

enum class AddressEncoding : quint32 { Binary = 0, OneHot = 1, Invalid = 0xFFFFFFFF };

// "147 + 155 + 200" and "64 + 66 + 200". The display fallback "???" is translated as well.
enum class ModulePinGroup : qint32 { Pins147_155_200 = 0, Pins64_66_200 = 1, Invalid = 2 };

enum class ConfigSource : qint32 {
    Blank = 0,
    ModuleEeprom = 1,
    ConfigHardcoded = 2,
    InternalFlash = 3,
    Invalid = 255,
};

// A text without a row gives NotApplicable ("N/A").
enum class LedVendor : qint32 { None = 0, Everbrighten = 1, Apix = 2, NotApplicable = 255 };

// The colour channels. Its display name is colourChannelName, its key text colourChannelKeyName;
// a text without a row gives Invalid.
enum class Colour : qint32 { Red = 0, Green = 1, Blue = 2, Fourth = 3, Global = 4, Invalid = 6 };

// Key texts "RGB" and "RGBF". The display name is translated in the context "LedType" and reads
// "RGBF" for every value but Rgb; the key text of a value without a row is empty, and fromKeyName
// gives no value for a text without a row.
enum class LedType : qint32 { Rgb = 0, Rgbf = 1 };

template<> const VocabularyTable<BankKind> &vocabularyTable<BankKind>();
template<> BankKind fromKeyName<BankKind>(const QString &text);

template<> const VocabularyTable<ModuleLinkType> &vocabularyTable<ModuleLinkType>();
template<> QString displayName<ModuleLinkType>(ModuleLinkType value);
template<> ModuleLinkType fromKeyName<ModuleLinkType>(const QString &text);

template<> const VocabularyTable<SignalSource> &vocabularyTable<SignalSource>();
template<> const VocabularyTable<SignalSourceMix> &vocabularyTable<SignalSourceMix>();
template<> const VocabularyTable<AddressEncoding> &vocabularyTable<AddressEncoding>();

template<> const VocabularyTable<ModulePinGroup> &vocabularyTable<ModulePinGroup>();
template<> QString displayName<ModulePinGroup>(ModulePinGroup value);

template<> const VocabularyTable<ConfigSource> &vocabularyTable<ConfigSource>();
template<> const VocabularyTable<LedVendor> &vocabularyTable<LedVendor>();

template<> const VocabularyTable<Colour> &vocabularyTable<Colour>();
QString colourChannelName(Colour colour);
QString colourChannelKeyName(Colour colour);

template<> const VocabularyTable<LedType> &vocabularyTable<LedType>();
template<> struct FromKeyNameResult<LedType>
{
    using type = std::optional<LedType>;
};
template<> QString displayName<LedType>(LedType value);
template<> std::optional<LedType> fromKeyName<LedType>(const QString &text);
