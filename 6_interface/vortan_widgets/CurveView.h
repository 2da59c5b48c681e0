#pragma once
// Draws the curves of an AbstractCurveModel over the unit square (y upwards) with a grid, and
// edits the control points of the current curve with the mouse: pointing at a point highlights
// it, a press on empty space adds a point and drags it, a press on a point drags it, dragging past
// a neighbour removes the point (dragging back between the neighbours puts it in again) and
// Escape puts the dragged point back. Any mouse button edits. An optional label in a corner shows
// the hovered point's or the pointer's coordinates. Every edit is a call of the model; the view
// redraws when the model signals a change. The model is not owned. Main thread only.

#include "vortan_widgets/AbstractCurveModel.h"

#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

#include <optional>

class CurveView : public QWidget
{
public:
    explicit CurveView(QWidget *parent = nullptr);
    ~CurveView() override;

    AbstractCurveModel *model() const { return m_model; }
    // Null is allowed: only the background and the grid are drawn.
    void setModel(AbstractCurveModel *model);

    int currentCurve() const { return m_currentCurve; }
    // -1 for none. A drag in progress goes on.
    void setCurrentCurve(int index);
    // The index of the highlighted point of the current curve, or -1.
    int hoveredPoint() const { return m_hoveredPoint; }
    bool isDragging() const { return m_dragging; }

    bool isGridVisible() const { return m_gridVisible; }
    void setGridVisible(bool visible);
    bool isLabelVisible() const { return m_labelVisible; }
    void setLabelVisible(bool visible);
    Qt::Corner labelCorner() const { return m_labelCorner; }
    void setLabelCorner(Qt::Corner corner);
    // %1 takes x and %2 y, each with three decimals; "x: %1\ny: %2" by default.
    QString labelFormat() const { return m_labelFormat; }
    void setLabelFormat(const QString &format);
    // The value the label shows, noValue when none.
    QPointF labelValue() const { return m_labelValue; }
    QString labelText(const QPointF &value) const;
    static QPointF noValue() { return QPointF(-1, -1); }

    // The square of the curves: inside the widget by the margin at the left and top and by the
    // margin and one pixel at the right and bottom.
    QRect plotRect() const;
    QPointF toWidget(const QPointF &point) const;
    QPointF toModel(const QPointF &pixel, bool clamped) const;
    // The label's rectangle in its corner of the plot square, inside the style's layout margins.
    QRect labelRect() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // The model's signals.
    void onCurveChanged(unsigned index);
    void onCurveCountChanged();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int margin() const;
    void rebuildScreenPoints(unsigned index);
    void rebuildAllScreenPoints();
    void resetPathCache();
    void updateHoveredPoint(const QPointF &pixel);
    void beginDrag();
    void dragTo(const QPointF &pixel);
    void endDrag(const QPointF &pixel);
    void updateLabel(const QPointF &pixel);
    void setLabelValue(const QPointF &value);
    void updateLabelSize();
    const QVector<QPointF> *currentScreenPoints() const;

    QPointer<AbstractCurveModel> m_model;
    QVector<QVector<QPointF>> m_screenPoints;
    QVector<std::optional<QPainterPath>> m_pathCache;
    int m_currentCurve = -1;
    int m_hoveredPoint = -1;
    bool m_dragging = false;
    bool m_removedWhileDragging = false;
    QPointF m_dragOffset;
    int m_dragMinX = 0;
    int m_dragMaxX = 0;
    QPointF m_dragStartValue;
    bool m_gridVisible = true;
    bool m_labelVisible = false;
    Qt::Corner m_labelCorner = Qt::TopLeftCorner;
    QSize m_labelSize = QSize(-1, -1);
    QString m_labelFormat = QStringLiteral("x: %1\ny: %2");
    QPointF m_labelValue = noValue();
};
