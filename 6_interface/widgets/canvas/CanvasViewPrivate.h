#pragma once
// The record and logic of a CanvasView. Main thread.

#include "widgets/canvas/CanvasDisplayMode.h"
#include "widgets/canvas/CanvasTransformController.h"

#include <QGraphicsView>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

struct ZentavoAppEngine;
class CanvasNavigator;
class CanvasNavigatorScene;
class CanvasProperties;
class CanvasView;
class QAction;
class QActionGroup;
class QGraphicsScene;
class QState;
class StateMachine;

class CanvasViewPrivate : public QObject
{
    Q_OBJECT

public:
    // The navigator's corner: a set of edges.
    enum NavigatorCorner : int { Top = 1, Left = 2, Bottom = 4, Right = 8 };
    static constexpr int zoomMargin = 20;
    // Whole wheel notches beyond this count zoom no further (2^24 x 3 steps cover any range).
    static constexpr int maximumWheelNotches = 24;
    static constexpr int wheelInterval = 20;
    static constexpr int autoScrollInterval = 50;

    CanvasViewPrivate(ZentavoAppEngine &engine, CanvasView &view);
    ~CanvasViewPrivate() override;

    void applyTransform();
    // Applies the transform about the view centre, the anchor restored afterwards.
    void applyTransformAboutCentre();
    // r in canvas pixels; the level stays when r is empty or the viewport is inside the margins.
    void zoomToRect(const QRectF &r, int margin);
    void applyCanvasProperties(const CanvasProperties *properties);
    QPointF viewCentreScenePoint() const;
    void saveViewState();
    void restoreViewState();
    // The view state of the attach, applied again for the viewport's size as it is now.
    void frameAsOpened();
    // A move or zoom of the view that the attach's framing did not make: from now on the view
    // keeps what the operator chose.
    void noteViewChanged();
    // The zoom the coalesced wheel delta asks for.
    void applyWheelDelta();
    void autoScrollTick();
    bool inAutoScrollZone(const QPoint &position) const;
    void updateNavigatorViewRect();
    void setNavigatorCorner(int corner);
    void updateVideoModesEnabled(bool lowLatency);
    void retranslate();
    QAction *modeAction(CanvasDisplayMode mode) const;
    // Hangs the Mirel child state under the machine's Mirel mode state (null: none).
    void attachMirelState(StateMachine *machine);
    void passDisplayModeToScene();

    ZentavoAppEngine &appEngine;
    CanvasView &view;
    QPointer<QGraphicsScene> scene;
    QPointer<CanvasTransformController> controller;
    CanvasNavigatorScene *navigatorScene = nullptr;
    CanvasDisplayMode displayMode = CanvasDisplayMode::Edit;
    bool rear = false;
    double canvasScale = 0.0;
    double inverseScale = 1.0;
    QPointF rememberedCentre;
    bool centrePending = false;
    bool restorePending = false;
    int wheelTimer = -1;
    int wheelDelta = 0;
    bool syncingCentre = false;
    bool applyingCentre = false;
    int autoScrollTimer = -1;
    int autoScrollMargin = 16;
    // Bumped by each attach and detach, so a queued centre of an earlier attach is dropped.
    quint64 attachGeneration = 0;
    // From an attach until the operator moves or zooms the view: the layout settling around the
    // newly opened project (scroll bars, tool bars, the side column) resizes the viewport, and
    // each resize frames the project again for the new size.
    bool keepOpenFraming = false;
    // Set while the view frames itself (restore, resize), whose moves are not the operator's.
    bool framing = false;

    CanvasVideoCapability videoCapability = CanvasVideoCapability::None;
    bool videoModesEnabled = false;
    CanvasNavigator *navigator = nullptr;
    int navigatorCorner = Bottom | Right;
    QPointer<QWidget> temperatureScale;
    QState *mirelState = nullptr;
    bool mirelModeActive = false;
    uint savedZoom = 0;
    QPointF savedCentre;

    QAction *zoomToFitAction = nullptr;
    QAction *zoomToSelectionAction = nullptr;
    QAction *toggleNavigatorAction = nullptr;
    QActionGroup *modeGroup = nullptr;
    QAction *cornerActions[4] = {};

public slots:
    void zoomToFit();
    void zoomToSelection();
    void zoomToVisibleFixtures();
    void updateZoom(uint level, CanvasTransformController::ZoomOperation operation);
    void setScrollDragEnabled(bool on);
    void updateScroll(QPointF point);
    void setCanvasDisplayMode(QAction *action);
    void setNavigatorGeometry();
    void setNavigatorVisible(bool on);
    void setTemperatureScaleGeometry();
    void setTemperatureScaleVisible(bool on);
    void enteredMirelModeState();
    void exitedMirelModeState();
    void onVisibleLayersChanged();
};
