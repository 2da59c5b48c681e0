#pragma once
// The record and the item management of the canvas scene: one CanvasLayer per Layer, one
// CanvasFixture per Fixture (a child of its layer's item) and one CanvasGroup per Group (at the top
// level), kept current from the archive's change sets. Fixture items are reached by id in a fixed
// table of FixtureSlots entries, groups and layers through ordered maps; sets of fixtures and
// groups travel as bitvectors of those sizes. Ids outside the tables, from a damaged project, are
// skipped with one log line. A fixture item whose layer item does not exist yet waits outside the
// scene until that layer item is made (or the project is closed). GUI thread only.

#include "appengine/tools/CanvasLinkTable.h"
#include "widgets/canvas/MirelModeTool.h"
#include "widgets/canvas/RotateTool.h"

#include "archive/ArrayChange.h"
#include "archive/ArrayObjectChange.h"
#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"
#include "zentavo_objects/SeverityLevel.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <QVariant>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class ArchiveCommand;
class CanvasFixture;
class CanvasGroup;
class CanvasLayer;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;
class CanvasProperties;
class CanvasToolTip;
class EditTopologyTool;
class ConfiguredFixtures;
class Fixture;
class Group;
class Layer;
class AbstractPropertyModel;
class ArchiveCommand;
class ArrayToolPropertyModel;
class AssociationTool;
class CanvasActiveArea;
class CanvasArrayTool;
class FixturePainter;
class IdChangeSet;
class Panel;
class PanelTopology;
class FixtureTopology;
class FixtureTopologyCorrectionsTool;
class QAbstractItemModel;
class Preset;
class PresetEditor;
class QAction;
class QGraphicsScene;
class QLineF;
class QKeyEvent;
class QMenu;
class QGraphicsSceneContextMenuEvent;
class QPainter;
class QState;
class QTimerEvent;
class StateMachine;
class VideoFrameEyeDropper;
class VideoModeState;
struct ZentavoAppEngine;

namespace ErrorModels {
class CombinedPanelErrorModel;
}
namespace Archive {
class ObjectChangeSignal;
}

class CanvasScenePrivate : public QObject
{
    Q_OBJECT

public:
    static constexpr size_t FixtureSlots = 2200;
    static constexpr size_t GroupSlots = 200;
    static constexpr quint32 NoLayer = 0xFFFFFFFF;

    // The interaction state; the values are those the canvas modes store.
    enum State {
        Idle = 0,
        SelectingRect = 1,
        ZoomingRect = 2,
        AddingOfflineFixtures = 3,
        AddingOnlineFixtures = 4,
        AssociatingFixtures = 5,
        MovingSelection = 6,
        CopyingSelection = 7,
        MovingGroupAnchor = 8,
        PressedWithoutDrag = 9,
        EditingTopology = 10,
        MirelMode = 11,
        RecordingPreset = 12,
        PickingColour = 13,
        EditingActiveArea = 14,
    };

    // A link drawn once both of its items exist.
    struct PendingLink
    {
        CanvasFixture *upstream = nullptr;
        quint8 linkPoint = CanvasLink::DataOutput;
        CanvasFixture *downstream = nullptr;
    };

    // A click selection applied at mouse release: database, array and object id.
    struct PendingSelection
    {
        quint32 database = 0xFFFFFFFF;
        quint32 array = 0xFFFFFFFF;
        quint32 object = 0xFFFFFFFF;
    };

    // A status tip: a function giving the text, run again whenever the tip is shown, so a
    // language change needs only a refresh.
    using StatusTip = std::function<QString()>;

    CanvasScenePrivate(QGraphicsScene &scene, const ZentavoAppEngine &engine);
    ~CanvasScenePrivate() override;

    // The state cell: a different value is stored, then the state-change rule runs with the old
    // and the new value. An equal value changes nothing.
    void setState(State newState);

    // Decodes the project's image bytes into the background at the position, scaled; bytes that
    // do not decode, or name an image beyond the largest canvas, drop the background.
    void setBackgroundImage(const QPointF &position, const QByteArray &data, double scale);

    void pushStatusTip(StatusTip tip);
    void popStatusTip();
    // Sends the top tip to the view, when there is one.
    void refreshStatusTip();
    void initialStatusTip();
    // The view under the mouse (null when the mouse left every view).
    void setView(QWidget *widget);
    QWidget *currentView() const { return view; }
    void setViewCursor(const QCursor &cursor);
    void unsetViewCursor();

    // Marks the fixture items listed as associated with a panel.
    void applyConfiguredFixtures(const ConfiguredFixtures &configured);
    // Empties every table of the project; the scene keeps its own items (tool tips).
    void reset();

    // The offset that moves the point onto the grid, while snapping to the grid is on.
    QPointF gridSnapOffset(const QPointF &point) const;
    // Marks the fixtures as dragged (state bit 0x8), clearing the marks of the others.
    void setDraggedFixtures(const Bitvector &fixtureIds);
    void setRotationToolVisible(bool visible);

