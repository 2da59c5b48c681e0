/*
 * Parses one line of the text syntax into an OperationInput. The line is first normalised so that
 * single blanks separate its fields, then the verb, the path word and the rest are taken apart in
 * that order, and a failure at any step ends the parse. The verb table also serves
 * operationFromVerb, which compares exactly; the parser lowers the verb before asking it.
 */
#include "remote_api/controller/TextCommand.h"

#include <QRegularExpression>

#include <map>

namespace RemoteApi {
namespace {

const std::map<QString, int> &verbs()
{
    static const std::map<QString, int> table{{QStringLiteral("get"), Operation::Get},
                                              {QStringLiteral("set"), Operation::Set},
                                              {QStringLiteral("subscribe"), Operation::Subscribe},
                                              {QStringLiteral("unsubscribe"), Operation::Unsubscribe},
                                              {QStringLiteral("list"), Operation::List},
                                              {QStringLiteral("help"), Operation::Help}};
    return table;
}

QString normalised(const QString &line)
{
    static const QRegularExpression aroundEquals(QStringLiteral("\\s*=\\s*"));
    static const QRegularExpression aroundComma(QStringLiteral("\\s*,\\s*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = line;
    // Blanks around "=" and "," must go before the line is split at blanks: "set a/b c = 1 , d =
    // 2" becomes "set a/b c=1,d=2", whose pairs then form one field.
    text.replace(aroundEquals, QStringLiteral("="));
    text.replace(aroundComma, QStringLiteral(","));
    // Collapsing runs matters to the parser, which skips exactly one character behind the path. A
    // closing CR LF also becomes a single blank here.
    text.replace(blanks, QStringLiteral(" "));
    return text;
}

} // namespace

int operationFromVerb(const QString &verb)
{
    const auto found = verbs().find(verb);
    return found == verbs().end() ? -1 : found->second;
}

bool parseTextCommand(const QString &line, OperationInput &input)
{
    if (line.size() > MaxTextCommandLength)
        return false;
    const QString text = normalised(line);
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return false;
    const int operation = operationFromVerb(words[0].toLower());
    input.operation = operation < 0 ? Operation::None : quint8(operation);
    if (input.operation == Operation::None)
        return false;

    // For "set a/b=5" the parts are "a/b" and "5". A word made only of "=" leaves no part and is
    // refused.
    const QStringList pathParts = words[1].split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (pathParts.isEmpty())
        return false;
    input.path = splitPath(pathParts[0], QLatin1Char('/'));
    if (pathParts.size() >= 2)
        input.body.insert(QString(), pathParts[1]);

    // The third field: whatever follows the path word and the blank behind it.
    const int pathStart = text.indexOf(words[1], text.indexOf(words[0]) + words[0].size());
    // The search for the path starts behind the verb, so a path word that also occurs inside the
    // verb is not found too early. A lone blank left by the line end yields an empty field.
    const QString third = text.mid(pathStart + words[1].size() + 1);
    if (third.isEmpty())
        return true;
    for (const QString &item : third.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // An item such as "gamma=" leaves one part and refuses the line, though pairs before it
        // are already in the body. Empty items between commas are skipped. Trimming removes the
        // blank that a line end leaves behind the last value, while blanks inside a value stay.
        const QStringList parts = item.split(QLatin1Char('='), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            return false;
        input.body.insert(parts[0].trimmed(), parts[1].trimmed());
    }
    return true;
}

} // namespace RemoteApi
