#pragma once
// The attribute list of a service, as registered with SLP and as sent in the processor
// attributes packet: "(key=value)" items joined by ",".
//
// Values are escaped as RFC 2608 section 5 asks: each reserved character "(", ")", ",", "\",
// "!", "<", "=", ">", "~" and each control character becomes "\" and two hex digits, so that a
// value cannot end its item or start another (a project named "x),(tcpport=1" stays one value).
// Text without reserved characters is unchanged byte for byte. Keys are the unit's own names
// and are written as they are.
//
// Any thread.

#include <QString>
#include <QVariantMap>

// One item per entry in key order. A bool gives "true" or "false", an int or unsigned int its
// decimal form, a byte array no item at all, anything else its QVariant string form.
QString formatSlpAttributes(const QVariantMap &attributes);

// Every "(key=value)" item of the text, unescaped. "true" and "false" give bools; a whole
// decimal number gives an int when it fits one, the same 32 bits as an int when it fits an
// unsigned 32-bit number, and otherwise drops its item; anything else gives the text. A later
// item replaces an earlier one of the same key.
QVariantMap parseSlpAttributes(const QString &text);

// The escaped form of one value, and back; an escape that is not two hex digits is kept as it is.
QString escapeSlpValue(const QString &value);
QString unescapeSlpValue(const QString &text);
