/*
 * Keeps a row of measured crumbs and derives layout, painting and hit testing from the same
 * widths. Adding or removing a crumb adjusts the running full width, then goes through
 * Private::changed, which drops the cached minimum size, decides again which crumbs collapse and
 * asks for a new layout and repaint. Mouse handlers turn positions into crumb indexes, and the
 * pressed and hovered indexes they store select the state painted. A delegate, when set, supplies
 * sizes and painting; its base-class defaults are defined here too.
 */
#include "vortan_widgets/BreadcrumbWidget.h"

#include "vortan_widgets/BreadcrumbWidgetDelegate.h"

#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Elision, minimum size, painting and hit testing share this width. It is in plain pixels and does
// not pass through scaledPixels.
constexpr int ElidedCrumbWidth = 25;
constexpr int DefaultSeparatorWidth = 4;

// Lengths written for a 96-DPI screen, scaled as the rest of the interface scales them.
int scaledPixels(double length)
{
    // The cast drops the fraction, so a scaled length of 2.5 becomes 2.
    return int(dpiScaled(length));
}

// Zero counts as valid, so a delegate can ask for no width at all; only a negative side means that
// no size was given.
bool validSize(const QSize &size)
{
    return size.width() >= 0 && size.height() >= 0;
}

} // namespace

void BreadcrumbWidgetDelegate::paintSeparator(QPainter *, const QRect &, QWidget *) { }

QSize BreadcrumbWidgetDelegate::crumbSize(const QString &, const QIcon &, QWidget *)
{
    // Fails validSize, which makes measureCrumb fall back to the font and icon measure.
    return QSize(-1, -1);
}

QSize BreadcrumbWidgetDelegate::separatorSize(QWidget *)
{
    // Fails validSize as well, so separatorWidth answers DefaultSeparatorWidth.
    return QSize(-1, -1);
}

void BreadcrumbWidgetDelegate::dragMoveOverCrumb(int) { }

void BreadcrumbWidgetDelegate::dragLeave() { }

// State behind the widget. The hover and pressed indexes refer to positions in crumbs, with -1 for
// none, and fullWidth must change together with crumbs.
struct BreadcrumbWidget::Private
{
    struct Crumb
    {
        QString text;
        QIcon icon;
        QVariant data;
        QSize size;
        bool elided = false;
    };

    explicit Private(BreadcrumbWidget *widget) : q(widget) { }

    // Asks the delegate on each call instead of storing the answer. The widths added to and taken
    // from fullWidth match only while the delegate keeps giving the same size.
    int separatorWidth() const
    {
        if (!delegate)
            return DefaultSeparatorWidth;
        const QSize size = delegate->separatorSize(q);
        return validSize(size) ? size.width() : DefaultSeparatorWidth;
    }

    QSize measureCrumb(const QString &text, const QIcon &icon) const
    {
        // A valid size from the delegate is taken whole; the font and icon are then not measured.
        if (delegate) {
            const QSize size = delegate->crumbSize(text, icon, q);
            if (validSize(size))
                return size;
        }
        const QFontMetrics metrics(q->font());
        const int textWidth = metrics.horizontalAdvance(text);
        QSize size(textWidth, metrics.height());
        if (!icon.isNull()) {
            const int side = scaledPixels(16);
            const QPixmap pixmap = icon.pixmap(side, side);
            // The gap is added only between an icon and text, so a crumb with an icon alone is as
            // wide as its pixmap. The height stays that of the font.
            if (!pixmap.isNull())
                size.rwidth() += pixmap.width() + (textWidth > 0 ? scaledPixels(2) : 0);
        }
        return size;
    }

    int shownWidth(const Crumb &crumb) const { return crumb.elided ? ElidedCrumbWidth : crumb.size.width(); }

    // Starts with the middle crumbs collapsed and reopens them from the right while the total
    // stays within the available width. With widths 40, 60, 50, 30 and 150 available, the start is
    // 40 + 30 + 2 * 25 = 120. Reopening the 50 gives 145, which is kept; the 60 would give 180, so
    // it collapses.
    void updateElision(int available)
    {
        const int n = int(crumbs.size());
        if (n <= 2)
            return;
        int total = crumbs.front().size.width() + crumbs.back().size.width() + ElidedCrumbWidth * (n - 2);
        bool elidedOne = false;
        for (int i = n - 2; i >= 1; --i) {
            Crumb &crumb = crumbs[size_t(i)];
            if (!elidedOne) {
                // Swaps the collapsed width already counted in total for the crumb's own width.
                const int candidate = total - ElidedCrumbWidth + crumb.size.width();
                if (candidate <= available) {
                    crumb.elided = false;
                    total = candidate;
                    continue;
                }
                // Once one crumb fails, those left of it collapse even if a narrow one would fit,
                // so the open middle crumbs form one run next to the last.
                elidedOne = true;
            }
            crumb.elided = true;
        }
    }

