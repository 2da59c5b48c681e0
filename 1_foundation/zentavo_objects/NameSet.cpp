/*
 * Holds five names and moves them to and from archive streams. Storing by index and copying both
 * pass through normalised, while the one-text constructor and the stream reader keep the text
 * unchanged. A set just read can therefore differ from its own copy.
 */
#include "zentavo_objects/NameSet.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

NameSet::NameSet(const QString &text)
{
    names.fill(text);
}

NameSet::NameSet(const NameSet &other)
{
    for (std::size_t i = 0; i < Count; ++i)
        names[i] = normalised(other.names[i]);
}

NameSet &NameSet::operator=(const NameSet &other)
{
    if (this != &other) {
        for (std::size_t i = 0; i < Count; ++i)
            names[i] = normalised(other.names[i]);
    }
    return *this;
}

void NameSet::setName(std::size_t index, const QString &text)
{
    if (index < Count)
        names[index] = normalised(text);
}

QString NameSet::name(std::size_t index) const
{
    return index < Count ? names[index] : QString();
}

int NameSet::emptyCount() const
{
    int count = 0;
    for (const QString &name : names)
        count += name.isEmpty() ? 1 : 0;
    return count;
}

QString NameSet::normalised(const QString &text)
{
    // Trimming comes before the cut, so leading spaces do not use up any of the 63 characters.
    return text.trimmed().left(MaximumLength);
}

InStream &operator>>(InStream &in, NameSet &names)
{
    for (QString &name : names.names)
        in >> name;
    return in;
}

OutStream &operator<<(OutStream &out, const NameSet &names)
{
    for (const QString &name : names.names)
        out << name;
    return out;
}
