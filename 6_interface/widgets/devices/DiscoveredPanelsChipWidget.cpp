/*
 * Paints a chip as an optional title followed by item slots of equal width, and finds the hovered
 * item from the mouse position with the same measures. A changed title, item count or item text
 * drops the cached size; computeSize restores it, with the title width, before a size hint, a hit
 * test or a paint uses them. Hover changes go through setHoveredItem, and a click reports the item
 * that is hovered at that moment. The array connects the signals of each chip to the browser's
 * handlers when the chip is added.
 */
#include "widgets/devices/DiscoveredPanelsChipWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

double padding()
{
    return dpiScaled(4);
}
double titleGap()
{
    return dpiScaled(2);
}
// Width of an item's text area. A slot adds the padding on both sides and one pixel for the
// separator: 90 + 2 * 4 + 1 = 99 where dpiScaled leaves lengths unchanged. computeSize,
// mouseMoveEvent and paintEvent must agree on this step, or the hover would drift from the painted
// items.
double itemWidth()
{
    return dpiScaled(90);
}

constexpr int maximumItemLines = 2;

// The text in at most two lines centred in the rectangle; U+2028 breaks the line, and a text of
// more lines, or a line that does not fit, ends elided.
void drawItemText(QPainter &painter, const QRectF &rect, const QString &text)
{
    QStringList lines = text.split(QChar(QChar::LineSeparator));
    const QFontMetricsF metrics(painter.font());
    if (lines.size() > maximumItemLines) {
        // The last allowed line takes all the remaining ones: three lines "a", "b" and "c" become
        // "a" and "b c…". The ellipsis is added before eliding, so it shows even when the joined
        // text fits.
        const QString rest = lines.mid(maximumItemLines - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, maximumItemLines - 1);
        lines.push_back(metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, rect.width()));
    }
    const double lineHeight = metrics.height();
    // Centres the lines as one block: two lines of height 12 in a rectangle 40 high start 8 below
    // its top.
    double y = rect.top() + (rect.height() - lineHeight * lines.size()) / 2;
    for (const QString &line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight), Qt::AlignCenter,
                         metrics.elidedText(line, Qt::ElideRight, rect.width()));
        y += lineHeight;
    }
}

} // namespace

DiscoveredPanelsChipWidget::DiscoveredPanelsChipWidget(QWidget *parent)
    : QWidget(parent), m_textColour(Qt::white), m_titleFont(font()), m_itemFont(font())
{
    m_titleFont.setPointSizeF(24.0);
    m_titleFont.setWeight(75);
    m_itemFont.setPointSizeF(9.0);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Without tracking, move events come only while a button is held, and hovering would go
    // unnoticed.
    setAttribute(Qt::WA_MouseTracking);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DiscoveredPanelsChipWidget::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    invalidateSize();
    update();
}

void DiscoveredPanelsChipWidget::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    if (colour.isValid()) {
        // The weights add up to 1000, so the luma stays within 0 to 255. Pure red gives 76 and
        // white text, pure green 149 and black text.
        const int luma = (299 * colour.red() + 587 * colour.green() + 114 * colour.blue()) / 1000;
        m_textColour = luma < 125 ? QColor(Qt::white) : QColor(Qt::black);
    } else {
        m_textColour = Qt::white;
    }
    update();
}

void DiscoveredPanelsChipWidget::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void DiscoveredPanelsChipWidget::setItemCount(unsigned count)
{
    if (count == 0 || count == m_items.size())
        return;
    // The hover must end before the resize, because setHoveredItem still reads the data of the
    // item that is about to go.
    if (m_hovered >= 0 && unsigned(m_hovered) >= count)
        setHoveredItem(-1);
    m_items.resize(count);
    invalidateSize();
}

void DiscoveredPanelsChipWidget::setItemText(unsigned index, const QString &text)
{
    if (index >= m_items.size() || m_items[index].text == text)
        return;
    m_items[index].text = text;
    invalidateSize();
    update();
}