    // One child state under each mode state of the machine, entered and exited with it.
    void buildModeStates(StateMachine &machine);
    // The child states made by buildModeStates, by the mode state's object name.
    const std::map<QString, QState *> &modeStates() const { return childStates; }
    // The display mode (0 to 7): fixture looks and visibility, groups, rear view, the video
    // preview, the heat-map timer and the repaint. Returns the mode before; an equal mode changes
    // nothing, and any change ends a temporary mode.
    int setDisplayMode(int mode);
    // Switches to the mode and remembers the one before, until the display mode changes again.
    void enterTemporaryDisplayMode(int mode);
    // Back to the remembered mode, while the temporary one still holds.
    void restoreDisplayMode();
    void setOnlineStateVisible(bool visible);
    void setTopologyVisible(bool visible);
    // On: state bit 0x100 on the fixtures of the type the association tool expects next that
    // nothing feeds yet, off on the others. Off: 0x100 off on every fixture item.
    void markAssociationCandidates(bool on);
    // A left press on the hovered active-area handle in idle (bits 1 top, 2 left, 4 bottom,
    // 8 right; 3 the move handle), with whether Ctrl is held; and its release.
    void startActiveAreaEdit(bool ctrlHeld);
    void endActiveAreaEdit();

    // Active-area editing (CanvasSceneActiveArea.cpp). Rectangles are scene units; handles are
    // edge words (1 top, 2 left, 4 bottom, 8 right, corners their sums, 0 none).
    // The scene's copy follows the active area's rectangle.
    void onActiveAreaGeometryChanged(const QRectF &oldRect, const QRectF &newRect);
    // A pointer move in idle: activeAreaHandle becomes the handle within 3 screen pixels of the
    // pointer (0 when edits are off or the area cannot be edited) and the view shows its cursor.
    void hoverActiveArea(const QGraphicsSceneMouseEvent &event);
    // A pointer move while editing: the move handle (3, or 9 in the rear view) moves the
    // rectangle, any other resizes it; the result goes to the preset editor.
    void dragActiveArea(const QPointF &scenePos, bool alt);
    void moveActiveArea(const QPointF &scenePos, bool alt);
    void resizeActiveArea(const QPointF &scenePos, bool alt);
    void updateActiveAreaToolTips(int handle);
    // Hands editedActiveArea to the preset editor in whole canvas pixels, marked with the handle.
    void commitActiveAreaToPresetEditor(int handle);
    void updateHandleCursor(int handle, bool movable, bool ratioFixed);
    // The handle at the point, tolerance in scene units.
    int activeAreaHandleAt(const QPointF &scenePos, double tolerance) const;
    // Scene length over screen length of the event's last pointer step; 0 without a screen step.
    static double sceneUnitsPerScreenPixel(const QGraphicsSceneMouseEvent &event);
    // activeAreaRect and its path.
    void setActiveAreaCopy(const QRectF &rect);
    // The snapping correction of an edit step (edges: the candidate's edges that snap).
    QPointF activeAreaSnap(const QRectF &candidate, int edges, bool alt) const;
    // After a step: the copy follows editedActiveArea, the tips follow, old and new repaint.
    void showEditedActiveArea(const QRectF &old, int handle);
    // On: state bit 0x1000000 on every fixture item, and 0x2000000 on those whose group is in the
    // preset editor's group mask. Off: both bits off on every fixture item.
    void markRecordPresetGroups(bool on);
    // Adds the group to the preset's group mask, or takes it out when it is in, and marks its
    // fixtures to match.
    void togglePresetMaskGroup(quint32 groupId);
    // The wheel while placing or associating fixtures goes to the fixture painter; true when it
    // used it. In every other state the scene leaves the wheel to the view.
    bool handleWheel(double delta, Qt::KeyboardModifiers modifiers);
    bool wantsAutoScroll() const;
    // The heat-map repaint timer fired: the whole canvas is drawn again.
    void heatMapTick();

    // What of an exposed rectangle the background still has to paint: the rectangle less the areas
    // already painted. Each removed area is kept as its bounds and the part of the bounds outside
    // it, so applying the area as a clip needs no path operation on the fixtures' outlines.
    class UnpaintedArea
    {
    public:
        explicit UnpaintedArea(const QRectF &exposed) : m_exposed(exposed) { }
        // inside: the part of bounds that stays unpainted (the removed area lies within bounds).
        void remove(const QRectF &bounds, const QPainterPath &inside);
        void removeRect(const QRectF &rect) { remove(rect, QPainterPath()); }
        // Known to be empty (a removed rectangle covers the exposed one); false when unsure.
        bool isEmpty() const { return m_empty; }
        // Replaces the painter's clip with the area.
        void clip(QPainter &painter) const;

