#include "vortan_widgets/SegmentedControl.h"

#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Space around a segment's content, and between its icon and its text.
constexpr double ContentMargin = 4;
constexpr double IconTextGap = 4;

} // namespace

SegmentedControl::SegmentedControl(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setAttribute(Qt::WA_MouseTracking);
    const int side = int(QFontMetricsF(font()).height());
    m_iconSize = QSize(side, side);
}

double SegmentedControl::radius() const
{
    return dpiScaled(4);
}

void SegmentedControl::invalidateSize()
{
    m_cachedMinimumSize = QSize(-1, -1);
    updateGeometry();
}

int SegmentedControl::insertSegment(int index, const Segment &segment)
{
    if (index < 0 || index > count())
        index = count();
    m_segments.insert(m_segments.begin() + index, segment);
    invalidateSize();
    return index;
}

int SegmentedControl::insertItem(int index, const QIcon &icon, const QString &text, const QVariant &data)
{
    Segment segment;
    segment.icon = icon;
    segment.text = text;
    segment.data = data;
    return insertSegment(index, segment);
}

int SegmentedControl::insertItem(int index, const QString &text, const QVariant &data)
{
    return insertItem(index, QIcon(), text, data);
}

int SegmentedControl::insertItem(int index, const QIcon &icon, const QVariant &data)
{
    return insertItem(index, icon, QString(), data);
}

int SegmentedControl::addItem(const QString &text, const QVariant &data)
{
    return insertItem(-1, text, data);
}

int SegmentedControl::addItem(const QIcon &icon, const QVariant &data)
{
    return insertItem(-1, icon, data);
}

int SegmentedControl::insertAction(int index, QAction *action)
{
    if (!action || indexOfAction(action) != -1)
        return -1;
    Segment segment;
    segment.text = action->text();
    segment.icon = action->icon();
    segment.data = action->data();
    segment.action = action;
    index = insertSegment(index, segment);
    QWidget::addAction(action);
    action->setCheckable(true);
    if (action->isChecked())
        setCurrentIndex(index);
    return index;
}

int SegmentedControl::addAction(QAction *action)
{
    return insertAction(-1, action);
}

void SegmentedControl::removeItem(int index)
{
    if (!valid(index))
        return;
    m_segments.erase(m_segments.begin() + index);
    invalidateSize();
}

QString SegmentedControl::itemText(int index) const
{
    return valid(index) ? m_segments[size_t(index)].text : QString();
}

QString SegmentedControl::itemToolTip(int index) const
{
    return valid(index) ? m_segments[size_t(index)].toolTip : QString();
}

QIcon SegmentedControl::itemIcon(int index) const
{
    return valid(index) ? m_segments[size_t(index)].icon : QIcon();
}

bool SegmentedControl::isItemEnabled(int index) const
{
    return valid(index) && m_segments[size_t(index)].enabled;
}

double SegmentedControl::itemWidth(int index) const
{
    return valid(index) ? m_segments[size_t(index)].width : 0;
}

void SegmentedControl::setItemText(int index, const QString &text)
{
    if (!valid(index) || m_segments[size_t(index)].text == text)
        return;
    m_segments[size_t(index)].text = text;
    invalidateSize();
}

void SegmentedControl::setItemToolTip(int index, const QString &text)
{
    if (valid(index))
        m_segments[size_t(index)].toolTip = text;
}

void SegmentedControl::setItemIcon(int index, const QIcon &icon)
{
    if (!valid(index))
        return;
    m_segments[size_t(index)].icon = icon;
    invalidateSize();
}

void SegmentedControl::setItemData(int index, const QVariant &data)
{
    if (valid(index))
        m_segments[size_t(index)].data = data;
}

QVariant SegmentedControl::itemData(int index) const
{
    return valid(index) ? m_segments[size_t(index)].data : QVariant();
}

QVariant SegmentedControl::currentData() const
{
    return itemData(m_currentIndex);
}

int SegmentedControl::findData(const QVariant &value) const
{
    for (int i = 0; i < count(); ++i)
        if (m_segments[size_t(i)].data == value)
            return i;
    return -1;
}

int SegmentedControl::indexOfAction(QAction *action) const
{
    if (!action)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (m_segments[size_t(i)].action == action)
            return i;
    return -1;
}

void SegmentedControl::setItemEnabled(int index, bool enabled)
{
    if (!valid(index) || m_segments[size_t(index)].enabled == enabled)
        return;
    m_segments[size_t(index)].enabled = enabled;
    update();
}

