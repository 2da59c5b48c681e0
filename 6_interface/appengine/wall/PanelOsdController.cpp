/*
 * Turns keyboard shortcuts and direct calls into display parameter writes for panels. Commands for
 * the selection go through sendOsdCommand, which looks up each selected id, groups the writes by
 * node address and hands them over in one call. The switch-off paths bypass the selection and
 * write one value to a set of addresses. Both paths share the shown and font flags, which hold
 * what was last requested, and signal a repaint after writing.
 */
#include "appengine/wall/PanelOsdController.h"

#include "appengine/selection/SelectionManager.h"
#include "mirel/PanelParameterHooks.h"

#include "zentavo_objects/Panel.h"
#include "zentavo_objects/ParameterWriteList.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"

#include <QAction>
#include <QKeySequence>

PanelOsdController::PanelOsdController(SelectionManager *selection, QObject *parent)
    : QObject(parent), m_selection(selection)
{
    addShortcut(Qt::Key_0, EnableCommand, 0);
    // Qt's digit key codes are consecutive, so page 3 gives Key_0 + 3, which is Key_3.
    for (int page = 1; page <= 8; ++page)
        addShortcut(Qt::Key_0 + page, PageCommand, quint8(page));
    addShortcut(Qt::Key_Equal, FontCommand, 1);
    addShortcut(Qt::Key_Minus, FontCommand, 0);
    addShortcut(Qt::Key_Right, PageCommand, NextPage);
    addShortcut(Qt::Key_Left, PageCommand, PreviousPage);
    addShortcut(Qt::Key_Down, PageCommand, NextSubpage);
    addShortcut(Qt::Key_Up, PageCommand, PreviousSubpage);
}

void PanelOsdController::addShortcut(int key, Command command, quint8 value)
{
    auto *action = new QAction(this);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | key));
    action->setAutoRepeat(false);
    // Font shortcuts go through setLargeFonts so that m_largeFonts follows the key and the next
    // toggleFonts starts from the right size.
    if (command == FontCommand)
        connect(action, &QAction::triggered, this, [this, value] { setLargeFonts(value != 0); });
    else
        connect(action, &QAction::triggered, this, [this, command, value] { sendOsdCommand(command, value); });
    m_actions.append(action);
}

void PanelOsdController::sendOsdCommand(Command command, quint8 value)
{
    ParameterWriteList writes;
    if (m_selection) {
        for (uint32_t id : m_selection->selection(PANEL_ARRAY_ID)) {
            Archive::ConstObjectPtr object;
            try {
                object = Archive::getObject(PANEL_ARRAY_ID, id);
            } catch (const Archive::archive_exception &) {
                break; // no project
            }
            const Panel *panel = object.as<Panel>();
            // An id that no longer resolves to a panel is skipped; the others still get the
            // command.
            if (!panel)
                continue;
            writes[panel->nodeAddress].emplace_back(PID(command, 0), QByteArray(1, char(value)));
            if (command == EnableCommand)
                m_osdShown = value != 0;
            else if (command == PageCommand && value != NextSubpage && value != PreviousSubpage)
                m_osdShown = value != 0;
        }
    }
    PanelParameterHooks::instance().writePanelParameterLists(writes, false);
    emit repaintOsdWidget();
}

void PanelOsdController::toggleOsd()
{
    m_osdShown = !m_osdShown;
    sendOsdCommand(EnableCommand, m_osdShown ? 1 : 0);
}

void PanelOsdController::setLargeFonts(bool large)
{
    m_largeFonts = large;
    sendOsdCommand(FontCommand, large ? 1 : 0);
}

void PanelOsdController::toggleFonts()
{
    setLargeFonts(!m_largeFonts);
}

void PanelOsdController::disableOsd(const std::set<NodeAddress> &nodes)
{
    if (nodes.empty())
        return;
    std::set<quint64> addresses;
    for (const NodeAddress &node : nodes)
        addresses.insert(node.value);
    PanelParameterHooks::instance().writePanelParameter(addresses, PID(EnableCommand, 0), QByteArray(1, '\0'), true);
    emit repaintOsdWidget();
}

void PanelOsdController::deactivateAllPanels()
{
    // Cleared here because disableOsd does not touch the flag. Without a project the set stays
    // empty, so nothing is written and no repaint is signalled.
    m_osdShown = false;
    std::set<NodeAddress> nodes;
    try {
        Archive::ObjectIterator<Panel> panels(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
        while (panels.next())
            nodes.insert(panels.object()->nodeAddress);
    } catch (const Archive::archive_exception &) {
        // No project: no panels.
    }
    disableOsd(nodes);
}
