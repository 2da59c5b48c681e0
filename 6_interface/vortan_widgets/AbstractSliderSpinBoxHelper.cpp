/*
 * Passes the parent on to QObject, which then owns the coupling.
 */
#include "vortan_widgets/AbstractSliderSpinBoxHelper.h"

AbstractSliderSpinBoxHelper::AbstractSliderSpinBoxHelper(QObject *parent) : QObject(parent) { }
