/*
 * Lays the platform's groups out from left to right and closes unpinned panels on presses that
 * reach the strip itself. setGroups empties the row and builds new group widgets with separators
 * between them, handing the same list to each group. Tile and group widgets keep their presses, so
 * the handler here sees those on the free space and on the arrows.
 */
#include "pipeline_strip/PipelineWidget.h"

#include "pipeline_strip/PipelineLayouts.h"
#include "pipeline_strip/PipelineTileGroupWidget.h"

#include "appengine/selection/PropertyWidgetList.h"
#include "zentavo_objects/IconFiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

PipelineWidget::PipelineWidget(PropertyWidgetList *list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("pipeline"));
    m_groupsLayout = new QHBoxLayout;
    m_groupsLayout->setContentsMargins(0, 0, 0, 0);
    m_groupsLayout->setSpacing(0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretches before and after the row share the spare width, which keeps the groups
    // centred.
    layout->addStretch(1);
    layout->addLayout(m_groupsLayout);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
}

void PipelineWidget::setGroups(const std::vector<PipelineTileGroup> &groups)
{
    clear();
    for (size_t i = 0; i < groups.size(); ++i) {
        // Three groups get two arrows: none precedes index 0.
        if (i > 0) {
            // The arrow stands at the bottom of its column, level with the tiles.
            auto *separator = new QVBoxLayout;
            const int margin = qRound(dpiScaled(2));
            separator->setContentsMargins(margin, margin, margin, margin);
            separator->setSpacing(0);
            separator->addStretch(1);
            auto *arrow = new QLabel;
            arrow->setObjectName(QStringLiteral("pipelineSeparator"));
            arrow->setPixmap(pipelineSeparatorPixmap());
            separator->addWidget(arrow, 0, Qt::AlignCenter);
            m_groupsLayout->addLayout(separator);
        }
        auto *group = new PipelineTileGroupWidget(m_list, this);
        group->setGroup(groups[i]);
        m_groupsLayout->addWidget(group);
    }
}

void PipelineWidget::clear()
{
    // The separators are nested layouts, which clearLayout empties and deletes along with the
    // group widgets.
    clearLayout(m_groupsLayout);
}

void PipelineWidget::mousePressEvent(QMouseEvent *event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier) && m_list)
        m_list->closeUnpinned();
    event->accept();
}
