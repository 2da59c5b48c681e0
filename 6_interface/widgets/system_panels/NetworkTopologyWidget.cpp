/*
 * Fills a page edge to edge with one graphics view and passes that view whatever scene the caller
 * gives, so the page keeps no diagram state of its own.
 */
#include "widgets/system_panels/NetworkTopologyWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QVBoxLayout>

NetworkTopologyView::NetworkTopologyView(QWidget *parent) : QGraphicsView(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int margin = int(dpiScaled(4));
    setViewportMargins(margin, margin, margin, margin);
}

NetworkTopologyView::~NetworkTopologyView() = default;

NetworkTopologyWidget::NetworkTopologyWidget(QWidget *parent) : QWidget(parent)
{
    // Created without a parent; addWidget() below reparents it to the page, which then deletes it.
    m_view = new NetworkTopologyView;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
}

NetworkTopologyWidget::~NetworkTopologyWidget() = default;

void NetworkTopologyWidget::showScene(QGraphicsScene *scene)
{
    m_view->setScene(scene);
}