void DiscoveredPanelsChipWidget::setItemData(unsigned index, const QVariant &data)
{
    if (index >= m_items.size() || m_items[index].data == data)
        return;
    const bool hovered = m_hovered >= 0 && unsigned(m_hovered) == index;
    // mouseOut goes out before the new data is stored and mouseIn after it, so a listener that
    // calls itemData sees the value the signal carries.
    if (hovered)
        emit mouseOut(m_items[index].data);
    m_items[index].data = data;
    if (hovered)
        emit mouseIn(data);
}

void DiscoveredPanelsChipWidget::setFixtureSummary(unsigned fixtures, unsigned strings)
{
    if (fixtures > 0) {
        // One tr call takes a single %n, so each count has its own call and its own plural form.
        setItemText(0,
                    QStringLiteral("%1\u2028%2")
                        .arg(tr("%n fixtures", "", int(fixtures)), tr("in %n strings", "", int(strings))));
        setState(Filled);
    } else {
        setItemText(0, tr("No fixtures detected"));
        setState(Disabled);
    }
}

QString DiscoveredPanelsChipWidget::itemText(unsigned index) const
{
    return index < m_items.size() ? m_items[index].text : QString();
}

QVariant DiscoveredPanelsChipWidget::itemData(unsigned index) const
{
    return index < m_items.size() ? m_items[index].data : QVariant();
}

void DiscoveredPanelsChipWidget::invalidateSize()
{
    // A negative size marks the cache as stale; updateGeometry makes the parent layout ask for the
    // size hint again.
    m_cachedSize = QSize(-1, -1);
    updateGeometry();
}

void DiscoveredPanelsChipWidget::computeSize() const
{
    if (m_cachedSize.width() >= 0 && m_cachedSize.height() >= 0)
        return;
    // Must come before the width below, since titleExtra reads m_titleWidth. With a slot of 99,
    // three items and no title need 99 * 3 + 1 = 298 pixels.
    m_titleWidth = m_title.isEmpty() ? 0 : QFontMetricsF(m_titleFont).horizontalAdvance(m_title);
    const double width = (itemWidth() + 2 * padding() + 1) * double(m_items.size()) + titleExtra();
    // Room for two item lines or one title line, whichever is taller, so the height does not
    // depend on how many lines the items have.
    const int textHeight =
        std::max(int(2 * QFontMetricsF(m_itemFont).height()), int(QFontMetricsF(m_titleFont).height()));
    m_cachedSize = QSize(int(width), int(textHeight + 2 * padding()));
}

// Distance from the left edge to the first slot: the title, its gap and one frame pixel, or the
// frame pixel alone. Correct only after computeSize has run.
double DiscoveredPanelsChipWidget::titleExtra() const
{
    return m_titleWidth > 0 ? m_titleWidth + titleGap() + 1 : 1;
}

QSize DiscoveredPanelsChipWidget::minimumSizeHint() const
{
    computeSize();
    return m_cachedSize;
}

QSize DiscoveredPanelsChipWidget::sizeHint() const
{
    return minimumSizeHint();
}

// The index must be -1 or that of an existing item, as it is not checked here. Items without valid
// data can be hovered but send no signal. During mouseOut hoveredItem() still gives the old index,
// during mouseIn the new one.
void DiscoveredPanelsChipWidget::setHoveredItem(int index)
{
    if (index == m_hovered)
        return;
    if (m_hovered != -1 && m_items[size_t(m_hovered)].data.isValid())
        emit mouseOut(m_items[size_t(m_hovered)].data);
    m_hovered = index;
    if (index != -1 && m_items[size_t(index)].data.isValid())
        emit mouseIn(m_items[size_t(index)].data);
    update();
}

void DiscoveredPanelsChipWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Brings m_titleWidth up to date for titleExtra, as the title may have changed since the last
    // paint.
    computeSize();
    const int x = qRound(event->localPos().x());
    // With slots of 99 and no title, x = 150 gives 149 / 99, which is item 1. With three items x =
    // 300 gives 3, past the last one, so nothing is hovered.
    const int index = int((x - titleExtra()) / (2 * padding() + itemWidth() + 1));
    // The quotient is truncated towards zero, so up to one slot left of the first item hovers it.
    setHoveredItem(index >= 0 && unsigned(index) < m_items.size() ? index : -1);
}

