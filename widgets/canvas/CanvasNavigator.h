#pragma once
// The overview of the canvas navigator: the whole canvas in miniature through the navigator
// scene, at a scale (canvas pixels per overview pixel) kept between limits taken from the canvas
// size and the space the canvas view leaves for it. Main thread.

#include <QGraphicsView>
#include <QSize>

class CanvasNavigatorScene;
class QAction;

class CanvasNavigatorView : public QGraphicsView
{
public:
    explicit CanvasNavigatorView(QWidget *parent = nullptr);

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
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitScene();

    QSize m_canvasSize{-1, -1};
    QSize m_availableSize{-1, -1};
    bool m_mirrored = false;
    double m_scale = 10.0;
    double m_maxScale = 10.0;
    double m_minScale = 5.0;
};

// The navigator panel around the overview. Only its process-wide toggle action is here yet.
class CanvasNavigator
{
public:
    // The process-wide action that shows and hides the navigator; null before any navigator exists.
    static QAction *toggleAction();
    static void setToggleAction(QAction *action);
};
