#pragma once
// A colour wheel: hue runs round it clockwise from the top (in turns), saturation outwards from
// the centre; a small circle marks the current hue and saturation (none at hue -1). Dragging with
// the left button picks both; outside the wheel the pointer is moved back onto the rim. The wheel
// image is kept until the widget's side changes. Overlays are not owned. Main thread only.

#include <QPixmap>
#include <QWidget>

#include <optional>
#include <vector>

class HSPickerOverlay;

class HSPicker : public QWidget
{
    Q_OBJECT

public:
    explicit HSPicker(QWidget *parent = nullptr);
    ~HSPicker() override;

    float hue() const { return m_hue; }
    float saturation() const { return m_saturation; }
    int radius() const { return m_radius; }
    // The wheel image as last built (null before the first paint).
    const QPixmap &wheel() const { return m_wheel; }

    virtual void setHueSaturation(std::optional<float> hue, std::optional<float> saturation);
    void clearColour();
    void addOverlay(HSPickerOverlay *overlay);
    void removeOverlay(HSPickerOverlay *overlay);

    // The wheel of a side (an even number of pixels) as drawn, for the cache and its tests.
    static QImage wheelImage(int side);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override { return width; }
    bool hasHeightForWidth() const override { return true; }

signals:
    void colourChanged(float hue, float sat);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // False when a press lies outside the wheel.
    bool handleMouse(QMouseEvent *event, bool press);

    QPixmap m_wheel;
    int m_radius = 0;
    bool m_painting = false;
    bool m_warped = false;
    float m_hue = -1.0f;
    float m_saturation = 0.0f;
    std::vector<HSPickerOverlay *> m_overlays;
};
