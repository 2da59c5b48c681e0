#pragma once
// A strip that edits one colour component: a gradient shows what the reference colour becomes
// across the component's range, two triangles mark the level (none at level -1). Presses and
// drags with the left button set the level from the position (a vertical slider has 1 at the top);
// a wheel notch moves it by one step of the bit depth. Components above 0xFFFF are the caller's,
// with the caller's gradient. Main thread only.

#include "vortan_widgets/ColourComponent.h"

#include <QColor>
#include <QGradientStops>
#include <QWidget>

#include <cstdint>

class ColourSlider : public QWidget
{
    Q_OBJECT

public:
    ColourSlider(ColourComponent::Component component, Qt::Orientation orientation, QWidget *parent = nullptr);
    explicit ColourSlider(QWidget *parent = nullptr);

    ColourComponent::Component component() const { return m_component; }
    void setComponent(ColourComponent::Component component);
    uint8_t bitDepth() const { return m_bitDepth; }
    // Only the wheel step follows it: no repaint.
    void setBitDepth(uint8_t bits) { m_bitDepth = bits; }
    float level() const { return m_level; }
    void setLevel(ColourLevel level);
    void clearLevel();
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    const QGradientStops &gradientStops() const { return m_stops; }
    void setGradientStops(const QGradientStops &stops);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pressed();
    void released();
    void levelChanged(float level);
    void levelChanged(ColourComponent::Component component, float level);
    void componentChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSize hintFor(double length) const;
    void updateGradient();
    void setLevelFromPosition(const QPointF &position);
    void storeAndReport(float level);

    ColourComponent::Component m_component = ColourComponent::None;
    uint8_t m_bitDepth = 8;
    float m_level = -1.0f;
    Qt::Orientation m_orientation = Qt::Vertical;
    QColor m_colour;
    QGradientStops m_stops;
};
