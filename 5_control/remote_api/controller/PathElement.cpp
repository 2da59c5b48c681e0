/*
 * Builds path elements from text, compares them and writes them back. splitPath makes each element
 * through the constructor, which decides whether it is a parameter; matches and textFor then
 * depend on that flag until normalise clears it.
 */
#include "remote_api/controller/PathElement.h"

#include <QRegularExpression>

namespace RemoteApi {
namespace {

const QRegularExpression &parameterPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^{(.*)}$"));
    return pattern;
}

} // namespace

// The pattern is tested on the text before trimming: " {number}" becomes a plain element with the
// text "{number}".
PathElement::PathElement(const QString &text_)
    : text(text_.trimmed()), isParameter(parameterPattern().match(text_).hasMatch())
{ }

bool PathElement::matches(const PathElement &other) const
{
    return isParameter || other.isParameter || text == other.text;
}

QString PathElement::textFor(const QVariant *key) const
{
    return isParameter && key ? key->toString() : text;
}

void PathElement::normalise()
{
    text = text.toLower();
    // "{5}" in a request becomes the plain text "5". Left as a parameter, it would match whatever
    // element it is compared with.
    if (isParameter) {
        text.remove(QLatin1Char('{'));
        text.remove(QLatin1Char('}'));
        isParameter = false;
    }
}

void normalisePath(PathElementList &elements)
{
    for (PathElement &element : elements)
        element.normalise();
}

PathElementList splitPath(const QString &text, const QChar &separator)
{
    PathElementList elements;
    // The pieces refer into text, so each one is copied into a string of its own for the element.
    const QVector<QStringRef> pieces = text.splitRef(separator, Qt::SkipEmptyParts);
    elements.reserve(size_t(pieces.size()));
    for (const QStringRef &piece : pieces)
        elements.emplace_back(piece.toString());
    return elements;
}

QString joinPath(const PathElementList &elements, const QList<QVariant> *keys, const QChar &separator)
{
    // Callers without a key pass one invalid key, which writes as an empty text.
    const QVariant noKey;
    // No list keeps the braces, an empty list writes a parameter as nothing, and otherwise the
    // first key fills in: "a/{n}" with key 7 gives "a/7".
    const QVariant *key = keys ? (keys->isEmpty() ? &noKey : &keys->first()) : nullptr;
    QString text;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            text += separator;
        text += elements[i].textFor(key);
    }
    return text;
}

bool prefixMatches(const PathElementList &pattern, const PathElementList &path)
{
    if (path.size() < pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (!pattern[i].matches(path[i]))
            return false;
    }
    return true;
}

std::optional<quint32> parameterIndex(const PathElementList &elements)
{
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].isParameter)
            return quint32(i);
    }
    return std::nullopt;
}

PathElementList dropLeadingElements(const PathElementList &elements, quint32 count)
{
    // Also keeps the start iterator below from passing the end.
    if (count >= elements.size())
        return {};
    return PathElementList(elements.begin() + count, elements.end());
}

} // namespace RemoteApi
