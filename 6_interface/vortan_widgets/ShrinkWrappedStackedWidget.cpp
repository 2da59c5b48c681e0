/*
 * Reports the current page's hint in place of the largest page's, and tells the enclosing layout
 * to ask again when the page changes or a layout request arrives.
 */
#include "vortan_widgets/ShrinkWrappedStackedWidget.h"

#include <QEvent>

ShrinkWrappedStackedWidget::ShrinkWrappedStackedWidget(QWidget *parent) : QStackedWidget(parent)
{
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

void ShrinkWrappedStackedWidget::setFullSizeOrientations(Qt::Orientations orientations)
{
    if (orientations == m_fullSizeOrientations)
        return;
    m_fullSizeOrientations = orientations;
    updateGeometry();
}

bool ShrinkWrappedStackedWidget::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QStackedWidget::event(event);
}

QSize ShrinkWrappedStackedWidget::combine(QSize page, const QSize &full) const
{
    // With a page of 100 x 50, a hint over all pages of 300 x 200 and only horizontal set, the
    // result is 300 x 50.
    if (m_fullSizeOrientations & Qt::Horizontal)
        page.setWidth(full.width());
    if (m_fullSizeOrientations & Qt::Vertical)
        page.setHeight(full.height());
    return page;
}

QSize ShrinkWrappedStackedWidget::sizeHint() const
{
    const QWidget *page = currentWidget();
    return combine(page ? page->sizeHint() : QSize(0, 0), QFrame::sizeHint());
}

QSize ShrinkWrappedStackedWidget::minimumSizeHint() const
{
    const QWidget *page = currentWidget();
    return combine(page ? page->minimumSizeHint() : QSize(0, 0), QWidget::minimumSizeHint());
}