    private:
        struct Removed
        {
            QRectF bounds;
            QPainterPath inside;
        };
        QRectF m_exposed;
        std::vector<Removed> m_removed;
        bool m_empty = false;
    };

    // The scene's background and foreground (CanvasSceneDrawing.cpp). Painters are in scene
    // coordinates; rectangles are scene units.
    void drawBackground(QPainter &painter, const QRectF &exposed);
    void drawForeground(QPainter &painter, const QRectF &exposed);
    // The video (or the colour picker's frame) of the video display modes; removes what it painted.
    void drawDisplayModeBackground(QPainter &painter, UnpaintedArea &unpainted);
    // The dot grid over the rectangle, no denser than one dot per 5 screen pixels.
    void drawGrid(QPainter &painter, const QRectF &rect) const;
    void drawActiveAreaGuides(QPainter &painter, const QRectF &exposed) const;
    void drawOverlays(QPainter &painter, const QRectF &exposed) const;
    // The video state blanks the canvas video (null: not blanked); a change repaints the area.
    void updateVideoBlanking(const VideoModeState *state);
    // The platform definition's feature word (bit 0x8000 keeps the video while frozen); the
    // blanking rule runs again.
    void setPlatformFeatures(quint64 features);
    // Keeps the frame (a copy) in the video display modes; other modes drop it.
    void setVideoFrame(const QImage &frame);
    // The eye dropper and the association tool, whose pictures the canvas paints (either may be null).
    void attachOverlayTools(VideoFrameEyeDropper *dropper, AssociationTool *association);
    // Repaints the line's rectangle (grown by 1) and the one repainted last, where the line was.
    void repaintGhostLink(const QLineF &line);
    // The active area's current rectangle and the place of the video, in scene units.
    QRectF activeAreaGeometry() const;
    QPointF videoOrigin() const;

public slots:
    void enteredAddOfflineFixtureState();
    void exitedAddOfflineFixtureState();
    void enteredAddOnlineFixtureState();
    void exitedAddOnlineFixtureState();
    void enteredAssociateFixtureState();
    void exitedAssociateFixtureState();
    void enteredGridArrayState();
    void enteredCircleArrayState();
    void enteredRadialArrayState();
    void exitedArrayState();
    void enteredEditTopologyState();
    void exitedEditTopologyState();
    void enteredMirelModeState();
    void exitedMirelModeState();
    void enteredRecordPresetState();
    void exitedRecordPresetState();
    void enteredColourPickerState();
    void exitedColourPickerState();
    void rotateToolStateChanged(RotateTool::State oldState, RotateTool::State newState);
    // Repaints the old and the new place of the fixture painter's ghost link.
    void invalidateGhostLink();
    void invalidateSceneRect(const QRectF &rect);

public:
    // Selection and item states (CanvasSceneSelection.cpp).
    // The five canvas display options, made once by createDisplayActions and kept process-wide.
    enum DisplayAction {
        ShowRootNodes = 0,
        ShowTopology = 1,
        ShowTopologyErrors = 2,
        ShowGroupNames = 3,
        ShowOnlineState = 4,
    };
    static constexpr int DisplayActionCount = 5;
    // Null before createDisplayActions, and once the record that made them is gone.
    static QAction *displayAction(DisplayAction which);
    // Checkable, disabled, parented to this record; nothing when they exist already.
    void createDisplayActions();
    static void retranslateDisplayActions();
    // "Show Topology Errors" and "Show Online State" are offered with a configuration that is no
    // variant.
    static void updateDisplayActionsForPlatform(bool configured, bool variant);
    // The check mark follows the canvas properties without running the option again.
    static void setDisplayActionChecked(DisplayAction which, bool checked);

    // One fixture-to-panel table of ConfiguredFixtures before and after a change.
    struct PanelAssignmentChange
    {
        struct Moved
        {
            quint32 fixture;
            quint32 oldPanel;
            quint32 newPanel;
        };
        std::vector<std::pair<quint32, quint32>> added; // fixture, panel
        std::vector<quint32> removed;
        std::vector<Moved> changed;
        // The first (secondary false) or second table of the two objects; either may be null.
        static PanelAssignmentChange between(const ConfiguredFixtures *before, const ConfiguredFixtures *after,
                                             bool secondary);
    };

