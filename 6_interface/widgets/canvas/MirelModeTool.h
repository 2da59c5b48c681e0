#pragma once
// The canvas side of the Mirel adjustment mode: the selection of seams, modules and panels, the
// held adjustment types and their nudges, the panel colours and the redraw requests of the
// adjustment image. The canvas private object owns the one tool and forwards the mode's entry
// and exit, pointer events and change sets to it; while the mode runs the tool filters the
// application's keys and wheel. It reaches the application through MirelToolHooks and keeps the
// archived flags of the items (MirelItems) current. GUI thread only.

#include "mirel/MirelInterface.h"

#include <QBitArray>
#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class CanvasScenePrivate;
class MirelItems;
class MirelModeData;
class QAction;
class QActionGroup;
class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QTimerEvent;
class QWheelEvent;

namespace Archive {
class ArrayChangeSignal;
}

// Fixture index -> item ids of that fixture.
using FixtureToMirelMap = std::map<quint32, std::vector<qint32>>;
// Fixture index -> (item id, flag) pairs, each item with its own flag.
using FixtureToMirelSettingsMap = std::map<quint32, std::vector<std::pair<qint32, bool>>>;

Q_DECLARE_METATYPE(FixtureToMirelMap)
Q_DECLARE_METATYPE(FixtureToMirelSettingsMap)
Q_DECLARE_METATYPE(Zentavo::MirelAdjustmentType)

// The fixtures whose panel association was made or dropped, for handleFixtureAssociationChange.
struct MirelAssociationChange
{
    std::vector<quint32> associated;
    std::vector<quint32> dissociated;
};

class MirelModeTool : public QObject
{
    Q_OBJECT

public:
    // Selection modes (bit sets): seams 4 horizontal, 8 vertical, 16 horizontal on panel edges,
    // 32 vertical on panel edges; 1 modules, 2 panels.
    static constexpr int HorizontalSeams = 4;
    static constexpr int VerticalSeams = 8;
    static constexpr int HorizontalEdgeSeams = 16;
    static constexpr int VerticalEdgeSeams = 32;
    static constexpr int EdgeSeams = 48;
    static constexpr int AllSeams = 60;
    static constexpr int SeamBits = 0x3C;
    static constexpr int Modules = 1;
    static constexpr int Panels = 2;

    // Fixture item states the tool sets and clears.
    static constexpr quint32 AssociatedState = 0x4;
    static constexpr quint32 SeamViewState = 0x10000000;
    static constexpr quint32 ModuleViewState = 0x20000000;
    static constexpr quint32 PanelViewState = 0x40000000;

    static constexpr int AdjustmentTypes = 15;
    static constexpr int RedrawDelayMs = 20;
    // Direction codes of a navigation step and of fixture edges.
    static constexpr int Up = 1;
    static constexpr int Down = 2;
    static constexpr int Left = 4;
    static constexpr int Right = 8;
    static constexpr int NoDirection = 16;

    // A keyboard navigation step.
    struct NavigationStep
    {
        int columnDelta = 0;
        int rowDelta = 0;
        int direction = NoDirection;
    };

    explicit MirelModeTool(CanvasScenePrivate *canvas);
    ~MirelModeTool() override;
    MirelModeTool(const MirelModeTool &) = delete;
    MirelModeTool &operator=(const MirelModeTool &) = delete;

    // The mode's actions, shared with the tool bar and the adjustment panel; they live as long as
    // the tool that made them.
    static QAction *fineControlsAction;
    static QAction *hideAdjustmentsAction;
    static QAction *horizontalSeamsAction;
    static QAction *verticalSeamsAction;
    static QAction *allSeamsAction;
    static QAction *allEdgeSeamsAction;
    static QAction *horizontalEdgeSeamsAction;
    static QAction *verticalEdgeSeamsAction;
    static QAction *modulesAction;
    static QAction *panelsAction;
    static QAction *whiteAction;
    static QAction *redAction;
    static QAction *greenAction;
    static QAction *blueAction;
    static QAction *cyanAction;
    static QAction *magentaAction;
    static QAction *yellowAction;
    static QAction *seamCorrectionAction;
    static QAction *moduleCorrectionAction;
    static QAction *resetSeamsAction;
    static QAction *resetModulesAction;
    static QActionGroup *selectionActionGroup;
    static QActionGroup *colourActionGroup;
    // The translated status prompt shown while an adjustment key is held.
    static QString adjustmentPrompt();

