#include "vortan_core/XmlStreamer.h"

#include <QCoreApplication>

namespace XmlStreamerTexts {

QString errorNearLine(qint64 line, const QString &readerText)
{
    return QCoreApplication::translate("QObject", "Error near line %1: ").arg(line) + readerText;
}

QString invalidElement(const QString &elementName, const QString &text)
{
    return QStringLiteral("Invalid element ") + elementName + QStringLiteral(" got: ") + text;
}

QString invalidAttribute(const QString &attributeName, const QString &elementName, const QString &value)
{
    return QStringLiteral("Invalid attribute ") + attributeName + QStringLiteral(" in ") + elementName +
        QStringLiteral(" got: ") + value;
}

QString internalError(const QString &what)
{
    return QCoreApplication::translate("QObject", "Internal error while reading: %1").arg(what);
}

} // namespace XmlStreamerTexts
