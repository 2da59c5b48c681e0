/*
 * Turns a canvas unit into its translated display name.
 */
#include "zentavo_objects/CanvasUnit.h"

#include <QCoreApplication>

QString canvasUnitName(CanvasUnit unit)
{
    switch (unit) {
    case CanvasUnit::Millimeters:
        return QCoreApplication::translate("QObject", "Millimeters");
    case CanvasUnit::Inches:
        return QCoreApplication::translate("QObject", "Inches");
    case CanvasUnit::Pixels:
        return QCoreApplication::translate("QObject", "Pixels");
    }
    // Reached only by a value outside the three enumerators, such as one cast from a number.
    return QString();
}
