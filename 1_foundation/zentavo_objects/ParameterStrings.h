#pragma once
// The names of the panel parameters that the software knows by number, and the texts of the
// panel error-status parameters, keyed by PID. Each row has a translated form, made anew on every
// lookup so that it follows the interface language, and an untranslated (English) form fixed when
// the table is built; pack files store the untranslated form. Error texts keep their "%1"
// unfilled: the error lists fill it with the instance plus one.
//
// The table is built once, on the first lookup (safe when several threads race to it), and only
// read afterwards; any thread may look up.

#include "zentavo_objects/ModuleNames.h"
#include "zentavo_objects/PID.h"

#include <QString>

#include <functional>
#include <map>

class ParameterStrings
{
public:
    class StringEntry
    {
    public:
        // Translated in the context "ParameterStrings".
        explicit StringEntry(const char *text);
        // With "%1" the number, in both forms.
        StringEntry(const char *text, unsigned int number);
        // With "%1" the colour's display name in the translated form, its key text in the other.
        StringEntry(const char *text, Colour colour);
        // A row whose forms the table builder makes itself.
        StringEntry(std::function<QString()> translatedText, const QString &untranslatedText);

        std::function<QString()> translatedText;
        QString untranslatedText;
    };

    using Table = std::map<PID, StringEntry>;

    struct Name
    {
        QString text; // "Invalid" when not found
        bool found = false;
    };

    // The row of the PID, else of the same number with instance 0; "Invalid" and not found when
    // neither exists. A found row may have an empty text (1101 to 1104).
    static Name name(const PID &pid, bool translated);

    // Builds the whole table; name() builds it once and keeps it.
    static Table makeStringTable();
};
