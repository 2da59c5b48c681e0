#pragma once
// How the Mirel adjustment controls and panel reach the Mirel mode tool of the canvas, which lies
// above the panels: the one link relays the tool's notices (colour shown, nudges of a held
// adjustment, the held set, the selection mode and the orientation of the selected seams) and
// passes the panel's requests to the installed tool. The mode's actions that the panel places
// are registered here by the tool; until they are, plain stand-ins with the same texts serve
// (the two corrections are those of MirelToolActions, shared with the global colour panel).
// Without a tool the requests do nothing and no adjustment counts as held. Main thread only.

#include <QObject>

class QAction;

// What the panel asks of the tool.
class MirelAdjustmentTool
{
public:
    virtual ~MirelAdjustmentTool() = default;
    // Hands the summed wheel steps of an adjustment type to the tool.
    virtual void nudgeAdjustment(int type, int steps) = 0;
    virtual void resetAdjustment(int type) = 0;
    // The type's bit of the held adjustments.
    virtual bool isAdjustmentHeld(int type) const = 0;
};

class MirelAdjustmentLink : public QObject
{
    Q_OBJECT

public:
    // The actions of the mode that the panel binds, besides the two corrections.
    enum ActionId {
        HideAdjustments,
        FineControls,
        ResetSeams,
        ResetModules,
        HorizontalSeams,
        HorizontalEdgeSeams,
        VerticalSeams,
        VerticalEdgeSeams,
        AllSeams,
        AllEdgeSeams,
        Modules,
        Panels,
        ActionCount
    };

    // The selection modes the tool reports (bit sets) for which the seam switch keys apply.
    static constexpr int AllSeamsMode = 60;
    static constexpr int AllEdgeSeamsMode = 48;

    // The application's one link, made on first use and owned by the application object.
    static MirelAdjustmentLink &instance();

    // Not owned; null leaves the panel without a tool.
    void setTool(MirelAdjustmentTool *tool) { m_tool = tool; }
    MirelAdjustmentTool *tool() const { return m_tool; }

    void nudgeAdjustment(int type, int steps);
    void resetAdjustment(int type);
    bool isAdjustmentHeld(int type) const;

    // The registered action, else its stand-in. Panels built before a registration keep the
    // actions they took.
    QAction *action(ActionId id);
    // Null brings the stand-in back. Tell actionsChanged once after a set of registrations.
    void setAction(ActionId id, QAction *action);
    static QAction *seamCorrectionAction();
    static QAction *moduleCorrectionAction();

signals:
    void currentColourChanged(int colour);
    void nudgeThumbWheel(int type, int value);
    void adjustmentMaskChanged();
    void mirelModeChanged(int mode);
    void seamSelectionStateChanged(bool verticalSelected, bool horizontalSelected);
    // Other actions were registered; panels take them again.
    void actionsChanged();

private:
    explicit MirelAdjustmentLink(QObject *parent);

    MirelAdjustmentTool *m_tool = nullptr;
    QAction *m_registered[ActionCount] = {};
    QAction *m_standIns[ActionCount] = {};
};
