/*
 * Keeps one shared slot for each of the two correction actions and the mode action. A getter
 * returns what its slot holds and first fills an empty slot with a plain action; a setter
 * overwrites the slot, so later getter calls return the new action.
 */
#include "property_widgets/MirelToolActions.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

namespace {

struct MirelRegisteredActions
{
    QPointer<QAction> seamBrightness;
    QPointer<QAction> moduleColour;
    QPointer<QAction> mode;
};

MirelRegisteredActions &mirelRegistered()
{
    static MirelRegisteredActions registered;
    return registered;
}

// A stand-in owned by the application object, made on first use.
QAction *mirelStandIn(QPointer<QAction> &slot, const char *text, bool checkable)
{
    if (!slot) {
        slot = new QAction(QString::fromLatin1(text), QCoreApplication::instance());
        slot->setCheckable(checkable);
    }
    return slot;
}

} // namespace

QAction *MirelToolActions::seamBrightnessCorrectionAction()
{
    return mirelStandIn(mirelRegistered().seamBrightness, "Enable Seam Brightness Correction", true);
}

QAction *MirelToolActions::moduleColourCorrectionAction()
{
    return mirelStandIn(mirelRegistered().moduleColour, "Enable Module Colour Correction", true);
}

QAction *MirelToolActions::modeAction()
{
    return mirelStandIn(mirelRegistered().mode, "Mirel", false);
}

void MirelToolActions::setCorrectionActions(QAction *seamBrightness, QAction *moduleColour)
{
    mirelRegistered().seamBrightness = seamBrightness;
    mirelRegistered().moduleColour = moduleColour;
}

void MirelToolActions::setModeAction(QAction *mode)
{
    mirelRegistered().mode = mode;
}
