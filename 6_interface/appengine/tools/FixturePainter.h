#pragma once
// The canvas tool that puts new fixtures into the project. While fixtures are being added a
// translucent ghost of the active template follows the pointer, with a tool tip that shows its
// position and, when the new fixture will be wired behind an existing one, the ghost link from
// that fixture's link-out point to the ghost's link-in point. A click creates one fixture through
// CreateFixtureCommand; a drawn array (grid, ring or radial) is committed as one array command or,
// while discovered panels are associated, laid out as temporary items in its wiring order. Port
// usage of the selected root node (RootNodePortUsage) decides which port the next fixture goes to.
//
// Adds from the fixture library, as sub-fixtures of one root node, or associates discovered
// panels (PainterMode). Rotation of new fixtures in degrees in (-180, 180]. One painter, owned by
// the engine's tool set; main thread only, no locks, no threads.

#include "appengine/selection/PropertyId.h"
#include "appengine/tools/ArrayTool.h"
#include "appengine/tools/FixturePainterProject.h"
#include "appengine/tools/PlainCanvasFixture.h"
#include "appengine/tools/RootNodePortUsage.h"

#include "commands/ArrayTopology.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <set>
#include <vector>

class AbstractPropertyModel;
class AssociationCanvasItem;
class AssociationCanvasScene;
class AssociationTool;
class PropertyWidgetList;
class StateMachine;
class CanvasProperties;
class FixtureTopology;
class PlatformDefinition;
class QAction;
class QGraphicsItem;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QGraphicsSimpleTextItem;
class QState;

enum class PainterMode { Idle = 0, AddFromLibrary = 1, AddSubFixtures = 2, Associate = 3 };

// One temporary item of an associated array: its position (top-left corner of the unrotated
// rectangle, before rotation about that corner) and its rotation in degrees.
struct ArrayCellPlacement
{
    QPointF position;
    double rotation = 0.0;
};

