#pragma once
// The one owner of the canvas view's zoom level (whole percent, 100 maps one canvas pixel to one
// screen pixel) and of the scene point at the view's centre. The canvas view follows its signals,
// the navigator drives it, and the main widget puts its actions into the canvas tool bar. It owns
// "Zoom In", "Zoom Out", "Zoom 1:1" and "Scroll Drag".
//
// Invariant: after every public call minimumZoom() <= zoomLevel() <= maximumZoom() while the
// range is not inverted; with an inverted range the level is the minimum.
//
// Main thread only.

#include <QObject>
#include <QPointF>

class QAction;

class CanvasTransformController : public QObject
{
    Q_OBJECT

public:
    // What caused a zoom change; travels with the change to the view.
    enum class ZoomOperation : int {
        Set = 0, // setZoomLevel without an operation (fit, selection, restore, slider)
        Step = 1, // zoomBy (Ctrl + wheel)
        In = 2, // the "Zoom In" action
        Out = 3, // the "Zoom Out" action
        OneToOne = 4, // the "Zoom 1:1" action
    };
    Q_ENUM(ZoomOperation)

    // Creates the actions; the zoom actions stay disabled until setEnabled(true).
    explicit CanvasTransformController(QObject *parent = nullptr);

    void setEnabled(bool enabled);
    // Stores both bounds and re-clamps the current level to them.
    void setZoomRange(uint minimum, uint maximum);
    void setZoomStep(uint step);
    void setZoomLevel(uint level, ZoomOperation operation = ZoomOperation::Set);
    // Changes the level by steps times the zoom step (saturating, never wrapping).
    void zoomBy(int steps);
    void setCenter(const QPointF &point);

    bool isEnabled() const { return m_enabled; }
    uint zoomLevel() const { return m_zoomLevel; }
    uint minimumZoom() const { return m_minimumZoom; }
    uint maximumZoom() const { return m_maximumZoom; }
    uint zoomStep() const { return m_zoomStep; }
    QPointF center() const { return m_center; }

    QAction *zoomInAction() const { return m_zoomInAction; }
    QAction *zoomOutAction() const { return m_zoomOutAction; }
    QAction *zoomOneToOneAction() const { return m_zoomOneToOneAction; }
    QAction *scrollDragAction() const { return m_scrollDragAction; }

    // Re-sets the action texts and tool tips in the current language.
    void retranslate();

public slots:
    void zoomIn();
    void zoomOut();
    void zoomOneToOne();

signals:
    // A zoom change emits the one-argument form first (the navigator's), then the two-argument
    // form (the view's).
    void zoomLevelChanged(uint percent);
    void zoomLevelChanged(uint percent, CanvasTransformController::ZoomOperation operation);
    void centerChanged(const QPointF &center);

private:
    void updateActions();

    bool m_enabled = false;
    uint m_zoomLevel = 100;
    uint m_minimumZoom = 20;
    uint m_maximumZoom = 400;
    uint m_zoomStep = 3;
    QPointF m_center;
    QAction *m_zoomInAction = nullptr;
    QAction *m_zoomOutAction = nullptr;
    QAction *m_zoomOneToOneAction = nullptr;
    QAction *m_scrollDragAction = nullptr;
};
