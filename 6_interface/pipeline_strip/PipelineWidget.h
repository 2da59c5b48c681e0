#pragma once
// The pipeline strip: the platform's groups of tiles in a centred row, an arrow between each two
// groups. A click on the strip outside the groups closes every unpinned panel of the column of
// property editors (not with Control). The list is not owned. Main thread only.

#include "platform_configurations/PlatformConfiguration.h"

#include <QWidget>

#include <vector>

class PropertyWidgetList;
class QHBoxLayout;

class PipelineWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PipelineWidget(PropertyWidgetList *list, QWidget *parent = nullptr);

    // Replaces the groups; an empty vector leaves the strip empty.
    void setGroups(const std::vector<PipelineTileGroup> &groups);
    void clear();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    PropertyWidgetList *m_list;
    QHBoxLayout *m_groupsLayout;
};