class FixturePainter : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 NoFixture = 0xFFFFFFFF;
    static constexpr quint8 NoPort = 255;
    // The array model's properties read and written here.
    enum ArrayProperty {
        CountProperty = 2,
        RowsProperty = 3,
        HorizontalSpacingProperty = 4,
        VerticalSpacingProperty = 5,
        FixtureRotationProperty = 6,
        ArrayRotationProperty = 7,
        StartXProperty = 8,
        StartYProperty = 9,
        OriginXProperty = 10,
        OriginYProperty = 11,
        RadiusProperty = 12,
        TemplateKeyProperty = 13,
        GroupFixturesProperty = 16,
    };

    // Neither is owned; the array model may be null (no array panel). The project reader defaults
    // to the open project and the topology.
    FixturePainter(AbstractPropertyModel *arrayModel, FixtureTopology *fixtureTopology, QObject *parent = nullptr);
    FixturePainter(AbstractPropertyModel *arrayModel, std::unique_ptr<FixturePainterProject> project,
                   QObject *parent = nullptr);
    // The engine's tool set's form (none of the arguments is owned; each may be null): the
    // association tool's pending template and progress drive the association mode; states of the
    // painter's own inside the state machine's adding and associating states enter and leave the
    // modes, and the painter's requests are posted to the machine as its events; the side panel's
    // list ends adding from the library; the two boxes go through MessageBoxes.
    FixturePainter(AbstractPropertyModel *arrayModel, FixtureTopology *fixtureTopology,
                   AssociationTool *associationTool, StateMachine *stateMachine, PropertyWidgetList *propertyWidgetList,
                   QObject *parent = nullptr);
    FixturePainter(AbstractPropertyModel *arrayModel, std::unique_ptr<FixturePainterProject> project,
                   AssociationTool *associationTool, StateMachine *stateMachine, PropertyWidgetList *propertyWidgetList,
                   QObject *parent = nullptr);
    ~FixturePainter() override;

    // The scene the ghost and its tool tip live in (the canvas's).
    void setScene(QGraphicsScene *scene);
    // The canvas scene that makes the temporary items of an associated array; without one (or
    // when it makes none) they are the painter's plain items. Not owned.
    void setCanvasScene(AssociationCanvasScene *scene) { m_canvasScene = scene; }
    void setRotationSupport(const PlatformDefinition &platform);
    void setRotationSupport(qint32 support) { m_rotationSupport = support; }
    // The tool set's calls: the platform definition of the project taken on (its rotation
    // support; none keeps it), the project's close, a language change.
    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition);
    void projectClosed() { clearLibrarySelection(); }
    void retranslate() { retranslateActions(); }
    void clearLibrarySelection() { setLibrarySelection(FixTemplateKey()); }
    // The canvas pitch of the project (1.0 without canvas properties); resetForProject reads it
    // from the open project.
    void onCanvasPropertiesChanged(const CanvasProperties *canvas);
    void resetForProject();
    void retranslateActions();

    // Canvas side.
    void setLayerItem(QGraphicsItem *item, quint32 layerObjectId);
    void setRearView(bool rearView);
    void setCursorOnCanvas(bool onCanvas);
    void moveBy(const QPointF &delta) { setPosition(m_position + delta); }
    void setPosition(const QPointF &position);
    void setGhostShown(bool shown);
    bool wheelRotate(double delta, Qt::KeyboardModifiers modifiers);
    void createFixtureAtGhost();
    void setLibrarySelection(const FixTemplateKey &key);
    bool startArray();
    void setArrayTool(ArrayTool *tool);
    // A press in the adding and associating modes: while the ghost is shown its centre becomes
    // the array's start point.
    void publishArrayStart();
    // Every press goes to the array tool first: true when the tool took it; a press the tool does
    // not take commits the array and is left to the canvas.
    bool forwardPressToArrayTool(QGraphicsSceneMouseEvent *press);
    // A release in the association mode without an array: associates the item (made by the canvas
    // from the pending template at the ghost) with the current discovered panel, and commits the
    // association after the last one. False outside the association mode, without a layer item or
    // when the association tool refuses the item (the canvas then deletes it).
    bool associateItem(AssociationCanvasItem *item, bool grouped);

    // Project side: fixtures that appeared or went while adding, and "Add Sub-fixtures" (which
    // records the root node and every fixture wired to its ports, selects the first port with
    // room and asks for the adding state; false when the root node has no room or no template).
    void onFixturesChanged(const std::vector<quint32> &added, const std::vector<quint32> &removed);
    bool addSubFixtures(quint32 rootNodeId);
    bool isTemplateAllowed(const FixTemplateKey &key) const;
    // Brings the ghost's template, port and link up to date with the port usage; the painter runs
    // it after nearly every change.
    void refresh();
    bool hasPlaceableSubFixture(const std::map<FixTemplateKey, qint32> &subDeviceMap) const;

    // The lay-out of an associated array's temporary items in walk order (at most maxCells):
    // shape 0 grid, 1 circle, 2 radial; size is the template's rectangle in canvas pixels.
    static std::vector<ArrayCellPlacement> arrayLayout(int shape, const FixtureArrayProperties &properties,
                                                       ArrayTopology topology, const QSizeF &size, double pixelPitch,
                                                       quint64 maxCells);
    // The cells of an array of the shape (64 bits: the product of two counts may not fit in 32).
    static quint64 arrayCellCount(int shape, quint32 first, quint32 second);

    // State read by the canvas and tests.
    PainterMode mode() const { return m_mode; }
    double rotation() const { return m_rotation; }
    int toolTipPlacement() const { return m_toolTipPlacement; }
    QPointF position() const { return m_position; }
    const FixTemplateKey &activeTemplateKey() const { return m_activeTemplateKey; }
    qint32 activeTemplateClass() const { return m_activeTemplateClass; }
    quint32 rootNodeId() const { return m_usage.selection.rootNodeId; }
    quint8 currentPort() const { return m_usage.selection.currentPort; }
    const FixTemplateKey &portTemplateKey() const { return m_portTemplateKey; }
    bool portExhausted() const { return m_portExhausted; }
    bool isGhostVisible() const;
    QGraphicsRectItem *ghost() const { return m_ghost; }
    AssociationCanvasItem *ghostItem() const { return m_ghost; }
    QString toolTipText() const;
    bool isGhostLinkVisible() const { return m_ghostLinkVisible; }
    QPointF ghostLinkStart() const { return m_ghostLinkStart; }
    QPointF ghostLinkEnd() const { return m_ghostLinkEnd; }
    const RootNodePortUsage &portUsage() const { return m_usage; }
    ArrayTool *arrayTool() const { return m_arrayTool; }
    QAction *joinAction() const { return m_joinAction; }
    QAction *previousPortAction() const { return m_previousPortAction; }
    QAction *nextPortAction() const { return m_nextPortAction; }
    QAction *finishAction() const { return m_finishAction; }

public slots:
    void setNewFixtureRotation(double rotation);
    void offsetNewFixtureRotation(int steps);
    void updateRotationValue(int id, const QVariant &value);
    bool selectNextPort();
    bool selectPreviousPort();
    void commitArrayTool();
    void discardArrayTool();
    void onArrayCountChanged(uint count);
    void onArrayToolTopologyChanged();
    void setActiveFixtureTemplateKey(const FixTemplateKey &key);
    void enteredAddOfflineFixtureState();
    void exitedAddOfflineFixtureState();
    void exitedAddOnlineFixtureState();
    void enteredAssociateFixtureState();
    void exitedAssociateFixtureState();
    void onAssociationProgress(size_t indexInBlock);
    void endAddOfflineFixtures();
    void filterPropertyWidgetSignals(const QList<PropertyId> &oldIds, const QList<PropertyId> &newIds);
    void filterPropertyWidgetSignal(int id);
    void joinFixtures();
    void refreshGhostLinkVisible();

