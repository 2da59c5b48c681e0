/*
 * Extends a tool button with a corner tab and its own mouse signals. The setters store state and
 * schedule a repaint; painting and the public rectangle getters both take their geometry from one
 * layout function, so they agree as long as the font is the same. The mouse handlers replace the
 * base handlers instead of calling them, which keeps the normal click handling of the button out
 * of play.
 */
#include "widgets/labels/CornerIndicatorButton.h"

#include "appengine/drawing/DrawingUtilities.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CornerIndicatorButton::CornerIndicatorButton(QWidget *parent) : QToolButton(parent) { }

void CornerIndicatorButton::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

void CornerIndicatorButton::setIndicatorHidden(int hidden)
{
    m_indicatorHidden = hidden;
    update();
}

void CornerIndicatorButton::setCornerText(const QString &text)
{
    if (text == m_cornerText)
        return;
    m_cornerText = text;
    update();
}

// Computes the geometry afresh on each call from the font, text, icon size and button width, so
// nothing cached can go stale.
CornerIndicatorButton::TabLayout CornerIndicatorButton::tabLayout(const QFont &font) const
{
    // Zero initialisation matters: without a text, textHeight and ascent stay 0 and the LED alone
    // sets the content height.
    TabLayout layout{};
    layout.ledSize = int(dpiScaled(12));
    int textWidth = 0;
    if (!m_cornerText.isEmpty()) {
        const QFontMetrics metrics(font);
        textWidth = metrics.horizontalAdvance(m_cornerText);
        layout.textHeight = metrics.height();
        layout.ascent = metrics.ascent();
    }
    layout.pad = int(dpiScaled(m_cornerText.isEmpty() ? 2 : 6));
    layout.contentHeight = std::max(layout.ledSize, layout.textHeight);
    const int height = layout.contentHeight + int(dpiScaled(2));
    const int width = layout.ledSize + textWidth + layout.pad;
    const int iconWidth = iconSize().width();
    // The icon counts as horizontally centred, and the tab ends at its right edge. With a button
    // 60 wide, an icon 40 wide and a tab 14 wide, x0 is 40 + 10 - 14 = 36, and 36 + 14 = 50 is
    // where the icon ends.
    const int x0 = iconWidth + (this->width() - iconWidth) / 2 - width;
    layout.tab = QRect(x0, 3, width, height);
    return layout;
}

QRect CornerIndicatorButton::cornerTabRect() const
{
    return tabLayout(font()).tab;
}

QRect CornerIndicatorButton::ledRectOf(const TabLayout &layout)
{
    // Right-aligned in the tab, centred in the content height.
    const QRect &tab = layout.tab;
    return QRect(tab.left() + tab.width() - layout.ledSize, tab.top() + layout.contentHeight / 2 - layout.ledSize / 2,
                 layout.ledSize, layout.ledSize);
}

QRect CornerIndicatorButton::ledRect() const
{
    return ledRectOf(tabLayout(font()));
}

void CornerIndicatorButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hitButton(event->localPos().toPoint())) {
        setDown(true);
        // Paints the pressed look at once instead of waiting for the event loop.
        repaint();
        event->accept();
    } else {
        event->ignore();
    }
}

void CornerIndicatorButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Comes before the hit test, so the button also pops up when the mouse is released outside it,
    // where no signal follows.
    setDown(false);
    if (event->button() == Qt::LeftButton && hitButton(event->localPos().toPoint())) {
        emit singleClicked();
        event->accept();
    } else {
        event->ignore();
    }
}

// Qt sends this event in place of the second press, so the button is not set down again; the
// release after it still goes through mouseReleaseEvent.
void CornerIndicatorButton::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}

void CornerIndicatorButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (m_indicatorHidden != 0)
        return;
    QPainter painter(this);
    const TabLayout layout = tabLayout(painter.font());
    const QRect &tab = layout.tab;
    const int x0 = tab.left();
    const int y0 = tab.top();
    const int w = tab.width();
    const int h = tab.height();
    const int r = int(dpiScaled(8));

    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path(QPointF(x0, y0));
    path.lineTo(x0, y0 + h - r);
    // Rounds the lower left corner only: the arc starts at its leftmost point (180 degrees) and
    // runs 90 degrees counter-clockwise to the bottom edge.
    path.arcTo(QRectF(x0, y0 + h - 2 * r, 2 * r, 2 * r), 180, 90);
    path.lineTo(x0 + w, y0 + h);
    path.lineTo(x0 + w, y0);
    path.closeSubpath();
    painter.fillPath(path, QColor(30, 30, 30, 200));

    const QRect led = ledRectOf(layout);
    const QPixmap pixmap(hiDpiFilePath(m_lit ? QStringLiteral(":/images/style/led_white.png")
                                             : QStringLiteral(":/images/style/led_off.png")));
    QRect target(QPoint(0, 0), pixmap.size());
    target.moveCenter(led.center());
    // At the file's own pixel size (a double-resolution file says it is 2 device pixels a point).
    drawPixmap(painter, target.topLeft(), pixmap);

    if (!m_cornerText.isEmpty()) {
        painter.setPen(Qt::white);
        // drawText takes the baseline, hence the added ascent. The text starts after the padding
        // and ends where the LED begins, because the tab width is the sum of the three.
        painter.drawText(QPoint(x0 + layout.pad, y0 + layout.contentHeight / 2 - layout.textHeight / 2 + layout.ascent),
                         m_cornerText);
    }
}
