/*
 * Finds octets in a dotted text by counting its dots, and reads a pasted address with a regular
 * expression.
 */
#include "vortan_widgets/input/IPAddressText.h"

#include "vortan_core/Log.h"

#include <QRegExp>

namespace IPAddressText {

OctetSpan octetSpan(const QString &text, int index)
{
    if (!(index < 4))
        reportFatalError("Assert: 'index < 4' is FALSE", __LINE__, "src/vortan_widgets/input/ip_address_edit");
    OctetSpan span;
    for (int dot = 0; dot < index; ++dot) {
        const int found = text.indexOf(QLatin1Char('.'), span.start);
        if (found < 0) {
            span.start = text.size();
            break;
        }
        span.start = found + 1;
    }
    const int next = text.indexOf(QLatin1Char('.'), span.start);
    span.end = next < 0 ? text.size() : next;
    return span;
}

int octetAtPosition(const QString &text, int position, int lastOctet)
{
    int dots = 0;
    for (int i = 0; i < position && i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('.'))
            ++dots;
    }
    return dots < lastOctet ? dots : lastOctet;
}

bool parsePastedAddress(const QString &text, std::array<unsigned, 4> *octets)
{
    // The three alternatives cover 250 to 255, 200 to 249, and 0 to 199 with leading zeros, so
    // "256" fails.
    static const QString group = QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)");
    static const QString pattern = QLatin1Char('^') + group + QStringLiteral("\\.") + group + QStringLiteral("\\.") +
        group + QStringLiteral("\\.") + group + QLatin1Char('$');
    // A copy per call: QRegExp keeps the captures of its last match.
    QRegExp expression(pattern, Qt::CaseSensitive);
    if (!expression.exactMatch(text))
        return false;
    // Capture 0 is the whole match, so octet i is capture i + 1.
    for (int i = 0; i < 4; ++i)
        (*octets)[size_t(i)] = expression.cap(i + 1).toUInt();
    return true;
}

} // namespace IPAddressText
