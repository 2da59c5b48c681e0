#pragma once
// The owner of the application's fixed editing actions (the Mirel adjustment mode's commit,
// discard and four colour-settings actions, and group, ungroup, remove from group, rotate, send to
// back and disassociate), addressed by id, and of one action per group of the open project, kept
// in step with the group array. It also builds and runs the canvas context menus. It decides
// neither what the actions do nor when most of them are enabled: the application connects them.
//
// A process-wide instance from the first `instance` until `destroyInstance`. Main thread only.

#include "appengine/actions/ContextMenuTarget.h"

#include "archive/ArrayChangeSignal.h"

#include <QObject>

#include <map>
#include <memory>

class Group;
class QAction;
class QMenu;
class QPixmap;
class QPoint;

class ActionManager : public QObject
{
    Q_OBJECT

public:
    enum ActionId : int {
        CommitMirelAdjustments = 1,
        DiscardMirelAdjustments = 2,
        CopyMirelSettings = 3,
        PasteMirelSettings = 4,
        ExportMirelSettings = 5,
        ImportMirelSettings = 6,
        GroupFixtures = 7,
        Ungroup = 8,
        RemoveFromGroup = 9,
        RotateSelection = 10,
        SendToBack = 11,
        Disassociate = 12,
    };

    explicit ActionManager(QObject *parent = nullptr);
    ~ActionManager() override;

    // Creates the instance without a parent on the first call.
    static ActionManager *instance();
    // Deletes the instance, if any, and forgets it.
    static void destroyInstance();

    // Null for an id outside 1 to 12.
    QAction *action(int id) const;
    // Null when the group has no action.
    QAction *groupAction(unsigned groupId) const;

    // False disables Group, Ungroup, Rotate Selection, Send To Back and Disassociate; true changes
    // nothing (the application re-derives the enabled states itself).
    void setSelectionActionsEnabled(bool enabled);
    void retranslate();

    // Creates or updates the action of every committed group; actions of vanished groups stay.
    void rebuildGroupActions();
    void handleGroupArrayChange(const Archive::ArrayChangeSignal &change);
    void clearGroupActions();

    // Builds the menu of the target, runs it at the screen position and deletes it. The target is
    // held while the menu runs. A request made while an earlier menu runs closes that one first.
    void execContextMenu(const ContextMenuTarget &target, const QPoint &screenPos);
    const ContextMenuTarget &contextMenuTarget() const { return m_contextMenuTarget; }
    QMenu *currentMenu() const { return m_currentMenu; }

signals:
    // A group was chosen in "Add To Group"; the action's data is the group id.
    void addToGroupTriggered(QAction *groupAction);
    // A layer was chosen in "Move To Layer"; -1: a new layer.
    void setLayerOfSelectedFixturesTriggered(int layerId);
    // Emitted by others to close the open context menu.
    void closeContextMenu();

private:
    void updateGroupAction(const Group &group);
    void removeGroupAction(const Group &group);

    QMenu *createCanvasMenu();
    QMenu *createMirelModuleMenu();
    QMenu *createPanelMenu();
    QMenu *createGroupMenu();
    QMenu *createFixtureMenu(Archive::ObjectId fixtureId);
    QMenu *createAddToGroupMenu(QMenu *topMenu);
    QMenu *createMoveToLayerMenu(QMenu *topMenu);

    std::map<int, QAction *> m_actions;
    std::map<unsigned, std::unique_ptr<QAction>> m_groupActions;
    ContextMenuTarget m_contextMenuTarget;
    QMenu *m_currentMenu = nullptr;
    std::unique_ptr<QPixmap> m_groupIconPixmap;
};
