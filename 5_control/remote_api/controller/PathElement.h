#pragma once
// One element of a remote-control path, and the operations on element lists. A path is an
// ordered list of elements; texts compare character by character, case-sensitively. A parameter
// element ("{number}") stands for one item of a collection and matches any element.
//
// Value code, any thread.

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace RemoteApi {

class PathElement
{
public:
    PathElement() = default;
    // text: the given text trimmed; a parameter when the untrimmed text is "{" ... "}".
    explicit PathElement(const QString &text);

    // True when either element is a parameter or both texts are equal.
    bool matches(const PathElement &other) const;
    // The key's text for a parameter when a key is given, the element's text otherwise.
    QString textFor(const QVariant *key) const;
    // Lower case; a parameter loses every brace and is a parameter no more.
    void normalise();

    bool operator<(const PathElement &other) const { return text < other.text; }

    QString text;
    bool isParameter = false;
};

using PathElementList = std::vector<PathElement>;

void normalisePath(PathElementList &elements);
// Cut at every separator; empty pieces are dropped, a piece of blanks becomes an empty element.
PathElementList splitPath(const QString &text, const QChar &separator);
// The texts joined by the separator. With keys (never empty) every parameter is written with the
// first key; without, parameters keep their braces.
QString joinPath(const PathElementList &elements, const QList<QVariant> *keys, const QChar &separator);
// True when the path has at least the pattern's length and each pattern element matches.
bool prefixMatches(const PathElementList &pattern, const PathElementList &path);
std::optional<quint32> parameterIndex(const PathElementList &elements);
PathElementList dropLeadingElements(const PathElementList &elements, quint32 count);

} // namespace RemoteApi
