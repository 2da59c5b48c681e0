#pragma once
// The zoomable CIE 1931 xy chromaticity chart: a view of its own XYPickerScene, y growing upwards.
// The wheel zooms around the pointer (1.01^12, about 12.7 %, per notch), a left drag pans a zoomed
// chart, a middle drag zooms to the rectangle drawn, and a chart that shows the whole scene is
// refitted when it is resized. Interface thread.

#include <QGraphicsView>

#include <vector>

class XYPickerScene;

class XYPicker : public QGraphicsView
{
    Q_OBJECT
public:
    explicit XYPicker(QWidget *parent = nullptr);

    XYPickerScene *pickerScene() const { return m_scene; }
    // True when either scroll bar has a range, that is when the chart is zoomed in past the fit.
    bool canScroll() const;

public slots:
    void zoomIn();
    // Halves the scale; a chart that then shows the whole scene is fitted again.
    void zoomOut();
    void zoomToFit();
    // Fits rect grown by margin times its size (half on each side), keeping the aspect ratio.
    void zoomToRect(const QRectF &rect, float margin);
    void zoomToItem(QGraphicsItem *item, float margin);
    // The union of the items' scene rectangles; null entries are skipped, an empty list does nothing.
    void zoomToItems(const std::vector<QGraphicsItem *> &items, float margin);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    XYPickerScene *m_scene = nullptr;
};
