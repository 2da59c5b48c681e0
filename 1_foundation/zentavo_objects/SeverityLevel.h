#pragma once
// The severity of an error or message; greater is worse, so combining severities takes the
// maximum. Travels in QVariants as the meta type "SeverityLevel" (registered by
// ZentavoObjects::registerTypes).

#include <QMetaType>
#include <QtGlobal>

enum class SeverityLevel : qint32 { None = 0, Information = 1, Warning = 2, Error = 3 };
Q_DECLARE_METATYPE(SeverityLevel)