    // The application's selection changed: items, selected fixtures and the lock cache follow.
    void handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected);
    // Rebuilds selectedFixtures and the items' selection from the selection manager.
    void resyncSelection();
    void setStateOfFixtures(const Bitvector &fixtureIds, qint32 bits, bool on);
    void setGroupMembersSelected(const Group &group, bool selected);
    // Whether a selected fixture is locked or in a locked group; cached until lockCacheDirty.
    bool selectionContainsLocked();
    void updateRotateSelectionAction();
    // A press on an item (array 2 or 3); picked: chosen from the menu of overlapping items, no
    // release follows.
    void handleItemClickSelection(quint32 array, quint32 objectId, Qt::MouseButton button,
                                  Qt::KeyboardModifiers modifiers, bool picked);
    // The release of a click: pendingSelect with clear-and-select, pendingDeselect with deselect.
    void applyPendingSelections();
    // A drag started: the click selections are dropped, the selection stays as it is.
    void clearPendingSelections();
    // preference: 0 inside the band, 1 touching it, 2 by direction (right to left touches).
    static Qt::ItemSelectionMode selectionModeForRect(int preference, const QPointF &press, const QPointF &release);
    // Selects what rubberBand catches: its groups, unless preferFixtures or it catches an
    // ungrouped fixture; keepSelection adds to the selection.
    void applyRubberBandSelection(bool keepSelection, bool preferFixtures, Qt::ItemSelectionMode mode);

    // Sources of the panel states: without an error model (no platform configuration) the error
    // bits are left alone. Neither is owned.
    void setPanelStateSources(ErrorModels::CombinedPanelErrorModel *errorModel, PanelTopology *topology);
    void setPanelErrorSeverity(CanvasFixture *item, SeverityLevel severity);
    void updateFixtureErrorSeverity(const Fixture &fixture, CanvasFixture *item);
    void onPanelErrorSeverityChange(const std::map<Archive::ObjectId, SeverityLevel> &changes);
    // panelId -1: the fixture is no longer associated.
    void setFixtureAssociation(quint32 fixtureId, qint64 panelId);
    // Identifying (0x400) exactly while the panel shows the identify test pattern.
    void updateIdentifyState(quint32 fixtureId, const Panel *panel);
    void handlePanelChanges(const Archive::ArrayChange<Panel> &changes);
    void handleConfiguredFixturesChange(const PanelAssignmentChange &first, const PanelAssignmentChange &second);
    void setRootNodesVisible(bool visible);
    // Runs the undoable canvas property change; a refused one leaves the check mark as it was.
    void setGroupNamesVisible(bool visible);

    // The last press on a selected object with Ctrl was the right button.
    bool rightPressOnSelected = false;
    QPointer<ErrorModels::CombinedPanelErrorModel> panelErrorModel;
    QPointer<PanelTopology> panelTopology;