    // Walks the widths as paintEvent does, so the two must change together. With crumbs of 40 and
    // 30 and a separator of 4, x = 39 gives 0, x = 40 to 73 gives 1 and x = 74 gives -1.
    int crumbAt(const QPoint &p) const
    {
        if (p.y() < 0 || p.y() > q->height() - 1)
            return -1;
        int x0 = 0;
        const int separator = separatorWidth();
        for (size_t i = 0; i < crumbs.size(); ++i) {
            const int width = shownWidth(crumbs[i]);
            if (p.x() < x0 + width)
                return int(i);
            // The separator moves the next crumb's start, but the test above has no lower bound,
            // which is how a separator falls to the crumb at its right.
            x0 += width + separator;
        }
        return -1;
    }

    // Call after crumbs and fullWidth are both up to date. The cached minimum goes first, because
    // updateGeometry makes a layout ask for the size hints again.
    void changed()
    {
        minimumSize = QSize(-1, -1);
        updateElision(q->width());
        q->updateGeometry();
        q->update();
    }

    BreadcrumbWidget *q;
    std::vector<Crumb> crumbs;
    int pressedButton = 0;
    int hoverIndex = -1;
    int pressedIndex = -1;
    // Cache filled by the const minimumSizeHint, hence mutable; an invalid size means it must be
    // computed again.
    mutable QSize minimumSize{-1, -1};
    int fullWidth = 0;
    BreadcrumbWidgetDelegate *delegate = nullptr;
};

BreadcrumbWidget::BreadcrumbWidget(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setAttribute(Qt::WA_MouseTracking);
}

// Defined here because unique_ptr needs the complete Private to delete it, and the header only
// declares that type.
BreadcrumbWidget::~BreadcrumbWidget() = default;

void BreadcrumbWidget::pushBack(const QString &text, const QIcon &icon, const QVariant &data)
{
    Private::Crumb crumb{text, icon, data, d->measureCrumb(text, icon), false};
    d->fullWidth += crumb.size.width();
    d->crumbs.push_back(std::move(crumb));
    // The first crumb has no gap before it. Crumbs of 40 and 30 with a separator of 4 give 40,
    // then 40 + 30 + 4 = 74.
    if (d->crumbs.size() > 1)
        d->fullWidth += d->separatorWidth();
    d->changed();
}

void BreadcrumbWidget::pushBack(const QString &text, const QVariant &data)
{
    pushBack(text, QIcon(), data);
}

void BreadcrumbWidget::popBack()
{
    if (d->crumbs.empty())
        return;
    d->fullWidth -= d->crumbs.back().size.width();
    d->crumbs.pop_back();
    // Mirrors pushBack: the separator goes only if a crumb remains, so removing the last one
    // brings the width back to 0.
    if (!d->crumbs.empty())
        d->fullWidth -= d->separatorWidth();
    d->changed();
}

void BreadcrumbWidget::clear()
{
    d->crumbs.clear();
    d->minimumSize = QSize(-1, -1);
    d->fullWidth = 0;
    updateGeometry();
    update();
}

// Emits the signal as a real click does, without checking the index against the crumbs.
void BreadcrumbWidget::emitClick(int index)
{
    emit breadcrumbClicked(index);
}

int BreadcrumbWidget::count() const
{
    return int(d->crumbs.size());
}

QVariant BreadcrumbWidget::data(int index) const
{
    if (index < 0 || index >= count())
        return QVariant();
    return d->crumbs[size_t(index)].data;
}

QString BreadcrumbWidget::text(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    return d->crumbs[size_t(index)].text;
}

void BreadcrumbWidget::setData(int index, const QVariant &data)
{
    if (index < 0 || index >= count())
        return;
    d->crumbs[size_t(index)].data = data;
}

bool BreadcrumbWidget::isElided(int index) const
{
    return index >= 0 && index < count() && d->crumbs[size_t(index)].elided;
}

int BreadcrumbWidget::fullWidth() const
{
    return d->fullWidth;
}

int BreadcrumbWidget::crumbAt(const QPoint &point) const
{
    return d->crumbAt(point);
}

void BreadcrumbWidget::setDelegate(BreadcrumbWidgetDelegate *delegate)
{
    if (delegate == d->delegate)
        return;
    d->delegate = delegate;
    update();
}

BreadcrumbWidgetDelegate *BreadcrumbWidget::delegate() const
{
    return d->delegate;
}

QSize BreadcrumbWidget::sizeHint() const
{
    // The preferred width is that of the row with nothing collapsed.
    return QSize(d->fullWidth, minimumSizeHint().height());
}

// The narrowest row keeps the first and last crumbs whole and collapses the rest. Widths 40, 60,
// 50, 30 give 40 + 30 + 2 * 25 = 120. The result is cached until the crumbs change.
QSize BreadcrumbWidget::minimumSizeHint() const
{
    if (validSize(d->minimumSize))
        return d->minimumSize;
    const int n = count();
    QSize size(0, 0);
    if (n == 1) {
        size = QSize(d->crumbs.front().size.width(), std::max(d->crumbs.front().size.height(), 0));
    } else if (n >= 2) {
        int height = 0;
        for (const Private::Crumb &crumb : d->crumbs)
            height = std::max(height, crumb.size.height());
        size =
            QSize(d->crumbs.front().size.width() + d->crumbs.back().size.width() + ElidedCrumbWidth * (n - 2), height);
    }
    d->minimumSize = size.expandedTo(QApplication::globalStrut());
    return d->minimumSize;
}