    // Life cycle.
    void enterMode();
    void leaveMode();
    void suspendForRemoteClient();
    // Asks "Exit MIREL Mode" with the text; on Ok leaves the mode and returns true.
    bool confirmExit(const QString &text);
    void handleLayerVisibilityChange(int layerId);
    void handleFixtureAssociationChange(const MirelAssociationChange &change);
    void retranslateActions();
    // The archived mode settings changed; oldData is null on the first call.
    void syncActionsWithModeData(const MirelModeData *oldData, const MirelModeData *newData);
    void installApplicationFilter();
    void removeApplicationFilter();

    // Adjustment input.
    void updateAdjustmentMask(unsigned int type, bool held);
    void clearAdjustmentMask();
    bool handleKeyRelease(QKeyEvent *event);
    void nudgeAdjustment(Zentavo::MirelAdjustmentType type, int steps);
    void resetAdjustment(Zentavo::MirelAdjustmentType type);
    void resetHeldAdjustments();
    void nudgeHeldThumbWheels(int value);
    void handleWheelDelta(QWheelEvent *event);
    void setCurrentColour(int index);
    void updateCursor(bool force, double x, double y);
    void requestRedraw();
    void cursorLeft();

    // Pointer interaction.
    void itemsAtPoint(const QPointF &point, FixtureToMirelMap &hits);
    FixtureToMirelMap itemsInRect(const QRectF &band, const QPointF &point);
    void handleMousePress(QGraphicsSceneMouseEvent *event);
    void handleMouseMove(QGraphicsSceneMouseEvent *event);
    void handleMouseRelease(QGraphicsSceneMouseEvent *event);
    void showContextMenu(QGraphicsSceneContextMenuEvent *event);

    // Keyboard.
    bool handleKeyPress(QKeyEvent *event);
    void navigateSelection(int key);
    bool findAdjacentItems(int direction, int columnDelta, int rowDelta, bool cycling, FixtureToMirelMap &additions,
                           FixtureToMirelMap &removals);
    NavigationStep navigationStep(int key, qint32 seamId, quint32 fixtureId, bool first);
    std::pair<int, int> cycleStep(qint32 seamId, quint32 fixtureId, bool first);
    bool seamStepAllowed(qint32 seamId, quint32 fixtureId) const;
    bool selectionIsMultiple() const;
    std::pair<quint32, qint32> stepAcrossFixtureEdge(int direction, quint32 fixtureId, qint32 seamId, int column,
                                                     int row, int columnDelta, int rowDelta) const;

    // State, for the canvas, the panels and tests.
    bool isActive() const { return active; }
    bool isSuspendedForRemote() const { return suspendedForRemote; }
    bool isFiltering() const { return filtering; }
    int currentSelectionMode() const { return selectionMode; }
    int currentColourIndex() const { return currentColour; }
    const QBitArray &heldAdjustments() const { return adjustmentMask; }
    int canvasSelectionPreference() const { return canvasSelectionMode; }
    const FixtureToMirelMap &selectedSeamMap() const { return selectedSeams; }
    const FixtureToMirelMap &selectedModuleMap() const { return selectedModules; }
    const FixtureToMirelMap &selectedPanelMap() const { return selectedPanels; }
    const FixtureToMirelMap &highlightedSeamMap() const { return highlightedSeams; }
    const FixtureToMirelMap &highlightedModuleMap() const { return highlightedModules; }
    const FixtureToMirelMap &highlightedPanelMap() const { return highlightedPanels; }
    const MirelRedrawRequest &pendingRedrawRequest() const { return pendingRedraw; }
    int redrawTimer() const { return redrawTimerId; }
    const QColor &colour(int index) const { return colourTable.at(size_t(index)); }