public:
    CanvasFixture *fixtureItem(quint32 fixtureId) const;
    CanvasGroup *groupItem(quint32 groupId) const;
    CanvasLayer *layerItem(quint32 layerId) const;

    void createLayerItem(const Layer &layer);
    // The z value of a layer's item.
    static double layerZValue(const Layer &layer);
    // Null when the fixture's id is outside the table.
    CanvasFixture *createFixtureItem(const Fixture &fixture);
    void createGroupItem(const Group &group);
    void updateLayerItem(const Layer &oldLayer, const Layer &layer);
    void updateFixtureItem(const Fixture &oldFixture, const Fixture &fixture);
    void updateGroupItem(const Group &oldGroup, const Group &group);
    // flags: 1 colour, 2 geometry, 4 lock.
    void updateGroupMembers(const Group &group, int flags);
    void removeLayerItem(const Layer &layer);
    void removeFixtureItem(const Fixture &fixture);
    void removeGroupItem(const Group &group);
    void markGroupLocked(const Group &group, bool locked);

    void handleFixtureChanges(const Archive::ArrayChangeSet &changes);
    void handleGroupChanges(const Archive::ArrayChangeSet &changes);
    void handleLayerChanges(const Archive::ArrayChangeSet &changes);
    // Refreshes the groups whose placement differs between the two presets (either may be null).
    void handleCurrentPresetChange(const Preset *oldPreset, const Preset *preset);

    void setCurrentLayer(quint32 layerId);
    void updateLayerItemVisibility(CanvasLayer *item);
    void updateLayerVisibility();
    // Group items shown in the edit display modes while a member is on a visible layer; a group
    // whose item hides is deselected.
    void updateGroupVisibility();
    void refreshGroupGeometry(const Bitvector &groupIds, bool withMembers);
    void refreshFixtureGeometry(const Bitvector &fixtureIds);
    void updateGroupGeometry(const Bitvector &groupIds) { refreshGroupGeometry(groupIds, true); }
    void applyCanvasProperties(const CanvasProperties &properties);
    void handlePreferenceValueChange(unsigned id, const QVariant &value);
    void setPlatformConfiguration(AbstractPropertyModel *layerModel, QAbstractItemModel *panelList);
    void setFixturePainter(FixturePainter *painter);
    // The items of every layer, fixture and group of the open project, layers first.
    void createProjectItems();
    void clearItems();
    double viewScale() const;

    // The record, in the order the canvas code uses it.
    // The engine's fixture painter, told of the current layer's item; gone before the scene.
    QPointer<FixturePainter> fixturePainter;
    State state = Idle;
    State stateBeforePreset = Idle;
    QGraphicsScene *scene;
    QRectF sceneRect = QRectF(0, 0, 0, 0);
    // Starts at 1, not 0: items made before the first canvas properties divide by it.
    double pixelScale = 1.0;
    std::array<double, 2> halfPixel{0.5, 0.5};
    std::vector<CanvasFixture *> fixtureItems = std::vector<CanvasFixture *>(FixtureSlots, nullptr);
    std::map<quint32, CanvasGroup *> groupItems;
    std::map<quint32, CanvasLayer *> layerItems;
    quint32 currentLayerId = NoLayer;
    CanvasLayer *currentLayerItem = nullptr;
    std::map<quint32, std::list<CanvasFixture *>> waitingItems;
    CanvasLinkTable links;
    std::list<PendingLink> pendingLinks;
    QSize canvasSize = QSize(-1, -1);
    QRectF canvasRect = QRectF(0, 0, 0, 0);
    QPainterPath canvasPath;
    bool editsEnabled = false;
    bool groupNamesVisible = false;
    bool backgroundVisible = false;
    int displayMode = 0;
    bool rearView = false;
    PendingSelection pendingSelect;
    PendingSelection pendingDeselect;
    int dragTimer = -1;
    quint32 dragCommandId = 0;
    bool committingDrag = false;
    bool rootNodesVisible = true;
    bool topologyVisible = true;
    bool topologyErrorsVisible = false;
    bool savedTopologyVisible = true;
    bool onlineStateVisible = true;
    int selectionMode = 0;
    bool fixtureSnapping = false;
    bool showGrid = false;
    bool gridSnapping = false;
    quint32 gridSpacing = 0;
    QColor gridColour;
    const ZentavoAppEngine &engine;
    int rotationSupport = 2;
    Bitvector selectedFixtures{FixtureSlots};
    Bitvector lockedFixtures{FixtureSlots};
    Bitvector lockedGroupMembers{FixtureSlots};
    bool lockCacheDirty = false;
    bool selectionHasLocked = false;
    QMetaObject::Connection layerConnection;
    bool liveControlEnabled = false;
    QPixmap backgroundPixmap;
    QRect backgroundRect;
    CanvasToolTip *dragToolTip = nullptr;
    CanvasToolTip *sizeToolTip = nullptr;
    // The array grid's size tool tip sits on the other side of its corner.
    bool sizeTipFlipped = false;
    bool temporaryDisplayMode = false;
    int savedDisplayMode = 0;
    // The scene's coarse 5 s timer of the heat map (-1: not running).
    int heatMapTimer = -1;
    MirelModeTool mirelTool{this};
    QCursor addFixtureCursor;
    QPointer<QWidget> view;
    QCursor cursor;
    bool cursorSet = false;
    std::deque<StatusTip> statusTips;
    Bitvector draggedFixtures{FixtureSlots};
    RotateTool rotateTool{this};
    // The engine's topology editing tool, started and stopped with the topology mode.
    QPointer<EditTopologyTool> topologyTool;
    QPointer<ArrayToolPropertyModel> arrayModel;
    QPointer<CanvasActiveArea> activeArea;
    QRectF activeAreaRect;
    QPainterPath activeAreaPath;
    int activeAreaHandle = 0;
    bool aspectTipPushed = false;
    // The edit raised a free lock to keeping the ratio, and puts it back at the release.
    bool aspectLockRaised = false;
    QRectF editedActiveArea;
    double aspectRatio = 1.0;
    // The ratio is kept during this resize.
    bool ratioLocked = false;
    // The display actions' "Show Online State" and "Show Topology"; unset, both count as checked.
    QPointer<QAction> showOnlineStateAction;
    QPointer<QAction> showTopologyAction;
    // The work area's "Select All", off while no fixtures are drawn; unset, nothing to switch.
    QPointer<QAction> selectAllAction;
    // Drawing: the last repainted area of the ghost link, the video, the band of a rubber-band or
    // zoom drag, and the platform's feature word.
    QRectF ghostLinkRect = QRectF(0, 0, 0, 0);
    QImage videoFrame;
    bool videoBlanked = false;
    // The video state's two flags that may blank the video, kept for a platform change.
    bool videoFrozen = false;
    bool videoBlackout = false;
    QRectF rubberBand = QRectF(0, 0, 0, 0);
    quint64 platformFeatures = 0;
    QPointer<VideoFrameEyeDropper> eyeDropper;
    QPointer<AssociationTool> associationTool;
    // Cosmetic, square-capped pens made once.
    QPen selectRectPen;
    QBrush selectRectBrush;
    QPen zoomRectPen;
    QBrush zoomRectBrush;
    QPen guidePen;
    QPen guideDotPen;
    QPen editGuidePen;
    QPen editGuideDotPen;
    QPen ghostLinkPen;
    QPen gridPen;

    // Topology links (CanvasSceneLinks.cpp). The table follows the project's wiring for every pair
    // of fixtures that both have items; the areas of links added, moved, restyled or removed gather
    // in linkDirtyRect until flushLinkDirtyRect repaints them once.
    void addLink(CanvasFixture *upstream, quint8 linkPoint, CanvasFixture *downstream);
    // Deferred: queued in pendingLinks, drawn by processPendingLinks.
    void addLinksOfFixture(const Fixture &fixture, bool deferred);
    // Queues the links from fixtures already shown into the fixtures just added.
    void addLinksIntoFixtures(const Bitvector &addedIds);
    void processPendingLinks();
    void removeLinksFrom(const Fixture &fixture);
    // Every link leaving or entering the fixture, and the queued links naming its item.
    void forgetFixtureLinks(quint32 fixtureId);
    // Removes the links that changed between the two maps and queues the new ones.
    void diffFixtureLinks(const Fixture &oldFixture, const Fixture &fixture);
    // Moves the ends of the links leaving and entering the fixture to where its item now is.
    void updateLinksOfFixture(quint32 fixtureId, CanvasFixture *item);
    // Repaints linkDirtyRect grown by 6 screen pixels, then empties it.
    void flushLinkDirtyRect();
    // A link shows while "Show Topology" is on and both its fixtures are on visible layers.
    void updateLinkVisibility();
    void setTopologyErrorsVisible(bool visible);
    // The error mark of every link, from the topology check's current findings.
    void refreshTopologyErrors();
    // The tool whose check marks links as wrong (may be null); its findings are followed.
    void setTopologyCorrections(FixtureTopologyCorrectionsTool *tool);
    QRectF linkDirtyRect = QRectF(0, 0, 0, 0);
    QPointer<FixtureTopologyCorrectionsTool> topologyCorrections;

    // Rotation of the selection (CanvasSceneRotation.cpp): the rotate tool previews its angle on
    // the fixtures through the geometry cache and commits it as undoable rotations, one undo step
    // per gesture (merged under dragCommandId).
    void connectRotateTool();
    // The fixtures a rotation turns: the members of the selected groups, or the selected
    // fixtures; an empty bitvector (size 0) for any other selection.
    Bitvector rotationSelection() const;
    void initialiseRotateToolFromSelection(bool anchor, bool angle, bool force);
    void initialiseRotateTool(const Bitvector &fixtureIds, bool anchor, bool angle, bool force);
    void updateRotationAnchor(const QPointF &anchor);
    void updateRotationOfSelection(double angle);
    // The rotation since the last commit, or none; the commit point moves to the current angle.
    std::unique_ptr<ArchiveCommand> makeRotateCommand();
    // After the executor refused the command of makeRotateCommand: the commit point goes back.
    void rotationCommandRefused();
    void commitRotationOfSelection();
    // Degrees at which the turned fixtures stand in the project for this gesture, and the
    // handle's angle now.
    double committedAngle = 0;
    double currentAngle = 0;
    // The commit point before the last rotate command was made.
    double rotationCommitFrom = 0;
    // The selection's rotations differed when the handle was last set up from them.
    bool rotationsDiffer = false;
    bool rotationTipPushed = false;

    // Drags, snapping and keyboard moves (CanvasSceneDrags.cpp). A drag moves only the geometry
    // cache's preview; every 250 ms and at the release the accumulated offset becomes one move,
    // offset or duplicate command, all commands of one drag under one merge id.

    // Multi-click detection: a press of the same button within 2 screen pixels (Manhattan) and the
    // double-click interval counts on; any other press starts again at 1.
    struct ClickCounter
    {
        QPoint screenPosition;
        int button = 0;
        int count = 0;
        qint64 time = 0;

        void registerPress(const QGraphicsSceneMouseEvent &event);
        // The same with the press's values and the monotonic time in milliseconds.
        void registerPress(const QPoint &screen, int pressedButton, qint64 now);
    };
    // Accepts the items snapping may align to.
    using ItemFilter = std::function<bool(const QGraphicsItem *)>;
    // Edge word of snapping: 1 top, 2 left, 4 bottom, 8 right.
    static constexpr int AllEdges = 15;
    // Arrow-key moves never merge.
    static constexpr quint32 NoMergeId = 0xFFFFFFFF;

    // The gesture: a left press on the selection, the moves and the release.
    void pressSelection(CanvasFixture *fixture, CanvasGroup *group, const QPointF &scenePos, const QPoint &screenPos);
    void moveDrag(const QPointF &scenePos, const QPoint &screenPos, Qt::KeyboardModifiers modifiers);
    void releaseDrag();
    // Abandons the gesture: the preview ends, copies of a copy drag go, the state is idle.
    void endInteraction();

    // Cuts the delta so the rectangle moved by it stays inside the scene rect; returns the cut.
    QPointF clampDeltaToScene(QPointF &delta, const QRectF &rect) const;
    // The preview offset since the last commit for the step, the step shortened by the clamp.
    QPointF clampedDragDelta(QPointF &step) const;
    void startDragTimer();
    std::unique_ptr<ArchiveCommand> makeDragCommand();
    std::unique_ptr<ArchiveCommand> finishDrag();
    // The drag timer's commit of what accumulated.
    void commitDragStep();
    void setMovingSet(const Bitvector &fixtureIds, bool on);
    bool duplicateSelectedFixtures();
    bool duplicateSelectedGroups();
    void updateDragToolTip();
    void updatePositionToolTipSide();

    void snapToGrid(const QPointF &origin, QPointF &delta) const;
    static void snapEdges(const QRectF &rect, int edges, const QRectF &target, const QPointF &deltaIn,
                          QPointF &deltaOut, double distance, bool &snappedX, bool &snappedY);
    double snapDistance() const;
    double snapToRect(const QRectF &rect, int edges, const QRectF &target, QPointF &delta, bool &snappedX,
                      bool &snappedY) const;
    void snapToCanvas(const QRectF &rect, int edges, QPointF &delta, bool &snappedX, bool &snappedY) const;
    void snapToArrayPreview(const QRectF &rect, int edges, QPointF &delta, bool &snappedX, bool &snappedY) const;
    void snapToFixtures(const QRectF &rect, QPointF &delta, bool &snappedX, bool &snappedY,
                        const ItemFilter &filter = ItemFilter()) const;
    void snapToFixturesTransformed(const QRectF &localRect, const QPolygonF &area, const QTransform &transform,
                                   QPointF &delta, bool &snappedX, bool &snappedY,
                                   const ItemFilter &filter = ItemFilter()) const;
    void snapFixtureDrag(CanvasFixture *item, QPointF &delta, bool toggle) const;
    void snapGroupDrag(CanvasGroup *item, QPointF &delta, bool toggle) const;
    // The snapped move that brings the centre of the fixture painter's placement item to the point.
    QPointF snapPlacementItem(const QPointF &point, Qt::KeyboardModifiers modifiers) const;
    void commitGroupAnchorMove(quint32 groupId, const QPointF &position);
    bool handleArrowKey(int key, Qt::KeyboardModifiers modifiers);
    void handleLiveControlProfileChange(const Archive::ObjectChangeSignal &change);

    bool dragStarted = false;
    QPointF dragLast;
    QPointF dragCurrent;
    QRectF dragRect;
    // The preview offset last given to the geometry cache.
    QPointF dragPreviewOffset;
    CanvasFixture *pressedFixture = nullptr;
    CanvasGroup *pressedGroup = nullptr;
    QGraphicsItem *pressedAnchor = nullptr;
    double pressedFixtureRotation = 0;
    QPoint pressScreenPosition;
    ClickCounter clickCounter;
    // The copies a copy drag made at its start (fixtures 2200 bits, groups 200 bits), removed
    // again unless the release's duplicate command takes them over.
    Bitvector dragCopyFixtures{FixtureSlots};
    Bitvector dragCopyGroups{GroupSlots};
    bool dragTipPushed = false;
    // Fixture and group change sets that came in while a drag step was being committed, applied
    // once the commit returned, less the objects that step moved.
    std::vector<Archive::ArrayChangeSet> deferredFixtureChanges;
    std::vector<Archive::ArrayChangeSet> deferredGroupChanges;
    std::vector<std::pair<Archive::ConstObjectPtr, Archive::ConstObjectPtr>> deferredPresetChanges;
    Bitvector committedFixtures{FixtureSlots};
    Bitvector committedGroups{GroupSlots};

    // Mouse and keyboard input (CanvasSceneInput.cpp).
    // What a hit test found: 0 none, 1 a fixture item, 2 a group item, 3 a group anchor.
    enum HitKind { HitNone = 0, HitFixture = 1, HitGroup = 2, HitAnchor = 3 };
    // Hit-test flags.
    enum HitFlag { HitFixtures = 1, HitGroups = 2, HitAnchors = 4, HitAskWithMenu = 16 };
    struct Hit
    {
        HitKind kind = HitNone;
        QGraphicsItem *item = nullptr;
    };
    // Milliseconds of a monotonic clock; tests replace it. Click counting and the double-click
    // guard both read it.
    std::function<qint64()> monotonicClock;
    qint64 monotonicMs() const;
    void trackClick(const QGraphicsSceneMouseEvent &event);
    void handleMousePress(QGraphicsSceneMouseEvent &event, unsigned clickCount);
    void handleDoubleClick(QGraphicsSceneMouseEvent &event);
    void handleMouseMove(QGraphicsSceneMouseEvent &event);
    // False when the release was not that of the pressed button.
    bool handleMouseRelease(QGraphicsSceneMouseEvent &event);
    // True when the key was taken.
    bool handleKeyPress(QKeyEvent &event);
    void handleKeyRelease(QKeyEvent &event);
    // True when the scene showed nothing and the event should go to the items and then the
    // canvas menu.
    bool contextMenuWanted(QGraphicsSceneContextMenuEvent &event);
    // True when the event was taken.
    bool handleSceneEvent(QEvent &event);
    // The topmost item at the point of the kinds the flags ask for; menuShown tells whether the
    // choice menu ran.
    Hit itemAt(const QPointF &scenePos, int flags, bool *menuShown = nullptr);
    // The choice menu over overlapping objects: the chosen index, or -1.
    int chooseItem(const std::vector<QGraphicsItem *> &candidates);
    // The entry text of a fixture in the choice menu.
    static QString fixtureChoiceText(const QString &templateName, quint64 nodeAddress);
    // Tests open and close the choice menu through this pointer while it runs.
    QPointer<QMenu> choiceMenu;
    void pressIdle(QGraphicsSceneMouseEvent &event, unsigned clickCount);
    void pressOtherState(QGraphicsSceneMouseEvent &event, unsigned clickCount);
    // Starts a move of the selection from the press, or refuses it (state 9).
    void startSelectionMove(CanvasFixture *fixture, CanvasGroup *group, const QGraphicsSceneMouseEvent &event);
    void startBand(const QPointF &scenePos, State bandState);
    void updateBand(const QPointF &scenePos);
    // A double or triple click selecting along the wiring; false when nothing was selected.
    bool selectAlongWiring(CanvasFixture &fixture, unsigned clickCount, bool add);
    // States 3 and 5: true when the move was used by the array or the association.
    bool painterMouseMove(QGraphicsSceneMouseEvent &event);
    void associateClick(const QPointF &scenePos, Qt::KeyboardModifiers modifiers);
    bool proposalReachesLastPanel() const;
    bool arrayBeingDrawn() const;
    // Moves and releases while an array is drawn go to its tool (presses come through the painter).
    void forwardToArrayTool(QGraphicsSceneMouseEvent &event);
    // Tab walks downstream along the main link, Backtab upstream; false when it did not move.
    bool walkSelection(bool forward);
    bool rotateToolDragging() const;

    // The interface state machine Return ends placing through, and the wiring Tab and double
    // clicks walk; both belong to the engine's tool set (either may be unset).
    QPointer<StateMachine> stateMachine;
    const FixtureTopology *fixtureTopology = nullptr;
    Qt::MouseButton pressedButton = Qt::NoButton;
    bool shiftAtPress = false;
    QPointF dragOrigin;
    QPointF lastMouseScenePos;
    QPointF anchorOffset;
    bool associationClickHit = false;
    // The press of a placing gesture asked the painter for an array; its release creates nothing.
    bool arrayRequested = false;
    bool mouseInside = false;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Runs a drag command with the scene's own changes held back; false when it was refused.
    bool executeDragCommand(std::unique_ptr<ArchiveCommand> command, bool heldBack);
    void applyDeferredDragChanges();
    // Removes the copies of a copy drag from the project, in one transaction.
    void discardDragCopies();
    // The snapping of a dragged fixture item, or of the fixture painter's placement item, with its
    // local rectangle.
    void snapItemDrag(const QGraphicsItem &item, const QRectF &rect, QPointF &delta, bool toggle) const;
    Bitvector draggedFixtureIds() const;
    // The drag preview ends: no mode, no ids, no offset.
    void endDragPreview();

