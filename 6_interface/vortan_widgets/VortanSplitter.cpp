/*
 * Sizes children by fixing the dragged one's width or height, so its neighbours keep theirs. The
 * layout holds pairs of a child and its handle, followed by a stretch that takes the leftover
 * space. A handle watches its child through an event filter to follow its visibility and layout
 * requests, while mouse drags reach the child through dragTo(). When a child is destroyed, the
 * splitter takes both halves of the pair out of the layout.
 */
#include "vortan_widgets/VortanSplitter.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

VortanSplitter::VortanSplitter(QWidget *parent) : QWidget(parent)
{
    setOrientation(Qt::Horizontal);
}

VortanSplitter::~VortanSplitter()
{
    m_destroying = true;
}

void VortanSplitter::setOrientation(Qt::Orientation orientation)
{
    // m_orientation starts at 0, which is neither Qt::Horizontal (1) nor Qt::Vertical (2), so the
    // constructor's call passes this check and creates the first layout.
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    // A widget holds one layout at a time, so the old one must go before the new one is
    // constructed on this widget. Deleting a layout does not delete the widgets it managed.
    delete m_layout;
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        m_layout = new QHBoxLayout(this);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        m_layout = new QVBoxLayout(this);
    }
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Has to stay the last item: addWidget() counts on it and inserts in front of it.
    m_layout->addStretch(1);
}

int VortanSplitter::addWidget(QWidget *widget)
{
    // The count includes the stretch. The first child sees 1 and goes to index 0 with its handle
    // at 1; the second sees 3 and goes to 2 with its handle at 3.
    const int count = m_layout->count();
    m_layout->insertWidget(count - 1, widget);
    auto *handle = new VortanSplitterHandle(widget, this);
    handle->setOrientation(m_orientation);
    // A child that is not on screen yet gets a hidden handle; the Show event seen by the handle's
    // filter reveals it later.
    handle->setVisible(widget->isVisible());
    m_layout->insertWidget(count, handle);
    connect(widget, &QObject::destroyed, this, &VortanSplitter::widgetDestroyed);
    return count - 1;
}

void VortanSplitter::widgetDestroyed(QObject *widget)
{
    if (m_destroying)
        return;
    // The object is no longer a QWidget here; compare addresses only.
    for (int i = 0; i < m_layout->count(); ++i) {
        QLayoutItem *item = m_layout->itemAt(i);
        if (static_cast<QObject *>(item->widget()) != widget)
            continue;
        // The handle goes first, while it is still found at i + 1. With child, handle, child,
        // handle, stretch and i = 0, removing item 1 and then item 0 leaves the second pair and
        // the stretch.
        if (QLayoutItem *next = m_layout->itemAt(i + 1); next && next->widget()) {
            QWidget *handle = next->widget();
            m_layout->removeWidget(handle);
            handle->deleteLater();
        }
        delete m_layout->takeAt(i);
        return;
    }
}

// The splitter argument must be a VortanSplitter although its type is QWidget, because
// mouseReleaseEvent() casts it back without a check.
VortanSplitterHandle::VortanSplitterHandle(QWidget *widget, QWidget *splitter)
    : QWidget(splitter), m_splitter(splitter), m_widget(widget)
{
    widget->installEventFilter(this);
    // Without this attribute Qt sends no hover events, and event() could not keep m_hovered up to
    // date.
    setAttribute(Qt::WA_Hover);
    setOrientation(Qt::Horizontal);
}

VortanSplitterHandle::~VortanSplitterHandle() = default;

void VortanSplitterHandle::setOrientation(int orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    // The handle has a fixed thickness across the gap, taken from sizeHint(), and stretches along
    // the other direction.
    if (horizontal()) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setCursor(Qt::SizeHorCursor);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::SizeVerCursor);
    }
}

void VortanSplitterHandle::dragTo(int position)
{
    // The position is the child's wanted trailing edge. With x = 100 and a minimum width of 40,
    // position 250 gives width 150, while 120 is raised to 140 and gives 40.
    const QSize minimum = m_widget->minimumSizeHint();
    if (horizontal()) {
        const int x = m_widget->x();
        m_widget->setFixedWidth(qMax(position, x + minimum.width()) - x);
    } else {
        const int y = m_widget->y();
        m_widget->setFixedHeight(qMax(position, y + minimum.height()) - y);
    }
}

bool VortanSplitterHandle::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovered = event->type() == QEvent::HoverEnter;
        update();
    }
    return QWidget::event(event);
}

bool VortanSplitterHandle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::Hide:
            hide();
            break;
        case QEvent::Show:
            show();
            break;
        // Passing the current trailing edge keeps the size unless the hint has outgrown it: width
        // 80 with a minimum hint of 95 becomes 95, width 120 stays 120.
        case QEvent::LayoutRequest:
            // Freezes the child at its size, or grows it to its minimum hint.
            dragTo(horizontal() ? m_widget->x() + m_widget->width() : m_widget->y() + m_widget->height());
            break;
        default:
            break;
        }
    }
    // The base implementation returns false, so the child still receives the events handled here.
    return QObject::eventFilter(watched, event);
}

QSize VortanSplitterHandle::sizeHint() const
{
    return minimumSizeHint();
}

QSize VortanSplitterHandle::minimumSizeHint() const
{
    const int size = style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this);
    return horizontal() ? QSize(size, 10) : QSize(10, size);
}

void VortanSplitterHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Remembers where inside the handle the press landed, so that the handle does not jump to the
    // pointer on the first move.
    m_grabOffset = qRound(horizontal() ? event->localPos().x() : event->localPos().y());
    m_pressed = true;
    update();
}

void VortanSplitterHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    update();
    auto *splitter = static_cast<VortanSplitter *>(m_splitter);
    emit splitter->splitterMoved(m_widget, horizontal() ? m_widget->width() : m_widget->height());
}

void VortanSplitterHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Measured in the splitter because the handle itself moves during the drag. If the handle was
    // grabbed 3 pixels in and the pointer is now at 253, dragTo() gets 250, the handle's leading
    // edge and so the child's trailing one.
    const QPoint position = m_splitter->mapFromGlobal(event->screenPos().toPoint());
    dragTo((horizontal() ? position.x() : position.y()) - m_grabOffset);
}

void VortanSplitterHandle::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.palette = palette();
    // Drops the state set by initFrom(), so the style sees just the flags added below from the
    // handle's own fields and its enabled state.
    option.state = QStyle::State_None;
    if (horizontal())
        option.state |= QStyle::State_Horizontal;
    if (m_hovered)
        option.state |= QStyle::State_MouseOver;
    if (m_pressed)
        option.state |= QStyle::State_Sunken;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}
