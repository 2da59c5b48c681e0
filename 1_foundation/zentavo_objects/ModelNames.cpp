/*
 * Turns a model number into a short display name and a severity into an icon, both by plain
 * switches with a fallback for unlisted values.
 */
#include "zentavo_objects/ModelNames.h"

#include "zentavo_objects/IconFiles.h"

#include <QObject>

QString processorModelShortName(quint32 modelNumber)
{
    switch (modelNumber) {
    case 0:
        return QStringLiteral("Casko");
    case 1:
        return QStringLiteral("Dunlo");
    case 2:
        return QStringLiteral("Ferro");
    case 3:
        return QStringLiteral("Varro");
    case 4:
        return QStringLiteral("PC");
    case 6:
        return QStringLiteral("Orlen");
    // Looked up at each call, so the text follows the translator installed at that moment.
    default:
        return QObject::tr("Unknown");
    }
}

QIcon severityIcon(SeverityLevel severity)
{
    // Function-local statics: made on the first request of each, safely when threads race to it.
    switch (severity) {
    // The braces give each case its own scope, so that all three statics can be called icon.
    case SeverityLevel::Information: {
        static const QIcon icon = iconFromFiles({QStringLiteral(":/icons/information_16x16.png")});
        return icon;
    }
    case SeverityLevel::Warning: {
        static const QIcon icon = iconFromFiles({QStringLiteral(":/icons/warning_16x16.png")});
        return icon;
    }
    case SeverityLevel::Error: {
        static const QIcon icon = iconFromFiles({QStringLiteral(":/icons/error_16x16.png")});
        return icon;
    }
    default:
        return QIcon();
    }
}
