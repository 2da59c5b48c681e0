/*
 * Turns the text of an SLP search filter into a flat vector of nodes and evaluates it against the
 * attribute list of a registration. Predicate::parse runs the recursive Parser, which stores a
 * node after its children, and matches then walks down from the last node by index. A comparison
 * node looks up entries with its tag, and compare picks the rule from the type of the registered
 * value, not of the requested one. Attribute values and filter values stay escaped until they are
 * compared, because the escapes tell literal characters from wildcards and opaque data from text.
 * The same wildcard matcher serves tagMatches for tag lists.
 */
#include "processor_comms/slp/SlpPredicate.h"

#include "processor_comms/slp/SlpAttributes.h"

#include <QStringList>

namespace Slp {

namespace {

// Section 6.4: white space at either end is dropped, inner runs count as one blank, and case
// does not matter.
QString folded(const QString &text)
{
    return text.simplified().toCaseFolded();
}

// Splits before unescaping, so an escaped star stays a literal character inside its piece. The
// result has at least one piece, and its size less one is the number of wildcards: "a*b" gives
// {"a", "b"} and "*" gives {"", ""}.
std::vector<QString> wildcardPieces(const QString &escaped)
{
    std::vector<QString> pieces;
    for (const QString &piece : escaped.split(QLatin1Char('*')))
        pieces.push_back(folded(unescapeSlpValue(piece)));
    return pieces;
}

// The text against pieces that stood between wildcards: the first begins it, the last ends it,
// the others follow in order between them.
bool wildcardMatch(const QString &text, const std::vector<QString> &pieces)
{
    // One piece means no wildcard, so the whole text has to be equal.
    if (pieces.size() == 1)
        return text == pieces.front();
    const QString &first = pieces.front();
    const QString &last = pieces.back();
    // The length test keeps the first and last piece from sharing characters: "ab*ba" does not
    // match "aba", as 3 < 2 + 2, although both ends would fit.
    if (text.size() < first.size() + last.size() || !text.startsWith(first) || !text.endsWith(last))
        return false;
    int position = first.size();
    const int end = text.size() - last.size();
    // Each middle piece takes its leftmost place, which leaves the most room for those that
    // follow, so no backtracking is needed. A piece may not reach into the last one, which begins
    // at end.
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        if (pieces[i].isEmpty())
            continue;
        const int found = text.indexOf(pieces[i], position);
        if (found < 0 || found + pieces[i].size() > end)
            return false;
        position = found + pieces[i].size();
    }
    return true;
}

// Decides whether a value counts as an integer. "-5" does; an empty text, a lone sign and "5a" do
// not. A number outside the 64-bit range fails in toLongLong, so compare goes on to treat such a
// registered value as a string.
std::optional<qlonglong> integerValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    int digitsFrom = trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (trimmed.size() <= digitsFrom)
        return std::nullopt;
    for (int i = digitsFrom; i < trimmed.size(); ++i) {
        if (trimmed[i] < QLatin1Char('0') || trimmed[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

// Expects text that has been through folded(); "TRUE" as registered would not be recognised.
bool isBoolean(const QString &foldedText)
{
    return foldedText == QLatin1String("true") || foldedText == QLatin1String("false");
}

} // namespace

std::vector<AttributeEntry> parseAttributeList(const QString &text)
{
    QStringList items;
    QString current;
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            depth = qMax(0, depth - 1);
        if (c == QLatin1Char(',') && depth == 0) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last item has no comma after it, so it is added here. An unclosed "(" keeps the depth
    // above 0, and everything after it ends up in this one item.
    items << current;

    std::vector<AttributeEntry> entries;
    for (const QString &rawItem : items) {
        const QString item = rawItem.trimmed();
        if (item.isEmpty())
            continue;
        AttributeEntry entry;
        entry.text = item;
        if (item.startsWith(QLatin1Char('('))) {
            if (!item.endsWith(QLatin1Char(')')) || item.size() < 2)
                continue;
            const QString inner = item.mid(1, item.size() - 2);
            const int equals = inner.indexOf(QLatin1Char('='));
            // The "=" must have a tag before it, so index 0 is refused as well as a missing "=".
            if (equals <= 0 || inner.contains(QLatin1Char('(')) || inner.contains(QLatin1Char(')')))
                continue;
            entry.tag = unescapeSlpValue(inner.left(equals)).simplified();
            // "(a=1,2)" gives the values "1" and "2". "(a=)" gives a single empty value, which
            // differs from a keyword, whose values stay empty.
            for (const QString &value : inner.mid(equals + 1).split(QLatin1Char(',')))
                entry.values.push_back(value);
        } else {
            if (item.contains(QLatin1Char(')')) || item.contains(QLatin1Char('=')))
                continue;
            entry.tag = unescapeSlpValue(item).simplified();
        }
        if (!entry.tag.isEmpty())
            entries.push_back(entry);
    }
    return entries;
}

bool tagMatches(const QString &pattern, const QString &tag)
{
    return wildcardMatch(folded(tag), wildcardPieces(pattern.trimmed()));
}

// Recursive descent over the text, with m_position as the next unread character. Nodes go into the
// caller's vector, and a failed read may leave some there, so the caller has to discard the vector
// on failure.
class Predicate::Parser
{
public:
    Parser(const QString &text, std::vector<Node> &nodes) : m_text(text), m_nodes(nodes) { }

    bool parseWhole()
    {
        skipSpace();
        if (atEnd()) {
            // An empty text still needs a node, since matches treats an empty vector as matching
            // nothing; the default kind is Always.
            m_nodes.push_back(Node());
            return true;
        }
        if (parseFilter(1) < 0)
            return false;
        skipSpace();
        // Text left after the outermost filter makes the predicate malformed: "(a=1)(b=2)" is
        // refused.
        return atEnd();
    }

private:
    bool atEnd() const { return m_position >= m_text.size(); }
    // Gives a null character at the end, so take and the loops that look for a parenthesis stop
    // there without a bounds check of their own.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_position]; }
    bool take(QLatin1Char c)
    {
        if (peek() != c)
            return false;
        ++m_position;
        return true;
    }
    void skipSpace()
    {
        while (!atEnd() && peek().isSpace())
            ++m_position;
    }

    // The index of the node read, -1 when the text does not read.
    int parseFilter(int depth)
    {
        skipSpace();
        // The outermost filter has depth 1, so 32 nested levels read and the 33rd is refused. This
        // also bounds the recursion of matches.
        if (depth > MaxPredicateDepth || !take(QLatin1Char('(')))
            return -1;
        skipSpace();
        Node node;
        if (take(QLatin1Char('&')) || take(QLatin1Char('|'))) {
            node.kind = m_text[m_position - 1] == QLatin1Char('&') ? Kind::And : Kind::Or;
            skipSpace();
            while (peek() == QLatin1Char('(')) {
                const int child = parseFilter(depth + 1);
                if (child < 0)
                    return -1;
                node.children.push_back(child);
                skipSpace();
            }
            if (node.children.empty())
                return -1;
        } else if (take(QLatin1Char('!'))) {
            node.kind = Kind::Not;
            const int child = parseFilter(depth + 1);
            if (child < 0)
                return -1;
            node.children.push_back(child);
            skipSpace();
        } else if (!parseComparison(node)) {
            return -1;
        }
        if (!take(QLatin1Char(')')))
            return -1;
        // Stored after its children: "(&(a=1)(b=2))" puts a at 0, b at 1 and the And at 2 with
        // children {0, 1}. Children are indices because the vector may move its nodes while it
        // grows.
        m_nodes.push_back(node);
        return int(m_nodes.size()) - 1;
    }

    // "tag op value", leaving the closing parenthesis.
    bool parseComparison(Node &node)
    {
        const int tagStart = m_position;
        // Blanks before the operator are read as part of the tag and removed by simplified(). A
        // "*" ends the tag too, and as no operator begins with it, a wildcard in the tag is
        // refused.
        while (!atEnd() && !QStringLiteral("=~<>()*").contains(peek()))
            ++m_position;
        const QString tag = unescapeSlpValue(m_text.mid(tagStart, m_position - tagStart)).simplified();
        if (tag.isEmpty())
            return false;
        node.tag = tag.toCaseFolded();
        if (take(QLatin1Char('=')))
            node.kind = Kind::Equal;
        else if (take(QLatin1Char('~')) && take(QLatin1Char('=')))
            node.kind = Kind::Approximate;
        else if (take(QLatin1Char('>')) && take(QLatin1Char('=')))
            node.kind = Kind::GreaterOrEqual;
        else if (take(QLatin1Char('<')) && take(QLatin1Char('=')))
            node.kind = Kind::LessOrEqual;
        else
            return false;
        const int valueStart = m_position;
        while (!atEnd() && peek() != QLatin1Char(')')) {
            if (peek() == QLatin1Char('('))
                return false;
            ++m_position;
        }
        // Kept escaped beside the pieces, as compare needs the unfolded value for integers and
        // opaque data.
        node.escapedValue = m_text.mid(valueStart, m_position - valueStart);
        // Tested before the split into pieces, so that "tag=*" becomes a present test, which a
        // keyword without values can satisfy.
        if (node.kind == Kind::Equal && node.escapedValue.trimmed() == QLatin1String("*")) {
            node.kind = Kind::Present;
            return true;
        }
        node.pieces = wildcardPieces(node.escapedValue);
        // More than one piece means an unescaped "*", which has a meaning for "=" alone.
        return node.kind == Kind::Equal || node.pieces.size() == 1;
    }

    const QString m_text;
    std::vector<Node> &m_nodes;
    int m_position = 0;
};

std::optional<Predicate> Predicate::parse(const QByteArray &text)
{
    Predicate predicate;
    Parser parser(QString::fromUtf8(text), predicate.m_nodes);
    if (!parser.parseWhole())
        return std::nullopt;
    return predicate;
}

// A default-constructed Predicate has no nodes and matches nothing, unlike one parsed from empty
// text.
bool Predicate::matches(const std::vector<AttributeEntry> &attributes) const
{
    // Children are stored before their parent, so the whole predicate is the last node.
    return !m_nodes.empty() && matches(int(m_nodes.size()) - 1, attributes);
}

bool Predicate::matches(int index, const std::vector<AttributeEntry> &attributes) const
{
    const Node &node = m_nodes[size_t(index)];
    switch (node.kind) {
    case Kind::Always:
        return true;
    case Kind::And:
        for (const int child : node.children) {
            if (!matches(child, attributes))
                return false;
        }
        return true;
    case Kind::Or:
        for (const int child : node.children) {
            if (matches(child, attributes))
                return true;
        }
        return false;
    case Kind::Not:
        return !matches(node.children.front(), attributes);
    default:
        break;
    }
    // The same tag may occur in several entries; the search goes on until a value of one of them
    // satisfies the comparison.
    for (const AttributeEntry &entry : attributes) {
        if (entry.tag.toCaseFolded() != node.tag)
            continue;
        if (node.kind == Kind::Present)
            return true;
        for (const QString &value : entry.values) {
            if (compare(node, value))
                return true;
        }
    }
    return false;
}

bool Predicate::compare(const Node &node, const QString &escapedRegistered)
{
    // Built from "==" and "<" alone, so one body serves both numbers and strings.
    const auto ordered = [&node](const auto &registered, const auto &wanted) {
        switch (node.kind) {
        case Kind::Equal:
        case Kind::Approximate:
            return registered == wanted;
        case Kind::GreaterOrEqual:
            return !(registered < wanted);
        case Kind::LessOrEqual:
            return !(wanted < registered);
        default:
            return false;
        }
    };
    const bool wildcard = node.pieces.size() > 1;

    // Tested on the escaped text and before the other types, because unescaping would remove the
    // marker that tells opaque data from a string.
    if (escapedRegistered.trimmed().startsWith(QLatin1String("\\FF"), Qt::CaseInsensitive)) {
        // Opaque: the bytes themselves, which the escapes give.
        if (wildcard)
            return false;
        return ordered(unescapeSlpValue(escapedRegistered.trimmed()), unescapeSlpValue(node.escapedValue.trimmed()));
    }
    const QString registered = unescapeSlpValue(escapedRegistered);
    if (const std::optional<qlonglong> number = integerValue(registered)) {
        const std::optional<qlonglong> wanted = integerValue(unescapeSlpValue(node.escapedValue));
        // With 10 registered, "(n>=9)" holds, while a string comparison would put "10" before "9".
        // A requested value that is not an integer makes the comparison false instead of falling
        // back to strings.
        return !wildcard && wanted && ordered(*number, *wanted);
    }
    const QString text = folded(registered);
    if (isBoolean(text))
        return !wildcard && node.kind != Kind::GreaterOrEqual && node.kind != Kind::LessOrEqual &&
            text == node.pieces.front();
    if (node.kind == Kind::Equal || node.kind == Kind::Approximate)
        return wildcardMatch(text, node.pieces);
    return ordered(text, node.pieces.front());
}

} // namespace Slp
