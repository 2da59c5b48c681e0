#pragma once
// The editing canvas: one graphics scene holding an item per layer, fixture and group of the open
// project, kept current from the archive change sets the application object forwards. It is made
// by the engine's tool set with the engine record and lives as long as the engine; without a
// project it holds no items. Its logic and record live in CanvasScenePrivate. Main thread.

#include "appengine/tools/AssociationCanvas.h"

#include "archive/ArrayChange.h"
#include "archive/ArrayObjectChange.h"

#include <QGraphicsScene>

#include <memory>

struct ZentavoAppEngine;
class CanvasFixture;
class CanvasGroup;
class CanvasLayer;
class CanvasScenePrivate;
class IdChangeSet;
class Panel;
class PanelTopology;
class AbstractPropertyModel;
class FixturePainter;
class FixtureTopology;
class FixtureTopologyCorrectionsTool;
class QAbstractItemModel;
class PlatformDefinition;
class QImage;
class QAction;
class ArrayToolPropertyModel;
class AssociationTool;
class CanvasActiveArea;
class EditTopologyTool;
class StateMachine;
class VideoFrameEyeDropper;

namespace Archive {
class ObjectChangeSignal;
}

namespace ErrorModels {
class CombinedPanelErrorModel;
}

class CanvasScene : public QGraphicsScene, public AssociationCanvasScene
{
    Q_OBJECT

public:
    explicit CanvasScene(const ZentavoAppEngine &engine);
    ~CanvasScene() override;
    CanvasScene(const CanvasScene &) = delete;
    CanvasScene &operator=(const CanvasScene &) = delete;

    const ZentavoAppEngine &engine() const;
    CanvasScenePrivate &record() { return *d; }
    const CanvasScenePrivate &record() const { return *d; }

    // The platform's rotation support reaches the rotate tool; null keeps the current one.
    virtual void setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant);
    // Of the current hardware model's configuration: its layer model (property 0 is the layer new
    // fixtures go to) and its panel list, which feeds the fixtures' heat map. Either may be null.
    void setPlatformConfiguration(AbstractPropertyModel *layerModel, QAbstractItemModel *panelList);
    // The engine's tools the canvas modes use (any may be null): the canvas hangs its child states
    // under the machine's mode states, starts the topology tool in its topology mode and resets the
    // array counts when placing ends.
    void attachTools(StateMachine *machine, EditTopologyTool *topologyTool, ArrayToolPropertyModel *arrayModel,
                     CanvasActiveArea *activeArea);
    // The project's wiring, which double clicks and Tab walk (may be null); it must outlive the
    // scene or be detached.
    void setFixtureTopology(const FixtureTopology *topology);
    // The painter placing fixtures, given the current layer's item whenever that changes.
    void setFixturePainter(FixturePainter *painter);
    // The eye dropper, whose frame the colour picker shows, and the association tool, whose links
    // are painted over the items; either may be null. Both must outlive the scene or be detached.
    void attachOverlayTools(VideoFrameEyeDropper *dropper, AssociationTool *association);
    // The topology check whose findings mark links as wrong while "Show Topology Errors" is on
    // (may be null); it must outlive the scene or be detached.
    void attachTopologyCorrections(FixtureTopologyCorrectionsTool *tool);
    // The video preview frame, kept (as a copy) and shown in the video display modes (2, 3 and 4);
    // a frame that comes in another display mode is dropped.
    virtual void setVideoFrame(const QImage &frame);
    // The project's VideoModeState changed: its blackout (and, on platforms that do not keep video
    // while frozen, its freeze) blanks the canvas video. A change without that object unblanks.
    void handleVideoModeStateChange(const Archive::ObjectChangeSignal &change);
    // The items of the open project: every layer, fixture and group.
    void reload();
    // The project's background image data object changed (old, new): new bytes are decoded.
    void onBackgroundImageChanged(const Archive::ConstObjectPtr &oldImage, const Archive::ConstObjectPtr &newImage);
    // The canvas properties changed (old, new): applied, and a new background scale or position
    // places the image again.
    void onCanvasPropertiesChanged(const Archive::ConstObjectPtr &oldProperties,
                                   const Archive::ConstObjectPtr &newProperties);
    // Drops the scene's project content, its background and its frame image (the project closed).
    virtual void projectClosed();
    // Shows the current status tip again in the interface language.
    virtual void retranslate();

    void handleFixtureChanges(const Archive::ArrayChangeSet &changes);
    void handleGroupChanges(const Archive::ArrayChangeSet &changes);
    void handleLayerChanges(const Archive::ArrayChangeSet &changes);
    // The current preset object changed (old, new; either may be missing).
    void handleCurrentPresetChange(const Archive::ConstObjectPtr &oldPreset, const Archive::ConstObjectPtr &preset);
    // The live-control profile changed: its enabled flag decides whether live-controlled groups
    // may be dragged or nudged.
    void handleLiveControlProfileChange(const Archive::ObjectChangeSignal &change);

    // The selection manager's selectionChanged, forwarded.
    void handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected);
    // Where the panel states come from: the configuration's combined panel error model (null: no
    // configuration, error bits left alone) and the panel topology. Neither is owned.
    void setPanelStateSources(ErrorModels::CombinedPanelErrorModel *errorModel, PanelTopology *topology);
    // Changed panels (old, new): a new raw "Test Pattern" value updates the identify state.
    void handlePanelChanges(const Archive::ArrayChange<Panel> &changes);
    // ConfiguredFixtures changed (old, new; either may be missing): fixtures gain or lose their
    // panel's online, error and identify states.
    void handleConfiguredFixturesChange(const Archive::ConstObjectPtr &oldObject,
                                        const Archive::ConstObjectPtr &newObject);
    // Display modes and the Mirel mode glue (CanvasSceneModes.cpp).
    // The display mode (0 to 5 from the view; 6 and 7 are the Mirel and colour picker modes);
    // returns the mode before.
    int setDisplayMode(int mode);
    // The work area's "Select All" action, disabled in the display modes without fixtures.
    void setSelectAllAction(QAction *action);
    // Whether the view scrolls when a drag nears its edge, by the canvas state.
    bool wantsAutoScroll() const;
    // The Mirel mode tool announces the adjustment mode.
    void notifyMirelModeChange(unsigned mode);
    QObject *mirelModeTool();
    // A remote client connected: the Mirel mode tool stops; it went: the tool's filter goes.
    void onRemoteClientChanged(bool connected);

    CanvasFixture *canvasFixture(qint32 fixtureId) const;
    CanvasGroup *groupItem(quint32 groupId) const;
    CanvasLayer *layerItem(quint32 layerId) const;

    // AssociationCanvasScene
    AssociationCanvasItem *fixtureItem(qint32 fixtureId) const override;
    // A fixture item of no fixture showing the template, for the placing previews.
    AssociationCanvasItem *createFixtureItem(const FixTemplateKey &key, QGraphicsItem *parent) override;

protected:
    // The heat-map repaint; every other timer goes to the base class.
    void timerEvent(QTimerEvent *event) override;
    // Used only while placing or associating fixtures; else ignored, so the view zooms.
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    // Outside the canvas, the canvas, the active area, the background picture, the grid and the
    // video of the video display modes.
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    // The active area's guides, links, tool overlays, rubber bands and the rotation handle.
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    // Mouse, keyboard, context-menu and view input, routed by the canvas state
    // (CanvasSceneInput.cpp).
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::unique_ptr<CanvasScenePrivate> d;
};
