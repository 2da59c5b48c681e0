#pragma once
// The on-screen display of the receiver cards: pages of panel, module, network, video,
// calibration, input/output, temperature and network-error information drawn over the picture,
// in small or large fonts. The controller writes the three display parameters (25 enable, 26 page,
// 27 font size; one byte each) to the selected panels, remembers what it last told them (it never
// reads their real state) and owns the 15 Ctrl+Alt shortcuts; the main widget adds the actions to
// itself. It also switches the display off on a set of panels (Mirel mode) or on all panels (the
// highlight tool). Writes leave through the application object. Main thread only.

#include "zentavo_objects/NodeAddress.h"

#include <QList>
#include <QObject>

#include <set>

class QAction;
class SelectionManager;

class PanelOsdController : public QObject
{
    Q_OBJECT

public:
    enum Command : quint16 {
        EnableCommand = 25,
        PageCommand = 26,
        FontCommand = 27,
    };
    // Page values beside the pages 1 to 8.
    enum PageStep : quint8 {
        NextPage = 251,
        PreviousPage = 252,
        NextSubpage = 253,
        PreviousSubpage = 254,
    };

    // The selection whose panels receive the commands; not owned.
    explicit PanelOsdController(SelectionManager *selection, QObject *parent = nullptr);

    // Ctrl+Alt+0, 1 to 8, =, -, Right, Left, Down, Up.
    QList<QAction *> actions() const { return m_actions; }

    // Writes the command with the value to every selected panel in one batch.
    void sendOsdCommand(Command command, quint8 value);
    void toggleOsd();
    void setLargeFonts(bool large);
    void toggleFonts();
    bool isOsdShown() const { return m_osdShown; }
    // What the panels report of their display (the on-screen display pad follows the model).
    void setOsdShown(bool shown) { m_osdShown = shown; }
    bool largeFonts() const { return m_largeFonts; }

    // Display off on those panels (those that have reported the parameter); nothing for an empty
    // set. The shown flag is left alone.
    void disableOsd(const std::set<NodeAddress> &nodes);
    // Display off on every panel of the project; clears the shown flag.
    void deactivateAllPanels();

signals:
    void repaintOsdWidget();

private:
    void addShortcut(int key, Command command, quint8 value);

    SelectionManager *m_selection;
    bool m_osdShown = false;
    bool m_largeFonts = false;
    QList<QAction *> m_actions;
};
