/*
 * Keeps a ready-drawn image, so that painting only copies it. A new histogram, view mode, scale or
 * size goes through render, which redraws the image at once if the widget is visible and otherwise
 * leaves a flag for showEvent. The setters then call update to have the result painted.
 */
#include "vortan_widgets/HistogramWidget.h"

#include "hardware/HistogramData.h"
#include "zentavo_objects/IconFiles.h"

#include <QPainter>
#include <QResizeEvent>

HistogramWidget::HistogramWidget(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

HistogramWidget::~HistogramWidget() = default;

QSize HistogramWidget::sizeHint() const
{
    // The height has room for the parade: at a scale of 1, three bands of 32 and two gaps of 2
    // make 100.
    return QSize(int(dpiScaled(256)), int(dpiScaled(96)) + int(dpiScaled(4)));
}

QSize HistogramWidget::minimumSizeHint() const
{
    return sizeHint();
}

void HistogramWidget::setHistogram(const std::shared_ptr<const HistogramData> &histogram)
{
    m_histogram = histogram;
    render(size());
    update();
}

void HistogramWidget::clearHistogram()
{
    m_histogram.reset();
    // A null image makes paintEvent fill the widget with black.
    m_image = QImage();
    update();
}

void HistogramWidget::setViewMode(int mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    render(size());
    update();
}

void HistogramWidget::setScale(int scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    render(size());
    update();
}

void HistogramWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(0, 0, m_image);
}

void HistogramWidget::resizeEvent(QResizeEvent *event)
{
    if (event->size() != event->oldSize())
        render(event->size());
    QWidget::resizeEvent(event);
}

void HistogramWidget::showEvent(QShowEvent *event)
{
    // Qt already reports the widget as visible here, so render does not postpone the work again.
    if (m_renderPending)
        render(size());
    QWidget::showEvent(event);
}

void HistogramWidget::render(const QSize &size)
{
    // However many changes arrive while hidden, they cost one drawing, made from the latest state.
    if (!isVisible()) {
        m_renderPending = true;
        return;
    }
    m_renderPending = false;
    // Remade when either side changes: the bars of the full-height views follow the image's
    // height, and an image kept at an old height would be drawn short or cut.
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_ARGB32);
        if (m_image.isNull())
            return;
    }
    // The bars are ORed into the pixels, so the previous drawing must be wiped first.
    m_image.fill(0xFF000000);
    if (m_histogram)
        HistogramDrawing::draw(m_image, *m_histogram, m_viewMode, m_scale, int(dpiScaled(32)), int(dpiScaled(2)));
}
