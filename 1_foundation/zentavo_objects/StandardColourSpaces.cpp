/*
 * Maps colour space values to display names and picks between the ACES and D65 whites. Only the
 * plain words go through translation; the names of standards are fixed text.
 */
#include "zentavo_objects/StandardColourSpaces.h"

#include <QCoreApplication>

QString colourSpaceName(StandardColourSpace space)
{
    switch (space) {
    case StandardColourSpace::Custom:
        return QCoreApplication::translate("QObject", "Custom");
    // Both line variants share one name, so the text cannot be turned back into the enum value.
    case StandardColourSpace::Bt601Of625Lines:
    case StandardColourSpace::Bt601Of525Lines:
        return QStringLiteral("Rec. 601");
    case StandardColourSpace::Bt709:
        return QStringLiteral("Rec. 709");
    case StandardColourSpace::Bt2020:
        return QStringLiteral("Rec. 2020");
    case StandardColourSpace::DciP3:
        return QStringLiteral("DCI-P3");
    case StandardColourSpace::AcesAp1:
        return QStringLiteral("ACEScg");
    // Undetermined (0) ends here too.
    default:
        return QCoreApplication::translate("QObject", "Unknown");
    }
}

QPointF whitePoint(bool aces)
{
    return aces ? StandardWhites::Aces : StandardWhites::D65;
}

QString whitePointName(bool aces)
{
    return aces ? QStringLiteral("ACES") : QStringLiteral("D65");
}
