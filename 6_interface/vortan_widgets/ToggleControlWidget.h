#pragma once
// A tool button painted only as the picture of a switch: a push tile or a sliding switch, in its
// on, off or disabled state, centred in the button. Neither text, icon nor frame is drawn; style
// NoToggle draws nothing at all. The size is 40 by 20 at 96 DPI, scaled to the screen. A double
// click toggles once: its second press is ignored. The pictures come from the library's resources
// ("images/style/tile_*.png", with "@2x" files for dense screens). Main thread only.

#include <QPixmap>
#include <QToolButton>

class ToggleControlWidget : public QToolButton
{
public:
    enum ToggleStyle { NoToggle = 0, TileButton = 1, SlideSwitch = 2 };

    ToggleControlWidget(int toggleStyle, QWidget *parent);
    ~ToggleControlWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int toggleStyle() const { return m_toggleStyle; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const int m_toggleStyle;
    QPixmap m_off;
    QPixmap m_disabled;
    QPixmap m_on;
};
