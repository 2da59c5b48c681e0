#pragma once
// The help entry of one endpoint, as the help operation answers it: "Name", "Type" (the value
// type's name, " (allowed values: a,b,c)" when the endpoint has an installed enumeration and
// " (range: min - max)" when it has a range), "Access Specifier" ("R/W", "R/O", "W/O", "???"),
// "Summary" and "Details".
//
// Main thread (reads the installed registry).

#include "remote_api/registry/EndPointDescriptor.h"

#include <QJsonObject>
#include <QString>

namespace RemoteApi {

QString helpTypeText(const EndPointDescriptor &descriptor);
// Stores the entry under key, replacing one there.
void helpEntry(const EndPointDescriptor &descriptor, const QString &key, QJsonObject &json);

} // namespace RemoteApi
