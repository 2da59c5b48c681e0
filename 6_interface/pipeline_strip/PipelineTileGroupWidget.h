#pragma once
// One titled group of the pipeline strip: the title (in the tile font, all capitals) above a row
// of tile widgets, on the colour scheme's base. A click on the title or the background shows the
// panels of every tile of the group (with Control: toggles them). Also used alone for the
// platform's system group. The list is not owned. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include "platform_configurations/PlatformConfiguration.h"

#include <QWidget>

class PropertyWidgetList;
class QHBoxLayout;
class QLabel;

class PipelineTileGroupWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit PipelineTileGroupWidget(PropertyWidgetList *list, QWidget *parent = nullptr);

    // Replaces the title and the tiles.
    void setGroup(const PipelineTileGroup &group);
    // No title, no tiles.
    void clear();
    QString title() const;

    void retranslate() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PropertyWidgetList *m_list;
    std::function<QString()> m_title;
    std::vector<QPointer<PipelineTile>> m_tiles;
    QLabel *m_titleLabel;
    QHBoxLayout *m_tilesLayout;
};
