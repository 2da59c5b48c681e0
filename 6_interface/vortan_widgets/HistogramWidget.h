#pragma once
// The histogram of a video input (the luma histogram, one colour channel, the three colour
// channels stacked as a parade, or the three overlaid), linear or logarithmic, drawn into an image
// of the widget's size whenever the histogram, the view, the scale or the size changes. A change
// while the widget is hidden is drawn when it is shown next. Without a histogram, and after
// clearHistogram, the widget is black. 256 by 100 at a standard density (dpiScaled), expanding
// horizontally, fixed vertically. The parade's bands are dpiScaled(32) high with gaps of
// dpiScaled(2). Main thread only.

#include "vortan_widgets/HistogramDrawing.h"

#include <QImage>
#include <QWidget>

#include <memory>

struct HistogramData;

class HistogramWidget : public QWidget
{
public:
    enum ViewMode {
        Luma = HistogramDrawing::Luma,
        Red = HistogramDrawing::Red,
        Green = HistogramDrawing::Green,
        Blue = HistogramDrawing::Blue,
        RgbParade = HistogramDrawing::RgbParade,
        RgbOverlaid = HistogramDrawing::RgbOverlaid,
    };
    enum Scale { Linear = HistogramDrawing::Linear, Logarithmic = HistogramDrawing::Logarithmic };

    explicit HistogramWidget(QWidget *parent = nullptr);
    ~HistogramWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Null: none (the widget is black).
    void setHistogram(const std::shared_ptr<const HistogramData> &histogram);
    std::shared_ptr<const HistogramData> histogram() const { return m_histogram; }
    void clearHistogram();

    // A ViewMode; another value draws nothing.
    void setViewMode(int mode);
    int viewMode() const { return m_viewMode; }
    // A Scale.
    void setScale(int scale);
    int scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render(const QSize &size);

    std::shared_ptr<const HistogramData> m_histogram;
    int m_viewMode = Luma;
    int m_scale = Logarithmic;
    QImage m_image;
    bool m_renderPending = false;
};