signals:
    void fixtureTemplateChanged(const FixTemplateKey &key);
    void fixtureTemplateFilterChanged();
    void newFixtureRotationChanged(double rotation);
    void ghostLinkChanged();
    // The interface state machine's events the painter sends (the state machine posts them).
    void cancelTaskRequested();
    void addOfflineFixturesRequested();
    // The two boxes the painter shows on the main window, with their translated title and text:
    // a question whether to import packs (no sub-fixture of the root node is in the library; Ok
    // opens the fixture library) and the information that every port is full.
    void importPacksQuestionRequested(const QString &title, const QString &text);
    void informationRequested(const QString &title, const QString &text);
    void finishDrawArrayRequested();
    void startDrawArrayRequested(bool gridOnly);
    // Ok to the question whether to import packs: the main window opens the fixture library.
    void fixtureLibraryRequested();

private:
    void createActions();
    void recordFixture(quint32 id);
    void setPortTemplate(const FixTemplateKey &key);
    void setArrayModelTemplate(const FixTemplateKey &key);
    // The active template to the array panel's model; none while it is not a template.
    void applyArrayModelTemplate();
    void setRootNodeId(quint32 id);
    void setAssociationRootNode(quint32 id);
    void connectStateMachine(StateMachine *stateMachine);
    void observeState(QState *state, void (FixturePainter::*entered)(), void (FixturePainter::*exited)());
    bool associateArray();
    void readRootNodeTemplate(quint32 fixtureId);
    void selectRootNode(quint32 id);
    bool stepRootNodePort(bool backwards);
    bool selectNextPortOrEnd();
    void rebuildTemplateFilter();
    void setGhostTemplate(const FixTemplateKey &key);
    void updateGhostVisibility();
    void updateToolTipPlacement();
    void updateGhostLinkStart(quint8 port);
    void setGhostLinkStart(const QPointF &point);
    void setGhostLinkEnd(const QPointF &point);
    void updateArrayLimit();
    void updateArrayLink();
    void finishArray();
    void endAdding();
    bool commitOfflineArray(ArrayTopology topology);
    FixtureArrayProperties arrayProperties() const;
    RootNodePortUsage::JoinTarget joinTarget(quint8 port) const;
    RootNodePortUsage::JoinTarget createJoinTarget() const;
    bool adding() const { return m_mode == PainterMode::AddFromLibrary || m_mode == PainterMode::AddSubFixtures; }
    bool portSelected() const { return m_usage.selection.currentPort != NoPort; }
    bool arrayDrawn() const { return m_arrayTool != nullptr; }
    void syncArraySelection();
    QPointF ghostCentre() const;

    AbstractPropertyModel *m_arrayModel;
    AssociationTool *m_associationTool = nullptr;
    StateMachine *m_stateMachine = nullptr;
    PropertyWidgetList *m_propertyWidgetList = nullptr;
    std::unique_ptr<FixturePainterProject> m_project;
    RootNodePortUsage m_usage;
    FixTemplateKey m_libraryTemplateKey;
    qint32 m_libraryTemplateClass = 0;
    FixTemplateKey m_portTemplateKey;
    quint32 m_rootNodeTemplateId = NoFixture;
    std::map<FixTemplateKey, qint32> m_subDeviceMap;
    std::set<FixTemplateKey> m_templateFilter;
    FixTemplateKey m_activeTemplateKey;
    qint32 m_activeTemplateClass = 0;
    PainterTemplate m_ghostTemplate;
    double m_pixelPitch = 1.0;
    QPointF m_halfPitch;
    QGraphicsItem *m_layerItem = nullptr;
    quint32 m_layerObjectId = 0xFFFFFFFF;
    bool m_rearView = false;
    bool m_cursorOnCanvas = false;
    AssociationCanvasScene *m_canvasScene = nullptr;
    PlainCanvasFixture *m_ghost = nullptr;
    QGraphicsSimpleTextItem *m_toolTip = nullptr;
    int m_toolTipPlacement = 0;
    bool m_ghostWanted = false;
    bool m_ghostShown = false;
    QPointF m_position;
    double m_rotation = 0.0;
    qint32 m_rotationSupport = 2;
    bool m_ghostLinkVisible = false;
    QPointF m_ghostLinkStart;
    QPointF m_ghostLinkEnd;
    QPointF m_savedLinkStart;
    QPointer<ArrayTool> m_arrayTool;
    bool m_subFixtureMode = false;
    bool m_portExhausted = false;
    PainterMode m_mode = PainterMode::Idle;
    // The association tool's count of begun strings when the associating state was entered.
    quint64 m_enteredBeganCount = 0;
    QAction *m_joinAction = nullptr;
    QAction *m_previousPortAction = nullptr;
    QAction *m_nextPortAction = nullptr;
    QAction *m_finishAction = nullptr;
};