void SegmentedControl::setIconSize(const QSize &size)
{
    if (m_iconSize == size)
        return;
    m_iconSize = size;
    invalidateSize();
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index == m_currentIndex || index < -1 || index >= count())
        return;
    m_currentIndex = index;
    emit currentIndexChanged(index);
    update();
}

int SegmentedControl::segmentAt(int x) const
{
    const double r = radius();
    if (x < r)
        return -1;
    int left = int(r);
    for (int i = 0; i < count(); ++i) {
        const int right = int(left + m_segments[size_t(i)].width + 1);
        if (x < right)
            return i;
        left = right;
    }
    return -1;
}

QSize SegmentedControl::sizeHint() const
{
    return minimumSizeHint();
}

QSize SegmentedControl::minimumSizeHint() const
{
    if (m_cachedMinimumSize.width() >= 0 && m_cachedMinimumSize.height() >= 0)
        return m_cachedMinimumSize;
    const QFontMetricsF fm(font());
    double total = 2 * radius();
    for (const Segment &segment : m_segments) {
        double content = 0;
        if (!segment.icon.isNull())
            content += m_iconSize.width();
        if (!segment.text.isEmpty()) {
            content += fm.horizontalAdvance(segment.text);
            if (!segment.icon.isNull())
                content += IconTextGap;
        }
        segment.minimumWidth = content + 2 * ContentMargin;
        total += segment.minimumWidth;
    }
    if (!m_segments.empty())
        total += double(count() - 1);
    const double height = std::max(fm.height(), double(m_iconSize.height())) + 2 * ContentMargin;
    const QSize strut = QApplication::globalStrut();
    m_cachedMinimumSize = QSize(std::max(int(total), strut.width()), std::max(int(height), strut.height()));
    return m_cachedMinimumSize;
}

