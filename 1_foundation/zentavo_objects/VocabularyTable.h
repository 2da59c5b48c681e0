#pragma once
// The key texts of one enumeration that files store by name: a two-way table between each value
// and its key text (a fixed English text), with one view ordered by value and one by text in
// QString order (UTF-16 code units, case-sensitive). Every value and every text occurs once; a
// row whose value or text is already present is skipped.
//
// A vocabulary E declares the specialisation vocabularyTable<E> beside its enumeration, and
// with it has (below):
//   QString displayName(E)        the key text translated in the context "QObject" at the time of
//                                 the call, or the vocabulary's display fallback;
//   QString keyName(E)            the key text, or the vocabulary's key-text fallback;
//   fromKeyName<E>(const QString) the value whose key text equals the text exactly, or the
//                                 vocabulary's fallback value.
// A vocabulary that differs declares explicit specialisations of these beside its enumeration.
//
// Tables are built once and read-only afterwards: any thread may look up without locking.

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <type_traits>

// The translation context of display names.
constexpr const char *VocabularyContext = "QObject";
// The usual key and display text of a value without a row.
constexpr const char *UnknownVocabularyText = "???";

template<class E> class VocabularyTable
{
    static_assert(std::is_enum_v<E>);

public:
    struct Row
    {
        E value;
        const char *keyText; // UTF-8
    };
    // What a value or a text without a row gives.
    struct Fallbacks
    {
        const char *keyText;
        const char *displayName; // shown untranslated
        E value;
    };

    VocabularyTable(const Fallbacks &fallbacks, std::initializer_list<Row> rows = {})
        : m_keyFallback(QString::fromUtf8(fallbacks.keyText)),
          m_displayFallback(QString::fromUtf8(fallbacks.displayName)),
          m_valueFallback(fallbacks.value)
    {
        for (const Row &row : rows)
            insert(row.value, QString::fromUtf8(row.keyText));
    }

    // False when the value or the text is already present (the row is skipped).
    bool insert(E value, const QString &keyText)
    {
        if (m_byValue.count(value) || m_byText.count(keyText))
            return false;
        m_byValue.emplace(value, keyText);
        m_byText.emplace(keyText, value);
        return true;
    }

    std::size_t size() const { return m_byValue.size(); }

    // The key text of the value, or null when it has no row.
    const QString *keyText(E value) const
    {
        const auto found = m_byValue.find(value);
        return found == m_byValue.end() ? nullptr : &found->second;
    }

    // The value of the text (exact comparison), or none when it has no row.
    std::optional<E> value(const QString &keyText) const
    {
        const auto found = m_byText.find(keyText);
        if (found == m_byText.end())
            return std::nullopt;
        return found->second;
    }

    QString keyName(E value) const
    {
        const QString *text = keyText(value);
        return text ? *text : m_keyFallback;
    }

    E fromKeyName(const QString &text) const { return value(text).value_or(m_valueFallback); }

    // The key text translated in the context "QObject" at the time of the call, or the display
    // fallback as it is.
    QString displayName(E value) const
    {
        const QString *text = keyText(value);
        return text ? QCoreApplication::translate(VocabularyContext, text->toUtf8().constData()) : m_displayFallback;
    }

private:
    std::map<E, QString> m_byValue;
    std::map<QString, E> m_byText;
    QString m_keyFallback;
    QString m_displayFallback;
    E m_valueFallback;
};

// The table of vocabulary E, specialised beside each enumeration that has one.
template<class E> const VocabularyTable<E> &vocabularyTable();

// What fromKeyName gives for a vocabulary: the value itself, unless a vocabulary says otherwise.
template<class E> struct FromKeyNameResult
{
    using type = E;
};

template<class E> std::enable_if_t<std::is_enum_v<E>, QString> displayName(E value)
{
    return vocabularyTable<E>().displayName(value);
}

template<class E> std::enable_if_t<std::is_enum_v<E>, QString> keyName(E value)
{
    return vocabularyTable<E>().keyName(value);
}

template<class E> typename FromKeyNameResult<E>::type fromKeyName(const QString &text)
{
    return vocabularyTable<E>().fromKeyName(text);
}
