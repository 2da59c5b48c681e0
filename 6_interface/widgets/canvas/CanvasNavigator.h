#pragma once
// The overview of the canvas navigator: the whole canvas in miniature through the navigator
// scene, at a scale (canvas pixels per overview pixel) kept between limits taken from the canvas
// size and the space the canvas view leaves for it. A click or a drag in it centres the canvas
// view on that point and Ctrl with the wheel zooms, through the canvas view's zoom controller.
// Main thread.

#include "widgets/canvas/CanvasTransformController.h"

#include <QGraphicsView>
#include <QPointer>
#include <QSize>
#include <QWidget>

class CanvasNavigatorScene;
class QAction;
class QToolButton;
class VortanSlider;

class CanvasNavigatorView : public QGraphicsView
{
public:
    explicit CanvasNavigatorView(QWidget *parent = nullptr);

    // The zoom and centre the overview changes; not owned, null (or deleted) changes nothing.
    void setController(CanvasTransformController *controller);
    CanvasTransformController *controller() const { return m_controller; }
    // With a scene, shows it fitted into the view; null removes it. The navigator's toggle action
    // is enabled exactly while the view has a scene (and unchecked when it is removed).
    void setNavigatorScene(CanvasNavigatorScene *scene);
    // Passes the canvas view's visible area (scene coordinates) to the scene; nothing without one.
    void showVisibleRect(const QRectF &rect);
    // Shown mirrored left to right in the rear-edit display mode (1).
    void setMirrored(int displayMode);
    bool isMirrored() const { return m_mirrored; }

    void setCanvasSize(const QSize &size);
    void setAvailableSize(const QSize &size);
    QSize canvasSize() const { return m_canvasSize; }
    // Takes the project's canvas resolution.
    void updateFromProject();

    // Negative asks for the smallest overview; the limits clamp it.
    void setScale(double scale);
    double scale() const { return m_scale; }
    double maxScale() const { return m_maxScale; }
    double minScale() const { return m_minScale; }
    void recomputeScaleLimits();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    int widthForHeight(int height) const;

    static constexpr int minimumSide = 48;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitScene();
    // Centres the canvas on the scene point under the viewport position.
    void centreOn(const QPointF &viewportPosition);

    QPointer<CanvasTransformController> m_controller;
    QSize m_canvasSize{-1, -1};
    QSize m_availableSize{-1, -1};
    bool m_mirrored = false;
    double m_scale = 10.0;
    double m_maxScale = 10.0;
    double m_minScale = 5.0;
};

// The navigator panel: the overview above a zoom row (zoom out, zoom slider, zoom in), floating
// over a corner of the canvas view, which owns it. Its free edges (those away from the docked
// corner) resize it by changing the overview's scale. Main thread.
class CanvasNavigator : public QWidget
{
    Q_OBJECT

public:
    // Edge flags; a corner is the sum of its two edges.
    enum Edge { Top = 1, Left = 2, Bottom = 4, Right = 8 };

    explicit CanvasNavigator(QWidget *parent = nullptr);
    ~CanvasNavigator() override;

    // The process-wide action that shows and hides the navigator; null before any navigator exists.
    static QAction *toggleAction();
    static void setToggleAction(QAction *action);

    // Binds the zoom row and the overview to the canvas view's zoom controller (null unbinds); a
    // controller deleted while bound is unbound.
    void setController(CanvasTransformController *controller);
    CanvasTransformController *controller() const { return m_controller; }
    void setScene(CanvasNavigatorScene *scene);
    void setMirrored(int displayMode);
    void setAvailableSize(const QSize &size);
    void setCanvasSize(const QSize &size);
    void updateFromProject();
    void showVisibleRect(const QRectF &rect);
    void retranslate();

    CanvasNavigatorView *view() const { return m_view; }
    VortanSlider *zoomSlider() const { return m_zoomSlider; }
    QToolButton *zoomOutButton() const { return m_zoomOutButton; }
    QToolButton *zoomInButton() const { return m_zoomInButton; }
    qint32 grabEdge() const { return m_grabEdge; }
    bool isResizing() const { return m_pressed != 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The docked corner of the canvas view, written by it: 3, 6, 9 or 12.
    qint32 corner = Bottom | Right;

public slots:
    // Asks the controller for the zoom level (percent); nothing without one.
    void setZoomLevel(int level);
    // Sets the slider to the controller's zoom level without echoing it back.
    void onZoomLevelChange(uint level);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qint32 hoverZone(const QPoint &position) const;
    double scaleForDrag(const QPoint &globalPosition) const;
    QSize panelSize(const QSize &viewSize) const;
    // The zoom row of no controller.
    void showUnbound();

    qint32 m_pressed = 0;
    QPointer<CanvasTransformController> m_controller;
    qint32 m_grabEdge = 0;
    qint32 m_grabOffsetX = 0;
    qint32 m_grabOffsetY = 0;
    CanvasNavigatorView *m_view = nullptr;
    QToolButton *m_zoomOutButton = nullptr;
    QToolButton *m_zoomInButton = nullptr;
    VortanSlider *m_zoomSlider = nullptr;
};
