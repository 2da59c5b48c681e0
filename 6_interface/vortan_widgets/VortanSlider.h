#pragma once
// A QSlider with snap values: marked values to which the handle jumps when it is pressed or
// dragged within dpiScaled(5) pixels of their mark, unless Alt is held. Each mark is a thin line
// across the slider under the handle's path; a double click on the handle returns a slider with
// exactly one snap value to it; hovering a mark shows the tool tip that snapToolTip gives for its
// label. In the no-value mode no handle is drawn until the user picks a value. Main thread only.

#include <QSlider>
#include <QVariant>

#include <functional>
#include <vector>

class QStyleOptionSlider;

class VortanSlider : public QSlider
{
    Q_OBJECT

public:
    explicit VortanSlider(QWidget *parent = nullptr);
    ~VortanSlider() override;

    // An existing value only gets the new label.
    void addSnapValue(int value, const QVariant &label);
    // The one snap value, labelled with the value itself.
    void setDefaultValue(int value);
    void clearSnapValues();
    void removeSnapValues(const QVariant &label);
    // The smallest snap value, when there is one.
    void resetToDefaultValue();

    bool noValueMode() const { return m_noValueMode; }
    // On: tracking off and the position moved off the value, so that the next press and release
    // commits a value, which ends the mode.
    void setNoValue(bool on);
    void showNoValue();

    // The tool tip of a mark from its label; an empty text shows none. Empty at construction.
    void setSnapToolTip(std::function<QString(const QVariant &label)> toolTip);

    void updateStatusTip();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    struct SnapValue
    {
        int value = 0;
        QVariant label;
        bool positionValid = false;
        int pixelPosition = 0;
    };

    struct Span
    {
        int sliderMin = 0;
        int sliderMax = 0;
    };

    Span span(const QStyleOptionSlider &option) const;
    QPoint handleCentreOffset(const QStyleOptionSlider &option) const;
    int pick(const QPoint &point) const;
    void updatePositions();
    void invalidatePositions();
    const SnapValue *snapValueAt(int position);
    int valueAtPixel(int position, bool snap);

    bool m_noValueMode = false;
    int m_pressedControl = 0;
    int m_clickOffset = 0;
    std::vector<SnapValue> m_snapValues;
    std::function<QString(const QVariant &)> m_snapToolTip;
};