void BreadcrumbWidget::mousePressEvent(QMouseEvent *event)
{
    // buttons() holds every button down, including this one, so the two differ when another is
    // already held, and such a press is ignored.
    if (event->button() != event->buttons())
        return;
    d->pressedButton = int(event->button());
    if (event->button() == Qt::LeftButton) {
        d->pressedIndex = d->crumbAt(event->pos());
        update();
    }
}

void BreadcrumbWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (int(event->button()) != d->pressedButton)
        return;
    const int index = d->crumbAt(event->pos());
    // Only a left press stores an index, so releasing another button emits nothing. The -1 test
    // keeps a press and release both outside the crumbs from matching.
    if (index != -1 && index == d->pressedIndex)
        emit breadcrumbClicked(index);
    d->pressedIndex = -1;
    d->pressedButton = 0;
    update();
}

void BreadcrumbWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int index = d->crumbAt(event->pos());
    // Repaints only when the pointer reaches another crumb, not on each move.
    if (index != d->hoverIndex) {
        d->hoverIndex = index;
        update();
    }
}

void BreadcrumbWidget::enterEvent(QEvent *) { }

void BreadcrumbWidget::leaveEvent(QEvent *)
{
    if (d->hoverIndex != -1) {
        d->hoverIndex = -1;
        update();
    }
}

void BreadcrumbWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int n = count();
    const int separator = d->separatorWidth();
    int x = 0;
    for (int i = 0; i < n; ++i) {
        const Private::Crumb &crumb = d->crumbs[size_t(i)];
        const int width = d->shownWidth(crumb);
        QRect rect(x, 0, width, height());
        QStyle::State state = QStyle::State_None;
        // A pressed crumb looks active only while the pointer is over it, showing that a release
        // there would click. During a press no other crumb gets the hover state.
        if (d->pressedIndex == i) {
            if (d->hoverIndex == i)
                state = QStyle::State_Active;
        } else if (d->pressedIndex == -1 && d->hoverIndex == i) {
            state = QStyle::State_MouseOver;
        }
        // A single crumb is both first and last, and is reported as First.
        const BreadcrumbWidgetDelegate::Position position = i == 0 ? BreadcrumbWidgetDelegate::First
            : (i == n - 1)                                         ? BreadcrumbWidgetDelegate::Last
                                                                   : BreadcrumbWidgetDelegate::Middle;
        const QString text = crumb.elided ? QStringLiteral("...") : crumb.text;
        const QIcon icon = crumb.elided ? QIcon() : crumb.icon;
        if (d->delegate) {
            d->delegate->paintCrumb(&painter, rect, text, icon, position, state, this);
        } else {
            painter.fillRect(rect, palette().color(QPalette::Button));
            painter.setPen(palette().color(QPalette::Text));
            if (!icon.isNull()) {
                const QPixmap pixmap = icon.pixmap(16, 16, QIcon::Normal, QIcon::Off);
                if (!pixmap.isNull()) {
                    painter.drawPixmap(rect.left(), (rect.height() - pixmap.height()) / 2, pixmap);
                    // Moves the left edge past the icon, so the text is centred in the remaining
                    // space.
                    rect.setLeft(rect.left() + pixmap.width() + scaledPixels(2));
                }
            }
            painter.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        x += width;
        if (i < n - 1) {
            if (d->delegate)
                d->delegate->paintSeparator(&painter, QRect(x, 0, separator, height()), this);
            // The gap is kept without a delegate too, though nothing is painted in it then.
            x += separator;
        }
    }
}

void BreadcrumbWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the choice of collapsed crumbs depends on the width; the cached minimum size does not
    // and stays.
    d->updateElision(width());
}

void BreadcrumbWidget::dragEnterEvent(QDragEnterEvent *event)
{
    bool accepted = false;
    // Without a delegate there is no list of accepted types, so every drag is refused. One exact,
    // case-sensitive match among the offered formats is enough.
    if (acceptDrops() && d->delegate && event->mimeData()) {
        const QStringList formats = event->mimeData()->formats();
        accepted = std::any_of(formats.begin(), formats.end(), [this](const QString &format) {
            return d->delegate->acceptedMimeTypes.contains(format, Qt::CaseSensitive);
        });
    }
    if (accepted)
        event->accept();
    else
        event->ignore();
}

void BreadcrumbWidget::dragMoveEvent(QDragMoveEvent *event)
{
    const int index = d->crumbAt(event->pos());
    if (index == -1 || !d->delegate)
        return;
    // The last crumb takes no drop, but the delegate is still told that the drag is over it.
    if (index < count() - 1)
        event->accept();
    else
        event->ignore();
    d->delegate->dragMoveOverCrumb(index);
}

void BreadcrumbWidget::dragLeaveEvent(QDragLeaveEvent *)
{
    if (d->delegate)
        d->delegate->dragLeave();
}
