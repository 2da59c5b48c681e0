#pragma once
// A translucent overlay over a section of a panel that follows the stack leader: grey at half
// opacity with a faint stacking symbol when it fits, a press of the left button emits clicked
// (other buttons do nothing and go no further). It stands as a sibling above its target (child
// of the target's parent) and follows the target's geometry through a zero-interval timer, so
// any number of moves and resizes in one pass of the event loop give one relayout. It shows only
// while the target is visible, has a parent and the section follows; while active it also
// disables the target exactly while following.
//
// Its creator owns it; it also deletes itself later when the target is destroyed, so holders
// keep it through a guarded pointer. The symbol pixmap of one icon width is shared through
// QPixmapCache. Main thread only.

#include "property_widgets/StackingPropertyWidget.h"

#include <QMargins>
#include <QPixmap>
#include <QPointer>

class QPainter;
class QPainterPath;
class QTimer;

class StackingOverlayWidget : public StackingPropertyWidget
{
    Q_OBJECT

public:
    // The four corners of the outline, the index of setEdgeValue.
    enum Corner { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

    explicit StackingOverlayWidget(QWidget *target);
    ~StackingOverlayWidget() override;

    QWidget *target() const { return m_target; }

    // How far the overlay reaches beyond its computed rectangle, per side.
    void setAnchorMargins(const QMargins &margins);
    QMargins anchorMargins() const { return m_anchorMargins; }
    // Rounding of the corners (the diameter of the arc; 0 or less is a sharp corner).
    void setEdgeValues(double value);
    void setEdgeValue(int corner, double value);
    double edgeValue(int corner) const { return m_corners[corner]; }
    // The stacking symbol's width (its height is three quarters of it) and the margin it keeps
    // from the overlay's edges; a symbol that does not fit is not drawn.
    void setIconWidth(double width);
    double iconWidth() const { return m_iconWidth; }
    void setIconInset(double inset);
    double iconInset() const { return m_iconInset; }
    // While set, the target is enabled exactly when the section does not follow.
    void setOverlayActive(bool active);
    bool isOverlayActive() const { return m_active; }

    void scheduleRelayout();
    void relayout();
    // Follows the target's parent and its stacking state again.
    void reattach();

    // The overlay's rectangle in the target's coordinates; null without a target.
    virtual QRect geometryHint() const;
    virtual void paintOverlay(QPainter *painter, const QRect &rect);

    void setVisible(bool visible) override;

    // The cache key of the symbol pixmap of a width.
    static QString symbolCacheKey(double width);

signals:
    void clicked();

protected:
    void stackingStateChanged(bool following) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPainterPath outline(const QRect &rect) const;
    void drawSymbol(QPainter *painter, const QRect &rect);

    QMargins m_anchorMargins;
    QPixmap m_symbol;
    double m_iconWidth = 0;
    double m_iconInset = 0;
    double m_corners[4] = {0, 0, 0, 0};
    QTimer *m_relayoutTimer;
    QPointer<QWidget> m_target;
    bool m_active = false;
};