void DiscoveredPanelsChipWidget::mousePressEvent(QMouseEvent *event)
{
    // Acts on the press, not the release, and for whichever button. The item is the one found by
    // the last mouse move.
    if (m_state != Disabled && m_hovered != -1 && m_items[size_t(m_hovered)].data.isValid())
        emit clicked(m_items[size_t(m_hovered)].data);
    // Accepted even when no click was sent, so the press does not go on to the parent widget.
    event->accept();
}

void DiscoveredPanelsChipWidget::leaveEvent(QEvent *event)
{
    // No move event follows once the mouse is outside, so the hover has to end here.
    setHoveredItem(-1);
    QWidget::leaveEvent(event);
}

void DiscoveredPanelsChipWidget::paintEvent(QPaintEvent *)
{
    computeSize();
    const int h = height();
    const int w = width();
    const double p = padding();
    const double s = titleGap();
    const double itemW = itemWidth();
    QPainter painter(this);
    QPen framePen(Qt::black);
    QPen textPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    if (m_state == Filled) {
        painter.setBrush(m_colour.isValid() ? QBrush(m_colour) : QBrush(Qt::NoBrush));
        textPen.setColor(m_textColour);
    } else if (m_state == Outlined) {
        framePen.setColor(m_colour);
    }
    painter.setPen(framePen);
    // A one pixel pen draws a rectangle one pixel wider and higher than its size, hence the - 1 to
    // keep the right and bottom edges inside.
    painter.drawRect(0, 0, w - 1, h - 1);

    if (!m_title.isEmpty()) {
        painter.setFont(m_titleFont);
        painter.setPen(textPen);
        painter.drawText(QRectF(dpiScaled(1) + p, p, m_titleWidth, h - 2 * p), Qt::AlignCenter, m_title);
    }
    const double titleShift = m_titleWidth > 0 ? m_titleWidth + s : 0;
    // x is the left edge of the current item's text, sepX that of its slot. With no title and
    // unscaled lengths x starts at 5; after the first item sepX is 99 and x 104, the same step as
    // in the hit test.
    double x = dpiScaled(1) + p + titleShift;
    double sepX = 0;
    painter.setFont(m_itemFont);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].text.isEmpty()) {
            painter.setPen(textPen);
            drawItemText(painter, QRectF(x, p, itemW, h - 2 * p), m_items[i].text);
        }
        // The last item gets no separator, since the chip's frame closes it.
        if (i + 1 != m_items.size()) {
            painter.setPen(framePen);
            const int lineX = int(itemW + x + p);
            painter.drawLine(lineX, 1, lineX, h - 1);
        }
        if (m_hovered >= 0 && size_t(m_hovered) == i) {
            painter.setPen(textPen);
            // The fill brush of a Filled chip would paint over the text just drawn.
            painter.setBrush(Qt::NoBrush);
            // The frame of the first item is widened by the title's shift, so that it encloses the
            // title too.
            painter.drawRect(QRectF(2 + sepX, 2, int(5 + itemW + (i == 0 ? titleShift : 0)), h - 5));
        }
        sepX = itemW + x + p;
        x = sepX + dpiScaled(1) + p;
    }
}

DiscoveredPanelsChipWidgetArray::DiscoveredPanelsChipWidgetArray(QWidget *browser,
                                                                 DiscoveredPanelsChipHandlers handlers)
    : WidgetArray(browser), m_browser(browser), m_handlers(std::move(handlers))
{ }

void DiscoveredPanelsChipWidgetArray::widgetAdded(DiscoveredPanelsChipWidget *chip)
{
    // An empty handler is not connected, since calling an empty std::function throws. With the
    // browser as context, the connections end when it is destroyed.
    if (m_handlers.hoverStarted)
        QObject::connect(chip, &DiscoveredPanelsChipWidget::mouseIn, m_browser, m_handlers.hoverStarted);
    if (m_handlers.hoverEnded)
        QObject::connect(chip, &DiscoveredPanelsChipWidget::mouseOut, m_browser, m_handlers.hoverEnded);
    // The queued call carries its own copy of the data, so the handler does not depend on what the
    // item holds by then.
    if (m_handlers.clicked)
        QObject::connect(chip, &DiscoveredPanelsChipWidget::clicked, m_browser, m_handlers.clicked,
                         Qt::QueuedConnection);
}
