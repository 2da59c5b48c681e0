/*
 * Replaces the window manager's frame with a painted one and handles moving and resizing itself.
 * Hover events record in m_hoverEdges which edges lie under the pointer; a press reads them to
 * choose between resizing, closing and moving; mouse moves then change the geometry until the
 * release sets m_dragMode back to Idle. The hover edges stay frozen during a drag, because the
 * resize goes on reading them. The margins set in the constructor, the size hints, the hit tests
 * and the painting share edgeWidth, m_titleHeight and the icon's place, so these must change
 * together.
 */
#include "widgets/dialogs/ZentavoDialog.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "widgets/style/ZentavoStyle.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFontMetricsF>
#include <QHoverEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

const QColor BodyColour(22, 24, 26);
const QColor FrameColour(32, 64, 128);
const QColor TitleTextColour(224, 224, 224);

bool within(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

ZentavoDialog::ZentavoDialog(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::CustomizeWindowHint), m_titleFont(QStringLiteral("FreeSans"))
{
    ZentavoStyle::instance();
    m_titleFont.setPointSizeF(13.0);
    m_titleFont.setWeight(QFont::Bold);
    m_titleHeight = int(QFontMetricsF(m_titleFont).height() + 4);
    m_closePixmap = pixmapFromFile(QStringLiteral(":/icons/close_16x16.png"), 16);
    m_highlightAnimation = ZentavoStyle::createHighlightAnimation(this);
    // paintEvent works out the body colour from the animation's current value, so each new value
    // needs a repaint.
    connect(m_highlightAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    const int m = edgeWidth();
    // Keeps the layout off the title band and off the strip along the edges that is used for
    // resizing. With a band of 24 and an edge of 4 the contents start 28 pixels down.
    setContentsMargins(m, m_titleHeight + m, m, m);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    // Makes Qt send the hover events from which event() tracks the edges while no button is held.
    setAttribute(Qt::WA_Hover);
}

ZentavoDialog::~ZentavoDialog() = default;

int ZentavoDialog::edgeWidth() const
{
    return int(dpiScaled(4));
}

// Sets or clears the given bits, which may combine several options. The exclusive or of the old
// and new sets holds the bits that changed: with 2 set, adding 1 gives 3, and 2 ^ 3 = 1 is
// CloseButton, so the dialog repaints. HighlightOnShow needs no repaint here, as it takes effect
// at the next show.
void ZentavoDialog::setOption(int bits, bool on)
{
    const int old = m_options;
    m_options = on ? (m_options | bits) : (m_options & ~bits);
    if ((old ^ m_options) & CloseButton)
        update();
}

QRect ZentavoDialog::closeIconRect() const
{
    // The pixmap's size is in device pixels; dividing by its ratio gives widget pixels, so 32 at a
    // ratio of 2 becomes 16. The place must match the one where paintEvent draws the icon, or
    // clicks would miss it.
    const QSize size = m_closePixmap.size() / m_closePixmap.devicePixelRatio();
    const int left = int(width() - dpiScaled(4) - size.width());
    const int top = int((m_titleHeight - size.height()) * 0.5);
    return QRect(left, top, size.width(), size.height());
}

// The height is the layout's plus the title band and both edges; the width is at least that of the
// title text and both edges. With an edge of 4, a band of 24, a title 90 wide and a layout of 60
// by 100 this gives 98 by 132.
QSize ZentavoDialog::minimumSizeHint() const
{
    QSize layoutSize(-1, -1);
    if (layout())
        layoutSize = layout()->minimumSize();
    const int m = edgeWidth();
    const int titleWidth = int(QFontMetricsF(m_titleFont).horizontalAdvance(windowTitle()));
    return QSize(std::max(layoutSize.width(), 2 * m + titleWidth), m_titleHeight + 2 * m + layoutSize.height());
}

QSize ZentavoDialog::sizeHint() const
{
    QSize size = minimumSizeHint();
    if (QApplication::desktop()) {
        const QRect screen = QApplication::desktop()->screenGeometry(this);
        if (screen.height() > 0) {
            // Widens the dialog to the screen's proportions: a height of 132 on a 1920 by 1080
            // screen gives 234, used if it exceeds the minimum width. The cast to double avoids an
            // integer division, and the test above a division by zero.
            const int wide = int(double(screen.width()) / screen.height() * size.height());
            size.setWidth(std::max(size.width(), wide));
        }
    }
    return size;
}

// An edge is hit within m pixels on either side of it, so two edges near a corner combine. For a
// width of 200 and m = 4, x from 195 to 203 is the right edge and x from -4 to 4 the left; the
// point (2, 1) gives LeftEdge | TopEdge = 3 and the diagonal cursor. Opposite edges are never set
// together; in a very small dialog right wins over left and bottom over top.
void ZentavoDialog::updateHoverEdges(const QPoint &position)
{
    const int m = edgeWidth();
    const int x = position.x();
    const int y = position.y();
    const int right = width() - 1;
    const int bottom = height() - 1;
    const bool inHorizontal = within(x, -m, right + m);
    int edges = 0;
    if (within(y, -m, bottom + m)) {
        if (within(x, right - m, right + m))
            edges |= RightEdge;
        else if (within(x, -m, m))
            edges |= LeftEdge;
        if (within(y, bottom - m, bottom + m) && inHorizontal)
            edges |= BottomEdge;
        else if (within(y, -m, m) && inHorizontal)
            edges |= TopEdge;
    }
    m_hoverEdges = edges;
    switch (edges) {
    case TopEdge:
    case BottomEdge:
        setCursor(Qt::SizeVerCursor);
        break;
    case LeftEdge:
    case RightEdge:
        setCursor(Qt::SizeHorCursor);
        break;
    case TopEdge | LeftEdge:
    case BottomEdge | RightEdge:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case TopEdge | RightEdge:
    case BottomEdge | LeftEdge:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

bool ZentavoDialog::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverMove:
        // During a drag the pointer may run ahead of the frame, so the edges chosen at the press
        // must not be worked out again.
        if (m_dragMode == Idle)
            updateHoverEdges(static_cast<QHoverEvent *>(event)->posF().toPoint());
        return true;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        // Forgets the edges once the pointer has left, so that a later press does not start a
        // resize with old ones.
        if (m_dragMode == Idle) {
            m_hoverEdges = 0;
            unsetCursor();
        }
        return true;
    default:
        return QDialog::event(event);
    }
}

void ZentavoDialog::mousePressEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPos();
    const QRect frame = geometry();
    if (m_hoverEdges != 0) {
        // Holds the distance from the dragged edge to the pointer, so the edge does not jump to
        // the pointer on the first move. With the right edge at 499 and a press at 502 the offset
        // is 3, and a move to 512 puts the edge at 509.
        m_pressOffset = QPoint(0, 0);
        m_dragMode = ResizePressed;
        if (m_hoverEdges & LeftEdge)
            m_pressOffset.setX(global.x() - frame.left());
        else if (m_hoverEdges & RightEdge)
            m_pressOffset.setX(global.x() - frame.right());
        if (m_hoverEdges & TopEdge)
            m_pressOffset.setY(global.y() - frame.top());
        else if (m_hoverEdges & BottomEdge)
            m_pressOffset.setY(global.y() - frame.bottom());
        return;
    }
    const QPoint position = event->localPos().toPoint();
    // Tested before the title band, because the icon lies inside it and a click there would
    // otherwise start a move.
    if ((m_options & CloseButton) && closeIconRect().contains(position)) {
        close();
        return;
    }
    if (QRect(0, 0, width(), m_titleHeight).contains(position)) {
        m_dragMode = Moving;
        // The dialog has no system frame, so the position inside it is also the pointer's distance
        // from its top left corner; mouseMoveEvent subtracts it to find the new corner.
        m_pressOffset = position;
    }
}

void ZentavoDialog::mouseReleaseEvent(QMouseEvent *)
{
    m_dragMode = Idle;
}

void ZentavoDialog::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPos();
    switch (m_dragMode) {
    case Moving:
        move(global - m_pressOffset);
        update();
        return;
    // The bounds are taken once, at the first move after the press: the edges opposite the dragged
    // ones stay put, so the bounds hold for the whole drag. This first move then goes on to resize
    // below.
    case ResizePressed: {
        const QRect frame = geometry();
        const QSize minimum = minimumSizeHint();
        m_maxLeft = frame.right() - minimum.width();
        m_maxTop = frame.bottom() - minimum.height();
        m_minRight = frame.left() + minimum.width();
        m_minBottom = frame.top() + minimum.height();
        m_dragMode = Resizing;
        break;
    }
    case Resizing:
        break;
    default:
        return;
    }
    const int x = global.x() - m_pressOffset.x();
    const int y = global.y() - m_pressOffset.y();
    const QRect frame = geometry();
    int left = frame.left();
    int top = frame.top();
    int right = frame.right();
    int bottom = frame.bottom();
    // The dragged edges follow the pointer but stop at their bound, so the opposite edge is not
    // pushed along. Edges not in m_hoverEdges keep their place.
    if (m_hoverEdges & LeftEdge)
        left = std::min(m_maxLeft, x);
    if (m_hoverEdges & RightEdge)
        right = std::max(m_minRight, x);
    if (m_hoverEdges & TopEdge)
        top = std::min(m_maxTop, y);
    if (m_hoverEdges & BottomEdge)
        bottom = std::max(m_minBottom, y);
    // QRect's right and bottom are the last pixels inside, hence the 1 added: 100 to 499 is 400
    // wide.
    resize(right - left + 1, bottom - top + 1);
    // Dragging the right or bottom edge leaves the top left corner in place, so no move is needed.
    if (m_hoverEdges & (LeftEdge | TopEdge))
        move(left, top);
    update();
}

