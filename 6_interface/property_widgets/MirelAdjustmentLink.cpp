/*
 * Forwards the panel's requests to whichever tool is set, and resolves each panel action to the
 * tool's registered one or to a substitute made when first asked for. A registered action is only
 * watched, and its destruction empties its slot; a substitute is a child of the link and lives as
 * long as it does.
 */
#include "property_widgets/MirelAdjustmentLink.h"

#include "property_widgets/MirelToolActions.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

namespace {

struct MirelLinkStandIn
{
    const char *text;
    bool checkable;
};

// In the order of MirelAdjustmentLink::ActionId.
constexpr MirelLinkStandIn mirelLinkStandIns[MirelAdjustmentLink::ActionCount] = {
    {"Hide Adjustments", true},
    {"Fine Controls", true},
    {"Reset Selected Seams", false},
    {"Reset Selected Modules", false},
    {"Horizontal Seams", true},
    {"Horizontal Edge Seams", true},
    {"Vertical Seams", true},
    {"Vertical Edge Seams", true},
    {"All Seams", true},
    {"All Edge Seams", true},
    {"Modules", true},
    {"Panels", true},
};

} // namespace

MirelAdjustmentLink::MirelAdjustmentLink(QObject *parent) : QObject(parent) { }

MirelAdjustmentLink &MirelAdjustmentLink::instance()
{
    // Goes null when the application object deletes its child, so a later call makes a new link
    // instead of returning a dangling one.
    static QPointer<MirelAdjustmentLink> link;
    if (!link)
        link = new MirelAdjustmentLink(QCoreApplication::instance());
    return *link;
}

void MirelAdjustmentLink::nudgeAdjustment(int type, int steps)
{
    if (m_tool)
        m_tool->nudgeAdjustment(type, steps);
}

void MirelAdjustmentLink::resetAdjustment(int type)
{
    if (m_tool)
        m_tool->resetAdjustment(type);
}

bool MirelAdjustmentLink::isAdjustmentHeld(int type) const
{
    return m_tool && m_tool->isAdjustmentHeld(type);
}

QAction *MirelAdjustmentLink::action(ActionId id)
{
    if (id < 0 || id >= ActionCount)
        return nullptr;
    if (m_registered[id])
        return m_registered[id];
    if (!m_standIns[id]) {
        m_standIns[id] = new QAction(QString::fromLatin1(mirelLinkStandIns[id].text), this);
        m_standIns[id]->setCheckable(mirelLinkStandIns[id].checkable);
    }
    return m_standIns[id];
}

void MirelAdjustmentLink::setAction(ActionId id, QAction *action)
{
    if (id < 0 || id >= ActionCount)
        return;
    // Without this, the destruction of the former action would clear the slot that by then holds
    // its successor.
    if (m_registered[id])
        disconnect(m_registered[id], &QObject::destroyed, this, nullptr);
    m_registered[id] = action;
    if (action) {
        // A destroyed registration falls back to the stand-in.
        connect(action, &QObject::destroyed, this, [this, id] { m_registered[id] = nullptr; });
    }
}

QAction *MirelAdjustmentLink::seamCorrectionAction()
{
    return MirelToolActions::seamBrightnessCorrectionAction();
}

QAction *MirelAdjustmentLink::moduleCorrectionAction()
{
    return MirelToolActions::moduleColourCorrectionAction();
}
