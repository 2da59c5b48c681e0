#pragma once
// One tile of the pipeline strip: a fixed-size widget that paints its PipelineTile (the tile draws
// itself, origin at the contents' top-left) and turns input into requests: a click shows the
// tile's panels in the column of property editors (with Control: toggles them), a double click
// activates the tile, hovering shows its status tip. The tile is guarded: once it is destroyed the
// widget hides and does nothing. The list is not owned. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QPointer>
#include <QWidget>

class PipelineTile;
class PropertyWidgetList;

class PipelineTileWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit PipelineTileWidget(PropertyWidgetList *list, QWidget *parent = nullptr);

    // Nothing when it is the tile shown; a null tile hides the widget.
    void setTile(PipelineTile *tile);
    PipelineTile *tile() const { return m_tile; }

    QSize sizeHint() const override;
    // The tile's size plus the contents margins (dpiScaled(4) each side), 0 x 0 without a tile;
    // cached until the tile changes.
    QSize minimumSizeHint() const override;
    void retranslate() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<PipelineTile> m_tile;
    PropertyWidgetList *m_list;
    mutable QSize m_cachedMinimumSize{-1, -1};
};
