#pragma once
// The coordinate values along the axes of the chromaticity chart, upright in the mirrored view and
// denser as the chart zooms in. Interface thread.

#include <QGraphicsItem>
#include <QVector>

namespace XYPickerDetail {

// The hundredths i (0 ... trunc(largest / 0.01)) labelled at a zoom: none at 0.5 or below, every
// tenth, also every fifth from 4 up to 16, every second from 16 on.
QVector<int> labelledHundredths(double zoom, double largest);

class Labels : public QGraphicsItem
{
public:
    // The x axis (0 ... 0.8) or, with yAxis, the y axis (0 ... 0.9).
    explicit Labels(bool yAxis);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF m_bounds;
    double m_largest;
};

class XAxisLabels : public Labels
{
public:
    XAxisLabels();
    ~XAxisLabels() override;
};

class YAxisLabels : public Labels
{
public:
    YAxisLabels();
    ~YAxisLabels() override;
};

} // namespace XYPickerDetail