private:
    // The rule run on every change of the canvas state.
    void stateChanged(State oldState, State newState);
    // The entry and exit work shared by the two ways of adding fixtures.
    void enterPlacing(State placing);
    void exitPlacing();
    void enterArrayShape();
    // Initialises a new array tool and hands it to the fixture painter.
    void startArrayTool(CanvasArrayTool *tool);
    bool onlineStateChecked() const;
    // The preset editor whose group mask a recording edits: the active area's.
    PresetEditor *maskPresetEditor() const;

    std::map<QString, QState *> childStates;
    bool isFixtureSlot(quint32 fixtureId, const char *source) const;
    bool isGroupSlot(quint32 groupId, const char *source) const;
    void addWaiting(quint32 layerId, CanvasFixture *item);
    // Takes the item out of every waiting list.
    void stopWaiting(CanvasFixture *item);
    // Deletes the item of the fixture slot with its side bits.
    void dropFixtureItem(quint32 fixtureId);
    void invalidateAll();
    // The fixture painter places new fixtures under the current layer's item.
    void handLayerToPainter();
    void createDrawingResources();
    // The blanking rule over the kept flags and the platform; a change repaints the active area.
    void applyVideoBlanking();
    // The part of the visible fixtures' bounds outside the fixtures, which the video modes clip
    // to; remade only when the fixtures' outline was rebuilt.
    struct OutsideFixtures
    {
        bool valid = false;
        quint64 generation = 0;
        QRectF bounds;
        QPainterPath path;
    };
    const OutsideFixtures &outsideFixtures();
    OutsideFixtures outsideFixturesCache;
};
