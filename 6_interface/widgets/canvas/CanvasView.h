#pragma once
// The graphics view showing the canvas scene: its transform follows the transform controller's
// zoom level and the canvas scale (scene units per canvas pixel), its centre is bound both ways to
// the controller's centre, Space or the "Scroll Drag" action pans it, Ctrl + wheel zooms
// (coalesced over 20 ms), a drag near an edge scrolls it every 50 ms, and each project keeps its
// zoom and centre (GuiState). It also owns the canvas-wide actions ("Zoom To Fit", "Zoom To
// Selection", "Toggle Navigator", the display modes), places the navigator and the heat-map
// legend over itself and fits the visible fixtures while Mirel mode is active. Its logic lives in
// CanvasViewPrivate. Main thread.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/canvas/CanvasDisplayMode.h"

#include <QGraphicsView>

#include <memory>

struct ZentavoAppEngine;
class CanvasNavigator;
class CanvasNavigatorScene;
class CanvasTransformController;
class CanvasViewPrivate;
class StateMachine;
class QActionGroup;

namespace Archive {
class ObjectChangeSignal;
}

class CanvasView : public TranslatableWidget<QGraphicsView, Ui::NoForm>
{
    Q_OBJECT

public:
    CanvasView(ZentavoAppEngine &engine, QWidget *parent = nullptr);
    ~CanvasView() override;
    CanvasView(const CanvasView &) = delete;
    CanvasView &operator=(const CanvasView &) = delete;

    // The engine's tools the view follows (either may be null): it enters and leaves Mirel mode
    // with the machine's Mirel state and hands the navigator scene to the navigator on attach.
    void attachTools(StateMachine *machine, CanvasNavigatorScene *navigatorScene);

    // Attaches the scene (restoring the project's view state) or, with null, detaches it (saving
    // the view state). A controller must be bound before a scene is attached.
    void setCanvasScene(QGraphicsScene *scene);
    void setTransformController(CanvasTransformController *controller);
    // A change of the CanvasProperties object: the new canvas scale and canvas size.
    void onCanvasPropertiesChanged(const Archive::ObjectChangeSignal &change);
    // Called before the canvas scale changes, so the canvas pixel at the centre stays there.
    void rememberCentreForScaleChange();
    // Zooms to the rectangle (scene coordinates) with a margin of 20 pixels.
    void zoomToSceneRect(const QRectF &rect);

    // The navigator (owned from now on; null deletes the current one) and the heat-map legend (a
    // child of the view from now on).
    void setNavigator(CanvasNavigator *navigator);
    void setTemperatureScale(QWidget *scale);
    // Whether the platform shows video on the canvas, and in Low Latency.
    void setPlatformConfiguration(CanvasVideoCapability capability);
    // The project closed: the video modes cannot be chosen.
    void disableVideoDisplayModes();
    // A project was loaded: the video modes by its Low Latency, the navigator's canvas size.
    void refreshFromProject();
    void onVideoPropertiesChanged(const Archive::ObjectChangeSignal &change);

    // The application-wide actions, null before a view exists.
    static QAction *zoomToFitAction();
    static QAction *zoomToSelectionAction();
    static QAction *toggleNavigatorAction();
    static QActionGroup *displayModeGroup();

    CanvasViewPrivate &record() { return *d; }
    const CanvasViewPrivate &record() const { return *d; }

    void retranslate() override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    QSize minimumSizeHint() const override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class CanvasViewPrivate;
    std::unique_ptr<CanvasViewPrivate> d;
};