    // Item list operations.
    static void splitCommonItems(FixtureToMirelMap &a, FixtureToMirelMap &b);
    static void appendSettings(std::vector<std::pair<qint32, bool>> &list, const std::vector<qint32> &ids, bool value);

signals:
    void currentColourChanged(int colour);
    void nudgeThumbWheel(Zentavo::MirelAdjustmentType type, int value);
    void adjustmentMaskChanged();
    void emitMirelModeChange(int mode);
    void onSeamSelectionStateChanged(bool verticalSelected, bool horizontalSelected);

public slots:
    void onApplicationStateChanged(Qt::ApplicationState state);
    void handlePreferenceValueChange(uint id, QVariant value);
    void enableSeamCorrection(bool enable);
    void enableModuleCMS(bool enable);
    void enableHideAdjustments(bool enable);
    void toggleMirelFineControls(bool enable);
    void resetModules();
    void resetSeams();
    void selectHorizontalSeams();
    void selectVerticalSeams();
    void selectAllSeams();
    void selectAllEdgeSeams();
    void selectHorizontalEdgeSeams();
    void selectVerticalEdgeSeams();
    void selectModules();
    void selectPanels();
    void selectLDMMode();
    void setWhite();
    void setRed();
    void setGreen();
    void setBlue();
    void setCyan();
    void setMagenta();
    void setYellow();
    void onMirelModeChange(int mode);
    void setItemsSelected(const FixtureToMirelMap &itemIds, bool state);
    void setCopyActionsState(size_t modules);
    void setItemsHighlighted(const FixtureToMirelMap &itemIds, bool state);
    void setItemsHighlighted(FixtureToMirelSettingsMap itemIds);
    void setSeamsVisible(FixtureToMirelMap seamIds, bool visible);
    void setSeamsEnabled(FixtureToMirelMap seamIds, bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void createActions();
    void refreshSeamsEnabled();
    void applySelectionMode(int mode);
    // Moves the items of the kinds in bits from map into out (seams by orientation and edge).
    static void collect(FixtureToMirelMap &map, FixtureToMirelMap &out, int bits);
    // The same over the three selected maps into deselect and the three highlighted ones into
    // unhighlight.
    void collectAll(int bits, FixtureToMirelMap &deselect, FixtureToMirelMap &unhighlight);
    // Whether a seam belongs to the selection mode.
    // Inline: Select All asks it for every seam of every fixture.
    static bool seamInMode(bool vertical, bool onPanelEdge, int mode)
    {
        if (vertical)
            return ((mode & VerticalEdgeSeams) && onPanelEdge) || (mode & VerticalSeams);
        return ((mode & HorizontalEdgeSeams) && onPanelEdge) || (mode & HorizontalSeams);
    }
    // One edit transaction over the listed fixtures' items; the editor returns whether it changed
    // a flag. Fixtures without items are skipped; a database failure drops the whole edit.
    using ItemsEdit = std::function<bool(quint32 fixtureId, MirelItems &items, const std::vector<qint32> &ids)>;
    void editItems(const FixtureToMirelMap &itemIds, const ItemsEdit &edit);
    void queueSelected(const FixtureToMirelMap &map, bool state);
    void queueHighlighted(const FixtureToMirelMap &map, bool state);
    void queueVisible(const FixtureToMirelMap &map, bool visible);
    void sendIdleRedraw(bool noCursor);
    void startRedrawTimer(bool restart);
    // The fixture items taking part in the mode (state 0x4, not of class 1 or 2), by index.
    template<typename Visit> void forEachTakingPart(Visit &&visit) const;
    FixtureToMirelMap &selectedOfMode();
    FixtureToMirelMap &highlightedOfMode();
    FixtureToMirelMap &pressAddedOfMode();

    bool active = false;
    bool suspendedForRemote = false;
    CanvasScenePrivate *canvas = nullptr;
    int selectionMode = 0;
    FixtureToMirelMap highlightedSeams;
    FixtureToMirelMap selectedSeams;
    FixtureToMirelMap highlightedModules;
    FixtureToMirelMap selectedModules;
    FixtureToMirelMap selectedPanels;
    FixtureToMirelMap highlightedPanels;
    FixtureToMirelMap pressAddedSeams;
    FixtureToMirelMap pressAddedModules;
    FixtureToMirelMap pressAddedPanels;
    bool leftButtonDown = false;
    bool cursorOverFixture = false;
    QBitArray adjustmentMask;
    int canvasSelectionMode = 0;
    std::vector<QColor> colourTable;
    int currentColour = -1;
    QPointF lastPointerPosition;
    bool adjustmentPromptShown = false;
    bool ctrlHeld = false;
    bool fineToggledByCtrl = false;
    int redrawTimerId = 0;
    MirelRedrawRequest pendingRedraw;
    std::vector<std::pair<int, int>> navigationHistory;
    bool filtering = false;
};