void ZentavoDialog::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QColor body = BodyColour;
    // Once the animation has stopped, the plain body colour is used.
    if ((m_options & HighlightOnShow) && m_highlightAnimation->state() != QAbstractAnimation::Stopped)
        body = ZentavoStyle::animatedColour(m_highlightAnimation, BodyColour, FrameColour);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(FrameColour);
    painter.setBrush(body);
    const double radius = dpiScaled(4);
    // The half pixel puts the one-pixel outline on whole pixels, so antialiasing does not blur its
    // straight sides.
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius, Qt::AbsoluteSize);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, m_titleHeight - 1)), FrameColour);

    QRect titleRect(QPoint(0, 0), QPoint(w - 1, m_titleHeight - 1));
    if (m_options & CloseButton) {
        const QSize size = m_closePixmap.size() / m_closePixmap.devicePixelRatio();
        const double s = dpiScaled(4);
        painter.drawPixmap(int(w - s - size.width()), (m_titleHeight - size.height()) / 2, m_closePixmap);
        // Ends the title's area just before the icon so that the text does not run under it: with
        // a width of 300, a gap of 4 and an icon of 16 the area ends at 279 and the icon starts at
        // 280.
        titleRect.setRight(w - 1 - int(s + size.width()));
    }
    painter.setFont(m_titleFont);
    painter.setPen(TitleTextColour);
    painter.drawText(titleRect, Qt::AlignCenter, windowTitle());
}

void ZentavoDialog::showEvent(QShowEvent *event)
{
    if (m_options & HighlightOnShow)
        m_highlightAnimation->start();
    QDialog::showEvent(event);
}

void ZentavoDialog::hideEvent(QHideEvent *event)
{
    // Otherwise a resize cursor set by the last hover could still be there at the next show.
    unsetCursor();
    QWidget::hideEvent(event);
}