void SegmentedControl::resizeEvent(QResizeEvent *)
{
    const QSize minimum = minimumSizeHint();
    const int extra = width() - minimum.width();
    if (extra > 0 && !m_segments.empty()) {
        const int q = extra / count();
        const int rem = extra % count();
        for (int i = 0; i < count(); ++i) {
            Segment &segment = m_segments[size_t(i)];
            segment.width = segment.minimumWidth + q + (i < rem ? 1 : 0);
        }
    } else {
        for (Segment &segment : m_segments)
            segment.width = segment.minimumWidth;
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    const int index = segmentAt(qRound(event->localPos().x()));
    if (index == -1)
        return;
    const Segment &segment = m_segments[size_t(index)];
    QAction *action = segment.action;
    if (index != m_currentIndex && segment.enabled) {
        m_currentIndex = index;
        update();
        emit currentIndexChanged(index);
    }
    emit clicked(index);
    if (action)
        action->activate(QAction::Trigger);
}

void SegmentedControl::mouseMoveEvent(QMouseEvent *event)
{
    const int index = segmentAt(qRound(event->localPos().x()));
    if (index != -1 && !m_segments[size_t(index)].enabled) {
        m_hoverIndex = -1;
        update();
    } else if (index != m_hoverIndex) {
        m_hoverIndex = index;
        update();
    }
}

void SegmentedControl::leaveEvent(QEvent *)
{
    if (m_hoverIndex == -1)
        return;
    m_hoverIndex = -1;
    update();
}

void SegmentedControl::actionEvent(QActionEvent *event)
{
    if (event->type() != QEvent::ActionChanged && event->type() != QEvent::ActionRemoved)
        return;
    const int index = indexOfAction(event->action());
    if (index == -1)
        return;
    if (event->type() == QEvent::ActionRemoved) {
        m_segments.erase(m_segments.begin() + index);
    } else {
        QAction *action = event->action();
        Segment &segment = m_segments[size_t(index)];
        segment.text = action->text();
        segment.icon = action->icon();
        if (action->isChecked() && index != m_currentIndex)
            setCurrentIndex(index);
    }
    invalidateSize();
}

bool SegmentedControl::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = segmentAt(help->x());
        if (index != -1 && !m_segments[size_t(index)].toolTip.isEmpty()) {
            // The rectangle leaves out the separator pixels, unlike the hit test.
            int x0 = int(radius());
            for (int i = 0; i < index; ++i)
                x0 = int(x0 + m_segments[size_t(i)].width);
            const Segment &segment = m_segments[size_t(index)];
            const QRect rect(x0, 0, int(segment.width), minimumSizeHint().height());
            QToolTip::showText(help->globalPos(), segment.toolTip, this, rect);
            return true;
        }
    }
    return QWidget::event(event);
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    if (m_cachedMinimumSize.width() < 0 || m_cachedMinimumSize.height() < 0)
        sizeHint();
    const double r = radius();
    const double h = m_cachedMinimumSize.height();
    const double w = width();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QPalette &pal = palette();
    const QColor base = pal.color(group, QPalette::Base);
    const QColor highlight = pal.color(group, QPalette::Highlight);
    const QColor line = pal.color(group, QPalette::Button);
    const QColor light = pal.color(group, QPalette::Light);
    const QColor text = pal.color(group, QPalette::Text);
    const QColor highlightedText = pal.color(group, QPalette::HighlightedText);
    const QColor disabledText = pal.color(QPalette::Disabled, QPalette::Text);
    const bool hotAllowed = testAttribute(Qt::WA_UnderMouse) && isEnabled();
    // An index of no segment, such as count - 1 of an empty control, may still be the current -1.
    auto fill = [&](int i) {
        if (i == m_currentIndex)
            return highlight;
        if (hotAllowed && i == m_hoverIndex)
            return light;
        return base;
    };

    QPainter painter(this);
    painter.setPen(line);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath left;
    left.moveTo(r, 0.5);
    left.arcTo(QRectF(0.5, 0.5, 2 * r, 2 * r), 90, 90);
    left.lineTo(0.5, h - r - 0.5);
    left.arcTo(QRectF(0.5, h - 2 * r - 0.5, 2 * r, 2 * r), 180, 90);
    painter.setBrush(fill(0));
    painter.drawPath(left);
    QPainterPath right;
    right.moveTo(w - 2 * r - 0.5, 0.5);
    right.arcTo(QRectF(w - 2 * r - 0.5, 0.5, 2 * r, 2 * r), 90, -90);
    right.lineTo(w - 0.5, h - r - 0.5);
    right.arcTo(QRectF(w - 2 * r - 0.5, h - 2 * r - 0.5, 2 * r, 2 * r), 0, -90);
    painter.setBrush(fill(count() - 1));
    painter.drawPath(right);

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QLineF(r, 0.5, w - r - 0.5, 0.5));
    painter.drawLine(QLineF(r, h - 0.5, w - r - 0.5, h - 0.5));

    const QFontMetricsF fm(font());
    double x = r;
    for (int i = 0; i < count(); ++i) {
        const Segment &segment = m_segments[size_t(i)];
        painter.fillRect(QRectF(x, 1, segment.width, h - 2), fill(i));
        const double cx = x + ContentMargin;
        const float available = float(segment.width - 2 * ContentMargin);
        QPixmap pixmap;
        if (!segment.icon.isNull()) {
            const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : i == m_hoverIndex ? QIcon::Active : QIcon::Normal;
            pixmap = segment.icon.pixmap(m_iconSize, mode, i == m_currentIndex ? QIcon::On : QIcon::Off);
            if (!pixmap.isNull() && pixmap.width() < m_iconSize.width())
                pixmap = pixmap.scaled(m_iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        const bool hasPixmap = !pixmap.isNull();
        const bool hasText = !segment.text.isEmpty();
        const double textWidth = hasText ? fm.horizontalAdvance(segment.text) : 0;
        const float contentWidth =
            float((hasPixmap ? m_iconSize.width() : 0) + textWidth + (hasPixmap && hasText ? IconTextGap : 0));
        const float spare = available - contentWidth;
        const float offset = spare * 0.5f;
        const double start = cx + offset;
        double textX = start;
        if (hasPixmap) {
            painter.drawPixmap(QPointF(start, ContentMargin), pixmap);
            textX = start + m_iconSize.width() + IconTextGap;
        }
        if (hasText) {
            painter.setPen(i == m_currentIndex ? highlightedText : segment.enabled ? text : disabledText);
            painter.drawText(QRectF(textX, ContentMargin, textWidth, h - 2 * ContentMargin),
                             Qt::AlignHCenter | Qt::AlignVCenter, segment.text);
        }
        const double end = x + segment.width;
        if (i < count() - 1) {
            painter.setPen(line);
            painter.drawLine(QLineF(end + 0.5, 0.5, end + 0.5, h - 0.5));
        }
        x = end + 1;
    }
}
