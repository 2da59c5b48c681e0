/*
 * Gives the translated name of a phase offset type, looked up anew on each call.
 */
#include "zentavo_objects/PhaseOffsetType.h"

#include <QCoreApplication>

QString phaseOffsetTypeName(PhaseOffsetType type)
{
    switch (type) {
    case PhaseOffsetType::None:
        return QCoreApplication::translate("PhaseOffsetType", "None");
    case PhaseOffsetType::Angle:
        return QCoreApplication::translate("PhaseOffsetType", "Angle");
    case PhaseOffsetType::Fraction:
        return QCoreApplication::translate("PhaseOffsetType", "Fraction");
    // Also catches values outside the enum, negative ones included.
    default:
        return QCoreApplication::translate("PhaseOffsetType", "Absolute");
    }
}
