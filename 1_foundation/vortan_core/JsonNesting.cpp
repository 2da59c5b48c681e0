/*
 * Scans JSON bytes once, without parsing, to tell whether nesting depth or item count goes over a
 * limit.
 */
#include "vortan_core/JsonNesting.h"

#include <limits>

bool jsonExceeds(const QByteArray &json, int depthLimit, qint64 itemLimit)
{
    int depth = 0;
    qint64 items = 0;
    bool inString = false;
    const char *const end = json.constData() + json.size();
    for (const char *c = json.constData(); c != end; ++c) {
        if (inString) {
            // Skipping the escaped byte stops \" from ending the string; the end check keeps c
            // from running past the buffer.
            if (*c == '\\' && c + 1 != end)
                ++c;
            else if (*c == '"')
                inString = false;
            continue;
        }
        switch (*c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // An opening bracket counts as one item, as does each comma: [1,2,3] makes 3 and []
            // makes 1. Reaching a limit exactly is allowed.
            if (++depth > depthLimit || ++items > itemLimit)
                return true;
            break;
        case ',':
            if (++items > itemLimit)
                return true;
            break;
        case ']':
        case '}':
            // A stray closing bracket is the reader's to refuse; it does not open room for more.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

bool jsonNestsDeeperThan(const QByteArray &json, int limit)
{
    return jsonExceeds(json, limit, std::numeric_limits<qint64>::max());
}

QString jsonNestingMessage()
{
    // Quotes the constant, not the limit given to jsonNestsDeeperThan.
    return QStringLiteral("nested deeper than %1 levels").arg(MaxJsonNesting);
}
