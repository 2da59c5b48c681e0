#pragma once
// The text stream encoding: the same values and type blocks as the binary encoding, as an
// indented XML-like file, one element per value named by the registry tag of its code.
//
//   <?xml version="1.0" encoding="UTF-16" standalone="yes" ?>       (fixed text, checked exactly)
//   (empty line)
//   <StreamData version="percent-encoded stream data">
//   <ArchiveStream version="stream version">
//       <int32>5</int32>                                           (four spaces per level)
//       <ProbeObject>                                              (a block with content)
//           <string>a&ltb</string>
//       </ProbeObject>
//   </ArchiveStream>
//
// The file is UTF-8, whatever the declaration says. Every value reads back equal to what was
// written:
//  - floating-point numbers in the shortest form that reads back exactly ("inf", "nan" too);
//  - strings with the entities "&amp", "&lt", "&gt", "&quot", "&apos" (no semicolons);
//  - byte arrays, variants (their data-stream form) and raw data as base64 in an element with
//    the attribute encoding="base64"; an element without it holds the older forms (byte arrays
//    as plain text, variants as nothing);
//  - string lists as nested "string" elements (the older form: an empty element);
//  - QTime and QDateTime in ISO 8601 with milliseconds (QDateTime with its offset), QDate in ISO
//    8601; the older TextDate forms are read too. QDate's element closes with "QDateTime".
//  - QPoint as "QPoint" (x,y), a name the class registry does not hold.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace TextStreamFormat {

extern const char *const Declaration;
extern const char *const StreamDataPrefix;
extern const char *const RootPrefix;
extern const char *const RootClose;
extern const char *const Base64Attribute;

// The element name of a code: the class registry's tag, "QPoint" for code 17. Throws the
// registry's "Bad registry lookup, number %1" for a code without one.
QString tagName(uint32_t code);
// The code of an element name; the registry's "Bad registry lookup, string %1" for an unknown one.
uint32_t codeForTag(const QString &tag);

QString escape(const QString &text);
QString unescape(const QString &text);

QString formatDouble(double value);
QString formatFloat(float value);
// Throw "Bad value in text stream" for text that is not a whole number of the kind (leading and
// trailing white space aside).
double parseDouble(const QString &text);
float parseFloat(const QString &text);
int64_t parseInt64(const QString &text);
uint64_t parseUInt64(const QString &text);

// Throws "Bad value in text stream".
[[noreturn]] void badValue();

} // namespace TextStreamFormat
