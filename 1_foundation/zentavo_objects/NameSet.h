#pragma once
// A name and four variants of it (shorter forms for narrow displays): index 0 is the name, 1 to 4
// the variants. Names stored through setName, and every name of a copy, are normalised: trimmed of
// white space at both ends and cut to 63 characters. The one-text constructor does not normalise.
// Nested in other values a name set travels in a type block of its code (266) holding the five
// names, index 0 first. A plain value; any thread.

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

class InStream;
class OutStream;

struct NameSet
{
    static constexpr uint32_t staticTypeId() { return 266; }
    uint32_t typeId() const { return staticTypeId(); }

    static constexpr std::size_t Count = 5;
    static constexpr int MaximumLength = 63;

    NameSet() = default;
    // All five names set to the text as it is.
    explicit NameSet(const QString &text);
    NameSet(const NameSet &other);
    NameSet &operator=(const NameSet &other);

    // Stores the normalised text; an index above 4 changes nothing.
    void setName(std::size_t index, const QString &text);
    // The name at the index; empty for an index above 4.
    QString name(std::size_t index) const;
    // How many of the five names are empty.
    int emptyCount() const;

    // The trimmed text cut to 63 characters.
    static QString normalised(const QString &text);

    bool operator==(const NameSet &other) const { return names == other.names; }
    bool operator!=(const NameSet &other) const { return !(*this == other); }

    std::array<QString, Count> names;
};

InStream &operator>>(InStream &in, NameSet &names);
OutStream &operator<<(OutStream &out, const NameSet &names);
