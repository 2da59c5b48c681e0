#pragma once
// The pad that drives the receiver cards' on-screen display of the selected panels: a centre
// button that switches it on and off, four arrows around it that step through the pages and
// subpages, a font button and a button that opens the shortcut list in a popover. Drawn entirely
// from 27 pictures under ":/images/osd/" (87 x 69, or 174 x 138 in their "@2x" files on a dense
// screen) and hit-tested by the geometry derived from their size (osdRegionAt). The keys act too:
// the arrows, "0" to "8", "-" and "=" (an auto-repeated press is swallowed).
//
// Every command goes through the application's PanelOsdController, whose enabled and large-font
// flags the pad draws; property 13 of the bound panel property model (display on on every selected
// panel) sets the enabled flag. Main thread only.

#include "pipeline_tiles/AbstractPropertyView.h"
#include "vortan_widgets/PopoverHandle.h"

#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <array>

class PanelOsdController;
class PanelOsdShortcutsWidget;

enum class OsdRegion { None = 0, Centre = 1, Up = 2, Right = 3, Down = 4, Left = 5, Font = 6, Jump = 7 };

// The region of the pad under a point, for pictures of the size (all pictures of a pad share it).
OsdRegion osdRegionAt(const QSize &pictureSize, const QPoint &point);

class PanelOsdControlWidget : public AbstractPropertyView<QWidget>
{
    Q_OBJECT

public:
    // The property of the panel property model that tells whether the display is on.
    static constexpr int OsdEnabledProperty = 13;
    static constexpr int ToolTipDurationMs = 1500;

    // The controller is not owned and outlives the pad.
    explicit PanelOsdControlWidget(PanelOsdController &controller, QWidget *parent = nullptr);
    ~PanelOsdControlWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    OsdRegion region() const { return m_region; }
    bool isPressed() const { return m_pressed; }
    PanelOsdShortcutsWidget *shortcutsWidget() const { return m_shortcuts; }
    bool isShortcutsPopoverOpen() const { return m_popover.isOpen(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;

private:
    enum Picture {
        Focus,
        Off,
        OffMouseover,
        OffPressed,
        OnCentre,
        OnCentreMouseover,
        OnCentrePressed,
        OnDown,
        OnDownMouseover,
        OnDownPressed,
        OnFont,
        OnFontMouseover,
        OnFontPressed,
        OnFontLarge,
        OnFontSmall,
        OnJump,
        OnJumpMouseover,
        OnJumpPressed,
        OnLeft,
        OnLeftMouseover,
        OnLeftPressed,
        OnRight,
        OnRightMouseover,
        OnRightPressed,
        OnUp,
        OnUpMouseover,
        OnUpPressed,
        PictureCount
    };

    void toggleShortcuts();
    QString regionToolTip(OsdRegion region) const;

    PanelOsdController &m_controller;
    OsdRegion m_region = OsdRegion::None;
    std::array<QPixmap, PictureCount> m_pictures;
    bool m_pressed = false;
    // The pointer is over the pad.
    bool m_hovered = false;
    PanelOsdShortcutsWidget *m_shortcuts;
    PopoverHandle m_popover;
};
