#pragma once
// The filters of SLP requests (RFC 2608): the predicate of a service request, an LDAPv3 search
// filter (RFC 2254) over the attributes of a registration, and the tag list of an attribute
// request, whose tags may hold "*" wildcards.
//
// A predicate is "(" filter ")": "&" or "|" followed by one or more predicates, "!" followed by
// one, a comparison "tag op value" with op "=", "~=", "<=" or ">=", or the present test
// "tag=*". White space between predicates and around tags is ignored. Tags and values are
// escaped as in attribute lists ("\" and two hex digits); an unescaped "*" in a "=" value is a
// wildcard and is refused in the other comparisons. Nesting is held to MaxPredicateDepth
// levels; a deeper or malformed predicate does not parse.
//
// Matching (RFC 2608 sections 5, 6.4 and 8.1): tags compare without regard to case, with runs of
// white space folded. A multi-valued attribute matches when one of its values does. A value is
// compared by the type of the registered value: an integer (optional sign and decimal digits)
// numerically; a boolean ("true" or "false") for equality only; an opaque value ("\FF" and
// escaped bytes) byte for byte, without wildcards; anything else as a string without regard to
// case, leading and trailing white space dropped and inner runs folded, ordered lexically, with
// wildcards, "~=" comparing as "=". A keyword attribute (a tag without value) satisfies only the
// present test. A comparison on a tag that the registration lacks is false, so its negation is
// true.
//
// Plain values; any thread.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace Slp {

constexpr int MaxPredicateDepth = 32;

// One item of an attribute list.
struct AttributeEntry
{
    QString tag; // unescaped
    std::vector<QString> values; // escaped, as registered; none for a keyword
    QString text; // the item as registered: "(tag=v1,v2)" or "tag"
};

// The items of an attribute list, split at the commas outside parentheses; commas inside
// separate the values of one item. Items that do not read ("(tag" without its ")", "(=1)",
// "(tag)") are left out.
std::vector<AttributeEntry> parseAttributeList(const QString &text);

// Whether a tag matches one pattern of an attribute request's tag list (escaped, "*" wildcards).
bool tagMatches(const QString &pattern, const QString &tag);

class Predicate
{
public:
    // The predicate of the text; an empty text (or only white space) gives one that every
    // registration satisfies. No value when the text is malformed or nested too deep.
    static std::optional<Predicate> parse(const QByteArray &text);

    bool matches(const std::vector<AttributeEntry> &attributes) const;

private:
    enum class Kind { Always, And, Or, Not, Equal, Approximate, GreaterOrEqual, LessOrEqual, Present };
    struct Node
    {
        Kind kind = Kind::Always;
        std::vector<int> children; // indices into m_nodes
        QString tag; // folded
        QString escapedValue; // the value as written, for integers, booleans and opaque values
        std::vector<QString> pieces; // the value split at its wildcards, unescaped and folded
    };
    class Parser;

    bool matches(int node, const std::vector<AttributeEntry> &attributes) const;
    static bool compare(const Node &node, const QString &escapedRegistered);

    std::vector<Node> m_nodes;
};

} // namespace Slp
