/*
 * Shows a titled row of tiles and turns a press on the group into one selection request for the
 * list. setGroup rebuilds the row from guarded tile pointers and keeps the title as a function, so
 * retranslate can ask for the text again after a language change. Presses on the title label pass
 * up to the group, while those on a tile widget stop there.
 */
#include "pipeline_strip/PipelineTileGroupWidget.h"

#include "pipeline_strip/PipelineLayouts.h"
#include "pipeline_strip/PipelineTileWidget.h"
#include "widgets/style/ZentavoStyle.h"

#include "appengine/selection/PropertyWidgetList.h"
#include "pipeline_tiles/PipelineTile.h"
#include "zentavo_objects/IconFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

PipelineTileGroupWidget::PipelineTileGroupWidget(PropertyWidgetList *list, QWidget *parent)
    : TranslatableWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("pipelineGroup"));
    setFont(PipelineTile::sharedTileFont());
    m_titleLabel = new QLabel;
    m_titleLabel->setObjectName(QStringLiteral("groupTitle"));
    QFont titleFont = font();
    titleFont.setCapitalization(QFont::AllUppercase);
    m_titleLabel->setFont(titleFont);
    m_tilesLayout = new QHBoxLayout;
    m_tilesLayout->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    const int margin = qRound(dpiScaled(2));
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(m_titleLabel);
    layout->addLayout(m_tilesLayout);
}

void PipelineTileGroupWidget::setGroup(const PipelineTileGroup &group)
{
    // Removes the old row first; otherwise the new tile widgets would be appended to it.
    clear();
    m_title = group.title;
    m_tiles = group.tiles;
    for (const QPointer<PipelineTile> &tile : m_tiles) {
        auto *widget = new PipelineTileWidget(m_list, this);
        // The name is copied once, here; a tile already destroyed gives an empty name and a hidden
        // widget.
        widget->setObjectName(tile ? tile->objectName() : QString());
        widget->setTile(tile);
        m_tilesLayout->addWidget(widget);
    }
    retranslate();
}

void PipelineTileGroupWidget::clear()
{
    clearLayout(m_tilesLayout);
    m_title = nullptr;
    m_tiles.clear();
    m_titleLabel->clear();
}

QString PipelineTileGroupWidget::title() const
{
    return m_titleLabel->text();
}

void PipelineTileGroupWidget::retranslate()
{
    m_titleLabel->setText(m_title ? m_title() : QString());
}

void PipelineTileGroupWidget::mousePressEvent(QMouseEvent *event)
{
    // The group's own ids, without the related ids a single tile adds.
    PropertyWidgetIdList ids;
    for (const QPointer<PipelineTile> &tile : m_tiles) {
        // Destroyed tiles and tiles with id 0 contribute nothing: ids 11, 0 and 8 give 11 and 8.
        if (tile && tile->propertyId() != 0)
            ids.append(tile->propertyId());
    }
    // With no ids, even a plain click leaves the open panels as they are, because select is not
    // reached.
    if (ids.isEmpty() || !m_list)
        return;
    m_list->select(ids, pipelineClickFlags(event->modifiers()));
}

void PipelineTileGroupWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZentavoStyle::colours().base);
}
